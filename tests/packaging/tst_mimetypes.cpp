#include "testenv.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

struct Run
{
    int status = -1;
    QByteArray output;
};

Run run(const QString &program, const QStringList &args, const QString &dataDir = QString())
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!dataDir.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_DIRS"), dataDir);
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataDir);
        p.setProcessEnvironment(env);
    }
    p.start(program, args);
    Run r;
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
        r.status = p.exitCode();
    r.output = p.readAll();
    return r;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

// The file types the package installs: the definitions are valid, the MIME database takes
// them, and a file is known by its name or its first bytes; the desktop entry offers to open
// each of them, with a file in its command.
class tst_MimeTypes : public QObject
{
    Q_OBJECT

    QTemporaryDir m_share;
    Run m_update;

private slots:
    void initTestCase()
    {
        QVERIFY(m_share.isValid());
        const QString packages = m_share.filePath(QStringLiteral("mime/packages"));
        QVERIFY(QDir().mkpath(packages));
        QVERIFY(QFile::copy(builtPath(QUORVANE_MIME_XML), packages + QStringLiteral("/quorvane.xml")));
        // The parents (text/plain, application/json) come from the system's own definitions.
        QVERIFY(QFile::copy(QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml"),
                            packages + QStringLiteral("/freedesktop.org.xml")));
        // It reports what it finds wrong in a package.
        m_update = run(QStringLiteral("update-mime-database"), {m_share.filePath(QStringLiteral("mime"))});
    }

    void definitionsAreValid()
    {
        const Run lint =
            run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), builtPath(QUORVANE_MIME_XML)});
        QVERIFY2(lint.status == 0, lint.output.constData());
        const Run &update = m_update;
        QVERIFY2(update.status == 0, update.output.constData());
        QVERIFY2(!update.output.contains("quorvane.xml"), update.output.constData());
        QVERIFY(QFile::exists(m_share.filePath(QStringLiteral("mime/mime.cache"))));
        QVERIFY(QFile::exists(m_share.filePath(QStringLiteral("mime/application/x-quorvane-site.xml"))));
        // A download's name is a glob that is not a plain suffix; the desktop's own lookup
        // (GIO) weighs it against *.txt, Qt's does not, so the database is read here.
        QFile globs(m_share.filePath(QStringLiteral("mime/globs2")));
        QVERIFY(globs.open(QIODevice::ReadOnly));
        QVERIFY(globs.readAll().contains("\n60:text/x-quorvane-survey:imaging *.txt\n"));
    }

    void filesAreKnown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("type");
        const QByteArray survey = "21,22,23\r\n24,25,26\r\n";
        const QByteArray site = "{\n    \"cell\": [1, 1],\n    \"tileSize\": 128,\n    \"tiles\": []\n}\n";
        QTest::newRow("site by name") << "field.qvsite" << QByteArray("{}") << "application/x-quorvane-site";
        QTest::newRow("site by content") << "field" << site << "application/x-quorvane-site";
        QTest::newRow("recipe beside a survey")
            << "north processed.recipe.txt" << QByteArray("despike 2 3\r\n") << "text/x-quorvane-recipe";
        QTest::newRow("saved recipe")
            << "north recipe.txt" << QByteArray("lowpass 1\r\n") << "text/x-quorvane-recipe";
        QTest::newRow("recipe by content")
            << "steps" << QByteArray("# Recipe made on north.txt\r\nlowpass 1\r\n")
            << "text/x-quorvane-recipe";
        QTest::newRow("processed survey") << "north processed.txt" << survey << "text/x-quorvane-survey";
        QTest::newRow("other text") << "notes.txt" << survey << "text/plain";
        QTest::newRow("the instrument's raw copy") << "ImagingOrigData2026.txt" << survey << "text/plain";
    }

    void filesAreKnown()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, type);
        const QString path = m_share.filePath(name);
        writeFile(path, bytes);
        // A separate process, so that its MIME database reads this folder's definitions.
        const Run r = run(builtPath(QUORVANE_MIME_PROBE), {path}, m_share.path());
        QCOMPARE(r.status, 0);
        QCOMPARE(QString::fromUtf8(r.output).trimmed(), type);
    }

    void desktopEntryOpensTheTypes()
    {
        const Run validate =
            run(QStringLiteral("desktop-file-validate"), {builtPath(QUORVANE_DESKTOP_FILE)});
        QVERIFY2(validate.status == 0 && validate.output.isEmpty(), validate.output.constData());
        QFile f(builtPath(QUORVANE_DESKTOP_FILE));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray entry = f.readAll();
        QVERIFY(entry.contains("\nExec=quorvane --workdir \"~/Quorvane\" %f\n"));
        QVERIFY(entry.contains(
            "\nMimeType=application/x-quorvane-site;text/x-quorvane-recipe;text/x-quorvane-survey;\n"));
    }
};

QUORVANE_TEST_MAIN_CORE(tst_MimeTypes)
#include "tst_mimetypes.moc"
