/*
 * Tests the rule that the CLI's writing commands never replace a file of a protected kind. It does
 * this by running the built CLI in a temporary folder and by calling WriteGuard's inspect,
 * refusal, replaces and withSuffix directly. makeFolder fills a folder with files of many kinds,
 * and snapshot records every entry, so a refused run can be checked to have changed nothing at
 * all. Other tests check that special files given as inputs are refused at once and that processed
 * surveys read back to 15 digits. They also check that the recipe of a twice-processed survey
 * replays from the raw original, and that two concurrent writers of one output leave one
 * consistent survey and recipe pair. runCli kills any run that outlasts its watchdog, so a blocked
 * read shows as status -1.
 */
#include "surveyreader.h"
#include "testenv.h"
#include "writeguard.h"

#include <QDirIterator>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

#include <cmath>
#include <map>

namespace {

struct Run
{
    int status = -1; // -1: still running when the watchdog stopped it
    QByteArray out;
    QByteArray err;
};

// Every run has a watchdog: a command that waits on a FIFO or reads an endless device is
// killed and shows as status -1 instead of hanging the test.
Run runCli(const QStringList &args, const QString &folder, int watchdogMs = 20000)
{
    // Relative names in args resolve inside folder, so each test works only in its own temporary
    // directory.
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(builtPath(QUORVANE_CLI), args);
    Run r;
    // A crash also returns -1. After kill, the wait makes sure the child has ended before p is
    // destroyed.
    if (!p.waitForFinished(watchdogMs) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncate lets shorter content replace longer. The result is false if the open fails or the
    // write is short.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing file reads as a marker, not as empty bytes, so it never compares equal to an empty
    // file and shows plainly in failure messages.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A whole survey of readings from 3 to 99, as a download writes them (slot 1 form).
QByteArray surveyBytes(int seed)
{
    QByteArray text;
    for (int v = 0; v < 128; ++v) {
        for (int h = 0; h < 128; ++h)
            text += QByteArray::number(3 + (v * 7 + h * 13 + seed) % 97).rightJustified(6) + ',';
        // Each row ends with " Row v" and CRLF after its 128 fields.
        text += " Row " + QByteArray::number(v) + "\r\n";
    }
    return text;
}

// Everything in a folder, hidden entries included: kind and bytes, or where a link points.
std::map<QString, QByteArray> snapshot(const QString &folder)
{
    std::map<QString, QByteArray> files;
    // Hidden shows dot files. System is needed for the FIFO and the dangling link to be listed as
    // well.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray content;
        // A link is recorded by its target and is not followed, so redirecting a link counts as a
        // change.
        if (info.isSymLink())
            content = "link " + QFile::encodeName(info.symLinkTarget());
        else if (info.isDir())
            content = "folder";
        else if (!info.isFile())
            content = "special";
        else
            content = readFile(path);
        // Entries are keyed by relative path, so two snapshots of one folder compare entry by
        // entry.
        files[QDir(folder).relativeFilePath(path)] = content;
    }
    return files;
}

// The folder every refusal is tried in: the input survey with its georeference, another
// survey, a raw download, a processed survey, a site of the input, a recipe, a FIFO, a folder
// and links.
void makeFolder(const QString &d)
{
    QVERIFY(writeFile(d + "/in.txt", surveyBytes(0)));
    // This is the georeference of in.txt, named after it.
    QVERIFY(writeFile(d + "/in.geo.txt", "origin 1000 2000\r\ncell 1 1\r\n"));
    QVERIFY(writeFile(d + "/other.txt", surveyBytes(5)));
    QByteArray raw;
    // A raw download: 128 rows of 128 fields, each row ending with " Row r".
    for (int r = 0; r < 128; ++r) {
        for (int c = 0; c < 128; ++c)
            raw += "  0, 21*,";
        raw += " Row " + QByteArray::number(r) + "\r\n";
    }
    QVERIFY(writeFile(d + "/ImagingOrigData 2026.txt", raw));
    QVERIFY(writeFile(d + "/proc.txt", surveyBytes(9)));
    // The recipe of proc.txt names its source, which makes inspect classify proc.txt as a
    // processed survey.
    QVERIFY(writeFile(d + "/proc.recipe.txt", "# Processed from other.txt in slot 0\r\nadd 1\r\n"));
    QVERIFY(writeFile(d + "/steps.recipe.txt", "despike 2 3\r\n"));
    // This site uses the input survey as its tile. field.qvsite below uses other.txt instead.
    QVERIFY(writeFile(d + "/site.qvsite",
                      R"({"name": "Field", "tileSize": 128, "cell": [1, 1], "origin": [0, 0],
  "tiles": [{"row": 0, "column": 0, "file": "in.txt", "slot": 1, "offset": 0}]})"));
    QVERIFY(writeFile(d + "/field.qvsite",
                      R"({"name": "Other", "tileSize": 128, "cell": [1, 1], "origin": [0, 0],
  "tiles": [{"row": 0, "column": 0, "file": "other.txt", "slot": 1, "offset": 0}]})"));
    QVERIFY(::mkfifo(QFile::encodeName(d + "/fifo").constData(), 0600) == 0);
    QVERIFY(QDir(d).mkdir("folder"));
    QVERIFY(QFile::link(d + "/other.txt", d + "/link.txt"));
    // This link points at the running process's own standard output.
    QVERIFY(QFile::link("/proc/self/fd/1", d + "/stdout-link"));
    // The target of this link is never created.
    QVERIFY(QFile::link(d + "/nowhere.txt", d + "/dangling.txt"));
}

} // namespace

class tst_WriteRule : public QObject
{
    Q_OBJECT

private slots:
    // Every command that writes, against every kind of file it must not replace: refused
    // with status 2, and not one byte of the folder changed.
    void everyCommandRefusesEveryProtectedTarget_data()
    {
        QTest::addColumn<QStringList>("command"); // OUT is appended
        QTest::addColumn<QString>("target");
        // Seven writing commands are listed, each ending with "-o".
        const QList<QPair<const char *, QStringList>> commands{
            {"export", {"export", "in.txt", "--format", "csv", "-o"}},
            {"export picture", {"export", "in.txt", "--format", "png", "-o"}},
            {"report", {"report", "in.txt", "-o"}},
            {"process", {"process", "in.txt", "--step", "add 1", "-o"}},
            {"mosaic", {"mosaic", "site.qvsite", "--format", "csv", "-o"}},
            {"render", {"render", "in.txt", "-o"}},
            {"encode", {"encode", "in.txt", "-o"}},
        };
        // Fourteen targets. in.recipe.txt is never created, so it must be refused by its name as
        // the input's recipe, not by its content. "folder/../in.txt" reaches the input through a
        // subfolder.
        const QList<QPair<const char *, QString>> targets{
            {"input survey", "in.txt"},
            {"input through ..", "folder/../in.txt"},
            {"input's georeference", "in.geo.txt"},
            {"input's recipe", "in.recipe.txt"},
            {"another survey", "other.txt"},
            {"raw download", "ImagingOrigData 2026.txt"},
            {"processed survey", "proc.txt"},
            {"site file", "field.qvsite"},
            {"recipe", "steps.recipe.txt"},
            {"FIFO", "fifo"},
            {"folder", "folder"},
            {"link to a survey", "link.txt"},
            {"link to standard output", "stdout-link"},
            {"dangling link", "dangling.txt"},
        };
        // 7 commands × 14 targets gives 98 rows, and the single skip below leaves 97.
        for (const auto &c : commands)
            for (const auto &t : targets) {
                // The processing may replace a processed survey: that is its own kind.
                if (c.second.first() == "process" && t.second == "proc.txt")
                    continue;
                QTest::newRow(qPrintable(QStringLiteral("%1 over %2").arg(c.first, t.first)))
                    << c.second << t.second;
            }
    }
    void everyCommandRefusesEveryProtectedTarget()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, target);
        // A fresh folder for every row, so each refusal is judged against the same files.
        QTemporaryDir dir;
        makeFolder(dir.path());
        const auto before = snapshot(dir.path());
        // The target is appended to the fetched copy of the command, after its "-o".
        const Run r = runCli(command << target, dir.path());
        QCOMPARE(r.status, 2);
        // The message must name the target's file name. For "folder/../in.txt" that is "in.txt".
        QVERIFY2(r.err.contains(QFileInfo(target).fileName().toUtf8()), r.err.constData());
        // Nothing may be created, removed, rewritten or relinked anywhere in the folder.
        QVERIFY(snapshot(dir.path()) == before);
    }

    // The files a write makes beside OUT obey the rule too: a world file over a survey, a
    // site picture's world file over one of its tiles.
    void sideOutputsAreRefused_data()
    {
        QTest::addColumn<QStringList>("command");
        // x.pgw is a survey, and exporting it to x.png would put the world file x.pgw over the
        // command's own input.
        QTest::newRow("export's world file over the input") << QStringList{"export", "x.pgw", "-o", "x.png"};
        // other.pgw is a copy of a survey, and other.png's world file would replace it.
        QTest::newRow("export's world file over another survey")
            << QStringList{"export", "in.txt", "-o", "other.png"};
        // The site's only tile is t.pgw, the file t.png's world file would replace.
        QTest::newRow("mosaic's world file over a tile")
            << QStringList{"mosaic", "tiles.qvsite", "-o", "t.png"};
    }
    void sideOutputsAreRefused()
    {
        QFETCH(QStringList, command);
        QTemporaryDir dir;
        makeFolder(dir.path());
        QVERIFY(QFile::copy(dir.filePath("in.txt"), dir.filePath("x.pgw")));
        QVERIFY(QFile::copy(dir.filePath("other.txt"), dir.filePath("other.pgw")));
        QVERIFY(QFile::copy(dir.filePath("in.txt"), dir.filePath("t.pgw")));
        QVERIFY(writeFile(dir.filePath("tiles.qvsite"),
                          R"({"name": "T", "tileSize": 128, "cell": [1, 1], "origin": [0, 0],
  "tiles": [{"row": 0, "column": 0, "file": "t.pgw", "slot": 1, "offset": 0}]})"));
        const auto before = snapshot(dir.path());
        const Run r = runCli(command, dir.path());
        QCOMPARE(r.status, 2);
        // The refusal must name a .pgw file, which shows the side output was checked and not the
        // picture itself.
        QVERIFY2(r.err.contains(".pgw"), r.err.constData());
        QVERIFY(snapshot(dir.path()) == before);
    }

    // A FIFO or a link to an endless device where a command reads a recipe, a site file or a
    // georeference is refused at once (the watchdog would stop a hang at 10 s).
    void specialFilesReadAreRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("special"); // "fifo" or "zero"
        QTest::addColumn<QStringList>("command");
        // Each kind of special file gets three rows: a recipe given with --recipe, a site file
        // given to mosaic, and the georeference s.geo.txt that export reads beside s.txt.
        for (const char *special : {"fifo", "zero"}) {
            const QString s = QLatin1String(special);
            QTest::newRow(qPrintable(s + " recipe"))
                << s << QStringList{"process", "in.txt", "--recipe", "special.recipe.txt", "-o", "p.txt"};
            QTest::newRow(qPrintable(s + " site file"))
                << s << QStringList{"mosaic", "special.recipe.txt", "-o", "m.csv"};
            QTest::newRow(qPrintable(s + " georeference"))
                << s << QStringList{"export", "s.txt", "-o", "s.csv"};
        }
    }
    void specialFilesReadAreRefusedAtOnce()
    {
        QFETCH(QString, special);
        QFETCH(QStringList, command);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("in.txt"), surveyBytes(0)));
        QVERIFY(writeFile(dir.filePath("s.txt"), surveyBytes(0)));
        // Both names are made special in every row, so each command meets a special file whichever
        // of the two it reads.
        for (const QString &name : {QStringLiteral("special.recipe.txt"), QStringLiteral("s.geo.txt")}) {
            if (special == "fifo")
                QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(name)).constData(), 0600) == 0);
            else
                QVERIFY(QFile::link("/dev/zero", dir.filePath(name)));
        }
        const auto before = snapshot(dir.path());
        // With a 10 s watchdog, a run that hangs comes back as -1 and fails the status check.
        const Run r = runCli(command, dir.path(), 10000);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains("not a regular file"), r.err.constData());
        QVERIFY(snapshot(dir.path()) == before);
    }

    // Slot 0 is where the program starts: a processed survey with fractional readings reads
    // back in it (and by default in every command) as the readings processed, to 15 digits.
    void processedSurveyReadsBackInSlotZero()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("in.txt"), surveyBytes(0)));
        // Every reading r becomes r × 0.3333333 − 47.25, so almost every result is fractional.
        const Run p = runCli(
            {"process", "in.txt", "--step", "multiply 0.3333333", "--step", "add -47.25", "-o", "p.txt"},
            dir.path());
        QCOMPARE(p.status, 0);
        // The run must not report any rounding of the processed readings.
        QVERIFY2(!p.out.contains("rounded"), p.out.constData());

        SurveyGrid original, read;
        QCOMPARE(SurveyReader(original, 0).readAll(dir.filePath("in.txt")), SurveyReader::Status::Finished);
        QCOMPARE(SurveyReader(read, 0).readAll(dir.filePath("p.txt")), SurveyReader::Status::Finished);
        const Run text = runCli({"read", "p.txt"}, dir.path());
        QCOMPARE(text.status, 0);
        const QList<QByteArray> lines = text.out.split('\n');
        int fractional = 0;
        for (int v = 0; v < 128; ++v) {
            // The first line of read's output is skipped, so row v is line v + 1.
            const QList<QByteArray> fields = lines.at(v + 1).split(',');
            for (int h = 0; h < 128; ++h) {
                // For example, a reading of 16 gives 5.3333328 − 47.25 = −41.9166672. Readings
                // 3..99 keep every expected value between about −46.25 and −14.25, never 0, so the
                // relative bound below never collapses.
                const double expected = original.at(v, h) * 0.3333333 + -47.25;
                // The value read back must match to a relative 1e-14, both through SurveyReader
                // and in the CLI's printed text.
                QVERIFY(std::abs(read.at(v, h) - expected) <= 1e-14 * std::abs(expected));
                QVERIFY(std::abs(fields.at(h).toDouble() - expected) <= 1e-14 * std::abs(expected));
                fractional += expected != std::round(expected);
            }
        }
        // More than 10000 of the 16384 readings must be fractional, so the check really covers
        // fractional values.
        QVERIFY(fractional > 10000);
    }

    // The second processing of a processed survey records the whole history: applied to the
    // raw original, that recipe gives the same survey.
    void chainOfTwoIsOneRecipeOnTheOriginal()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("raw.txt"), surveyBytes(3)));
        QCOMPARE(
            runCli({"process", "raw.txt", "--step", "despike 2 3", "--step", "highpass 2", "-o", "one.txt"},
                   dir.path())
                .status,
            0);
        // two.txt is processed from one.txt, which is itself processed, so its recipe has to carry
        // both stages.
        QCOMPARE(runCli({"process", "one.txt", "--step", "multiply 0.7", "-o", "two.txt"}, dir.path()).status,
                 0);
        const QByteArray recipe = readFile(dir.filePath("two.recipe.txt"));
        // The recipe must name both the raw original and the intermediate survey.
        QVERIFY2(recipe.contains("raw.txt") && recipe.contains("one.txt"), recipe.constData());
        QCOMPARE(runCli({"process", "raw.txt", "--recipe", "two.recipe.txt", "-o", "again.txt"}, dir.path())
                     .status,
                 0);
        // Replaying the recipe on raw.txt must give exactly the same bytes as the two-step chain.
        QCOMPARE(readFile(dir.filePath("again.txt")), readFile(dir.filePath("two.txt")));
    }

    // Twenty times two runs write the same OUT at once: whatever each run's fate, the pair
    // left is one run's survey with that run's recipe.
    void concurrentRunsLeaveOneWholePair()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("in.txt"), surveyBytes(0)));
        SurveyGrid original;
        QCOMPARE(SurveyReader(original, 0).readAll(dir.filePath("in.txt")), SurveyReader::Status::Finished);
        // out.txt is kept between rounds, so from the second round on each run replaces a
        // processed survey of its own kind.
        for (int round = 0; round < 20; ++round) {
            QProcess a, b;
            for (QProcess *p : {&a, &b}) {
                p->setWorkingDirectory(dir.path());
                p->start(builtPath(QUORVANE_CLI),
                         {"process", "in.txt", "--step", p == &a ? "add 1" : "add 2", "-o", "out.txt"});
            }
            for (QProcess *p : {&a, &b}) {
                QVERIFY(p->waitForFinished(30000));
                // Each run either wrote or was refused with status 2. Any other exit fails.
                QVERIFY(p->exitCode() == 0 || p->exitCode() == 2);
            }
            // At least one of the two runs must have succeeded.
            QVERIFY(a.exitCode() == 0 || b.exitCode() == 0);
            const QByteArray recipe = readFile(dir.filePath("out.recipe.txt"));
            // The recipe left decides which run's survey is expected. 0 means neither step was
            // found.
            const int added = recipe.contains("add 1") ? 1 : recipe.contains("add 2") ? 2 : 0;
            QVERIFY2(added != 0, recipe.constData());
            SurveyGrid out;
            QCOMPARE(SurveyReader(out, 0).readAll(dir.filePath("out.txt")), SurveyReader::Status::Finished);
            // Two positions must carry the same added amount as the recipe, so the survey and
            // recipe come from one run.
            QCOMPARE(out.at(5, 7), original.at(5, 7) + added);
            QCOMPARE(out.at(127, 127), original.at(127, 127) + added);
            // Exactly in.txt, out.txt and out.recipe.txt may remain, with no temporary or
            // half-written files left.
            QCOMPARE(
                QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
        }
    }

    // What the rule sees, and how a typed name gets its suffix.
    void whatTheRuleSees()
    {
        QTemporaryDir dir;
        const QString d = dir.path();
        makeFolder(d);
        // A CSV export and a point list that must count as ordinary files, not surveys.
        QVERIFY(writeFile(d + "/export.csv", "easting,northing,h,v,reading\r\n1,2,0,0,5\r\n"));
        QVERIFY(writeFile(d + "/points.xyz", "1 2 5\r\n"));
        using WriteGuard::Found;
        QCOMPARE(WriteGuard::inspect(d + "/in.txt"), Found::RawSurvey);
        QCOMPARE(WriteGuard::inspect(d + "/ImagingOrigData 2026.txt"), Found::RawSurvey);
        QCOMPARE(WriteGuard::inspect(d + "/proc.txt"), Found::ProcessedSurvey);
        QCOMPARE(WriteGuard::inspect(d + "/steps.recipe.txt"), Found::Recipe);
        QCOMPARE(WriteGuard::inspect(d + "/in.geo.txt"), Found::Georeference);
        QCOMPARE(WriteGuard::inspect(d + "/site.qvsite"), Found::Site);
        QCOMPARE(WriteGuard::inspect(d + "/fifo"), Found::Special);
        QCOMPARE(WriteGuard::inspect(d + "/folder"), Found::Folder);
        QCOMPARE(WriteGuard::inspect(d + "/link.txt"), Found::Link);
        QCOMPARE(WriteGuard::inspect(d + "/export.csv"), Found::OrdinaryFile);
        QCOMPARE(WriteGuard::inspect(d + "/points.xyz"), Found::OrdinaryFile);
        // A path that does not exist inspects as Nothing.
        QCOMPARE(WriteGuard::inspect(d + "/new.txt"), Found::Nothing);

        // Each writer replaces its own kind only, never its input's.
        using W = WriteGuard::Writes;
        // refusal gives an empty string when the write is allowed and a message when it is not.
        QVERIFY(WriteGuard::refusal(d + "/export.csv", W::Export).isEmpty());
        // A processed survey may replace proc.txt when built from in.txt, but not when proc.txt is
        // its own input.
        QVERIFY(WriteGuard::refusal(d + "/proc.txt", W::ProcessedSurvey, {d + "/in.txt"}).isEmpty());
        QVERIFY(!WriteGuard::refusal(d + "/proc.txt", W::ProcessedSurvey, {d + "/proc.txt"}).isEmpty());
        QVERIFY(!WriteGuard::refusal(d + "/export.csv", W::ProcessedSurvey).isEmpty());
        QVERIFY(WriteGuard::refusal(d + "/steps.recipe.txt", W::Recipe, {d + "/in.txt"}).isEmpty());
        // proc.recipe.txt belongs to the input proc.txt, so a recipe writer may not replace it.
        QVERIFY(!WriteGuard::refusal(d + "/proc.recipe.txt", W::Recipe, {d + "/proc.txt"}).isEmpty());
        QVERIFY(WriteGuard::refusal(d + "/site.qvsite", W::Site).isEmpty());
        QVERIFY(WriteGuard::refusal(d + "/in.geo.txt", W::Georeference, {d + "/in.txt"}).isEmpty());
        QVERIFY(!WriteGuard::refusal(d + "/in.txt", W::ProcessedSurvey).isEmpty());
        // For a link, the refusal names the file the link points at.
        QVERIFY(WriteGuard::refusal(d + "/link.txt", W::Export).contains(d + "/other.txt"));
        // replaces is true only for a path that already exists.
        QVERIFY(WriteGuard::replaces(d + "/export.csv"));
        QVERIFY(!WriteGuard::replaces(d + "/new.csv"));

        QCOMPARE(WriteGuard::withSuffix("report", ".pdf"), QStringLiteral("report.pdf"));
        // A suffix already present in any letter case is kept as typed, not added again.
        QCOMPARE(WriteGuard::withSuffix("report.PDF", ".pdf"), QStringLiteral("report.PDF"));
        QCOMPARE(WriteGuard::withSuffix("north", ".recipe.txt"), QStringLiteral("north.recipe.txt"));
    }
};

QUORVANE_TEST_MAIN_CORE(tst_WriteRule)
#include "tst_writerule.moc"
