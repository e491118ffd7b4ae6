/*
 * Checks the Export window when the folder it is told to search for plugins is empty. initTestCase
 * sets the plugin-path environment variable to an empty temporary folder, sets the global dialogs
 * and puts two readings in the fake host's grid, all before any window is made. Each data row
 * builds a fresh Export window, picks a format and a target in the work folder, queues an Ok
 * answer and clicks the export button. It then expects exactly one warning that names the target,
 * the plugin file and the searched folder. The target must not exist, and the work folder's
 * listing must be the same before and after.
 */
#include "exportwindow.h"
#include "fakehost.h"
#include "global.h"
#include "recordingdialogs.h"
#include "testenv.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

Q_DECLARE_METATYPE(ExportFormat)

// The Export window without the GDAL plugin: the box names the plugin and where it was looked
// for, and nothing is written. A program of its own, since a process tries the plugin once.
class tst_ExportNoPlugin : public QObject
{
    Q_OBJECT

    QTemporaryDir m_plugins; // a plugin folder without the plugin
    RecordingDialogs m_dialogs;
    FakeHost m_host;

    // Lists every entry, hidden ones included, but not . and .., so a stray file left by an export
    // attempt changes the listing.
    QStringList workContents() const
    {
        return QDir(TestEnvironment::instance()->workDir())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_plugins.isValid());
        // Set before any Export window is created, so the first search for the plugin uses the
        // empty folder.
        qputenv("QUORVANE_PLUGIN_PATH", QFile::encodeName(m_plugins.path()));
        Global::setDialogs(&m_dialogs);
        m_host.grid.set(3, 4, 120);
        m_host.grid.set(5, 6, 80);
        // The host's survey path lies in the work folder, the same folder the targets go to and
        // whose listing is compared.
        m_host.path = QDir(TestEnvironment::instance()->workDir()).absoluteFilePath(QStringLiteral("north.txt"));
    }

    void exportNamesTheMissingPlugin_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("GeoTIFF") << ExportFormat::GeoTiff << "north.tif";
        QTest::newRow("picture") << ExportFormat::Png << "north.png";
    }

    void exportNamesTheMissingPlugin()
    {
        QFETCH(ExportFormat, format);
        QFETCH(QString, name);
        // Clears the messages left by the previous data row.
        m_dialogs.clear();
        const QStringList before = workContents();
        ExportWindow window(m_host);
        window.show();
        window.refresh();
        window.setFormat(format);
        const QString target = QDir(TestEnvironment::instance()->workDir()).absoluteFilePath(name);
        window.fileName()->setText(target);
        // The answer is queued before the click, so the warning shown by the export gets Ok.
        m_dialogs.answer(UserDialogs::Ok);
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("export")), Qt::LeftButton);

        QCOMPARE(m_dialogs.unexpected, 0);
        QCOMPARE(m_dialogs.messages.size(), 1);
        const RecordingDialogs::Message box = m_dialogs.messages.first();
        QCOMPARE(box.title, QStringLiteral("Export"));
        QCOMPARE(box.icon, UserDialogs::Icon::Warning);
        QVERIFY2(box.text.contains(QStringLiteral("The export to %1 was not written.").arg(target)) &&
                     box.text.contains(QStringLiteral("the plugin quorvane-gdal.so")) &&
                     box.text.contains(m_plugins.path()),
                 qPrintable(box.text));
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(workContents(), before);
        QVERIFY(!window.statusNote()->text().startsWith(QStringLiteral("Written")));
    }
};

QUORVANE_TEST_MAIN(tst_ExportNoPlugin)
#include "tst_exportnoplugin.moc"
