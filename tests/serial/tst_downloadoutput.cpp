/*
 * Tests the step that turns a received stream into its output files: the raw file, the survey file
 * and, when sync corrections were made, the error file, each compared byte for byte with content
 * built independently here with printf widths. Each test assigns bytes to a ReceivedStream, runs
 * DownloadOutput with a RecordingProgress that keeps every status text, progress maximum and
 * report item, then reads the files back. init empties the working folder first, so file counts
 * and existence checks see only what that run wrote. The failure cases block one file name with a
 * folder, a link to /dev/full or a nearly full tmpfs, then check the returned AppError and which
 * files remain.
 */
#include "downloadoutput.h"
#include "streamfixtures.h"
#include "surveygrid.h"
#include "surveyreader.h"
#include "testenv.h"
#include "tmpfsmount.h"

#include <QTest>

namespace {
// Index 0 is left empty so that each month number from 1 to 12 lines up with its abbreviation.
std::array<QString, 13> monthNames()
{
    return {"", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}

// A missing file yields a marker that no expected content equals, so the failed QCOMPARE shows
// plainly that the file was never written.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// The format attribute lets the compiler check each call's arguments against its printf format
// string.
QByteArray line(const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);
QByteArray line(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    const QString s = QString::vasprintf(format, ap);
    va_end(ap);
    // The formatted text holds only ASCII digits, letters and punctuation, so Latin-1 gives
    // exactly one byte per character.
    return s.toLatin1();
}

// The files built another way, with printf widths, to hold the writer to every byte.
QByteArray expectedRawFile(const QByteArray &data)
{
    QByteArray out;
    for (int r = 0; r < 128; ++r) {
        for (int c = 0; c < 128; ++c) {
            // The stream holds 128 columns of 256 bytes, each reading a low byte followed by a
            // high byte, so row r of column c starts at 2r + 256c; for example row 1 of column 2
            // gives k = 514, with the high byte at 515.
            const int k = 2 * r + 256 * c;
            // The high byte is masked to 7 bits but the low byte is printed as received, so a
            // corrupt low byte of 200 shows up as "200". %-3d left-aligns in three places, so 5
            // becomes "5  ".
            out += line("%-3d,%-3d*,", uchar(data[k + 1]) & 127, uchar(data[k]));
        }
        out += line("Row %d\r\n", r);
    }
    // Columns 0 to 126 each get a label with a trailing comma; column 127 closes the line and is
    // followed by the legend line.
    for (int n = 0; n < 127; ++n)
        out += line("COL %-3d ,", n);
    out += "COL 127\r\n Bytes in order of MSB comma LSB *. Max value of any byte 127.\r\n";
    return out;
}

QByteArray expectedSurveyFile(const std::function<int(int, int)> &reading)
{
    QByteArray out;
    for (int r = 0; r < 128; ++r) {
        for (int c = 0; c < 128; ++c)
            out += line("%6d,", reading(c, r));
        out += line(" Row %d\r\n", r);
    }
    for (int n = 0; n < 127; ++n)
        out += line("COL%-3d,", n);
    out += "COL127\r\n";
    return out;
}

// Keeps every progress call for later comparison. startReport clears the report, so report holds
// only the items added since the latest start, while reportStarts counts how many starts there
// were.
class RecordingProgress final : public DownloadProgress
{
public:
    void setStatusText(const QString &text) override { statusTexts << text; }
    void resetProgress(int maximum) override { maxima << maximum; }
    void setProgress(int value) override { lastValue = value; }
    void startReport() override { report.clear(), ++reportStarts; }
    void addReportItem(const QString &item) override { report << item; }

    QStringList statusTexts;
    QList<int> maxima;
    // A value of -1 means setProgress was never called.
    int lastValue = -1;
    QStringList report;
    int reportStarts = 0;
};

// The names come from a fixed stamp, so the expected file names do not depend on the time the test
// runs.
const DownloadFileNames kNames = DownloadFileNames::fromStamp(QStringLiteral("25Dec26 14-03-59"));
} // namespace

class tst_DownloadOutput : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QDir work(QDir::currentPath());
        // QDir::System is needed to list the links to /dev/full that earlier tests leave behind.
        // Each entry is removed both as a file and as a folder, because the list mixes the two
        // kinds.
        for (const QString &name :
             work.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
            QFile::remove(name);
            QDir(name).removeRecursively();
        }
    }

    // "padded" checks zero padding of the day and of each time field; "midnight" checks that 2100
    // is written as the two-digit year 00.
    void stampAndNames_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("Christmas") << QDateTime(QDate(2026, 12, 25), QTime(14, 3, 59)) << "25Dec26 14-03-59";
        QTest::newRow("padded") << QDateTime(QDate(2005, 1, 1), QTime(9, 5, 7)) << "01Jan05 09-05-07";
        QTest::newRow("midnight") << QDateTime(QDate(2100, 7, 31), QTime(0, 0, 0)) << "31Jul00 00-00-00";
    }

    void stampAndNames()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, stamp);
        const DownloadFileNames names = DownloadFileNames::fromDateTime(when, monthNames());
        QCOMPARE(names.stamp, stamp);
        QCOMPARE(names.surveyFile, "Imaging " + stamp + ".txt");
        QCOMPARE(names.rawFile, "ImagingOrigData" + stamp + ".txt");
        QCOMPARE(names.errorFile, "ImagingInputErrors" + stamp + ".txt");
        // Month names not yet filled in fall back to the same abbreviations.
        QCOMPARE(DownloadFileNames::stampOf(when, {}), stamp);
    }

    void cleanStreamWritesExactFiles()
    {
        ReceivedStream stream;
        const QByteArray data = StreamFixtures::surveyBytes();
        // 2 preamble bytes, 7 tag bytes, 32768 data bytes and 17 trailer bytes make 32794, the
        // count that the report gives as "input 32794".
        QVERIFY(stream.assign("ab" + QByteArray("Imaging") + data + QByteArray(17, 't')));
        QVERIFY(!stream.timedOut);
        DownloadOutput output(stream, 10, kNames);
        RecordingProgress progress;
        QVERIFY(!output.run(progress).isError());

        QCOMPARE(readAll(kNames.rawFile), expectedRawFile(data));
        QCOMPARE(readAll(kNames.surveyFile), expectedSurveyFile(StreamFixtures::patternReading));
        QVERIFY2(!QFile::exists(kNames.errorFile), "a clean stream leaves no error file");
        // Exactly two files, the raw file and the survey file; nothing else may be created.
        QCOMPARE(QDir::current().entryList(QDir::Files).size(), 2);

        QCOMPARE(progress.statusTexts,
                 QStringList({"Checking data for anomalies",
                              "Outputting final data to disk as " + kNames.surveyFile + " "}));
        // Progress is reset three times; the last value, 254, is one below the last maximum of
        // 255.
        QCOMPARE(progress.maxima, QList<int>({255, 35000, 255}));
        QCOMPARE(progress.lastValue, 254);
        QCOMPARE(progress.reportStarts, 1);
        // With no corrections, "None" stands between two empty items where correction lines would
        // otherwise go.
        QCOMPARE(progress.report,
                 QStringList({"Sync", "corrections", "Col Row", "", "None", "", "Bytes", "input 32794"}));
        QCOMPARE(output.reportList(), progress.report);
    }

    void syncErrorKeepsTheErrorFile()
    {
        ReceivedStream stream;
        QByteArray data = StreamFixtures::surveyBytes();
        // Byte 600 is the low byte of column 2, row 44 (2·256 + 2·44 = 600). A value above 127
        // breaks the 7-bit rule and is what the sync check reports. The stream is 7 + 32768 + 25 =
        // 32800 bytes.
        data[600] = char(200); // reading 300
        QVERIFY(stream.assign("IMAGING" + data + QByteArray(25, 'T')));
        DownloadOutput output(stream, 8, kNames);
        RecordingProgress progress;
        QVERIFY(!output.run(progress).isError());

        QCOMPARE(readAll(kNames.errorFile), QByteArray("Sync errors found and corrected\r\n"
                                                       "Sync\r\n"
                                                       "corrections\r\n"
                                                       "Col Row (if nothing follows, then no synch errors "
                                                       "detected)\r\n"
                                                       " 2         43     \r\n"
                                                       "\r\n"
                                                       "Bytes received = 32800\r\n"));
        // The raw file shows the stream as it came, 200 included.
        QCOMPARE(readAll(kNames.rawFile), expectedRawFile(data));
        // The survey file is checked against the corrected readings kept in the sync result, not
        // against the pattern; the corrupted cell reads 0.
        const SyncResult &sync = output.syncResult();
        QCOMPARE(readAll(kNames.surveyFile),
                 expectedSurveyFile([&](int c, int r) { return sync.reading(c, r); }));
        QCOMPARE(sync.reading(2, 44), 0);
        // The correction line takes the place of "None" in the report.
        QCOMPARE(progress.report, QStringList({"Sync", "corrections", "Col Row", " 2        43     ", "",
                                               "Bytes", "input 32800"}));
    }

    void surveyFileReadsBackIntoSlot1()
    {
        ReceivedStream stream;
        QVERIFY(stream.assign("IMAGING" + StreamFixtures::surveyBytes() + QByteArray(25, 'T')));
        DownloadOutput output(stream, 8, kNames);
        RecordingProgress progress;
        QVERIFY(!output.run(progress).isError());

        SurveyGrid grid;
        SurveyReader reader(grid, 1);
        // The survey file holds 128 data lines plus the column-label line, which is where the 129
        // lines read come from.
        QCOMPARE(reader.readAll(kNames.surveyFile), SurveyReader::Status::Finished);
        QCOMPARE(reader.linesRead(), 129);
        for (int v = 0; v <= 128; ++v)
            for (int h = 0; h <= 128; ++h) {
                // grid.at takes the row first, so row v and column h are compared with
                // patternReading(h, v); row and column 128 lie outside the data and must read 0.
                const double expected = v < 128 && h < 128 ? StreamFixtures::patternReading(h, v) : 0.0;
                QCOMPARE(grid.at(v, h), expected);
            }
    }

    // rawWritten records whether the raw file still appears when a later file name is blocked;
    // blocking the raw file name itself leaves no raw file at all.
    void unwritableFileStopsThePhase_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("rawWritten");
        QTest::newRow("raw file name taken by a folder")
            << kNames.rawFile << int(PathFileAccessError) << false;
        QTest::newRow("error file name taken by a folder")
            << kNames.errorFile << int(PathFileAccessError) << true;
        QTest::newRow("survey file name taken by a folder")
            << kNames.surveyFile << int(PathFileAccessError) << true;
        // A device is never written through a link, let alone replaced.
        QTest::newRow("survey file name a link to a device")
            << "full:" + kNames.surveyFile << int(PathFileAccessError) << true;
        QTest::newRow("raw file name a link to a device")
            << "full:" + kNames.rawFile << int(PathFileAccessError) << false;
    }

    void unwritableFileStopsThePhase()
    {
        QFETCH(QString, blocked);
        QFETCH(int, code);
        QFETCH(bool, rawWritten);
        // A "full:" prefix selects a symbolic link to /dev/full instead of a folder; mid(5)
        // removes the five-character prefix to leave the file name.
        if (blocked.startsWith("full:")) {
            if (!QFile::exists("/dev/full"))
                QSKIP("no /dev/full here");
            QVERIFY(QFile::link("/dev/full", blocked.mid(5)));
        } else {
            QVERIFY(QDir::current().mkdir(blocked));
        }

        ReceivedStream stream;
        QVERIFY(stream.assign("IMAGING" + StreamFixtures::surveyBytes() + QByteArray(25, 'T')));
        DownloadOutput output(stream, 8, kNames);
        RecordingProgress progress;
        const AppError e = output.run(progress);
        QCOMPARE(e.code, code);
        QVERIFY(!e.description.isEmpty());
        QCOMPARE(QFileInfo(kNames.rawFile).isFile(), rawWritten);
        // The survey name must not have become a regular file; the link the test itself made is
        // allowed to remain.
        QVERIFY(!QFileInfo(kNames.surveyFile).isFile() || QFileInfo(kNames.surveyFile).isSymLink());
        QVERIFY(!progress.report.contains("Bytes")); // the report never ends as if all went well
    }

    // 160 KiB is more than the raw file needs (about 148 KiB) but less than the raw and survey
    // files need together, so only the raw file can be completed.
    void aFullDiskLeavesNoShortFileAndKeepsAnOlderOne_data()
    {
        QTest::addColumn<QString>("older");
        QTest::addColumn<int>("roomKiB");
        QTest::addColumn<bool>("rawWritten");
        QTest::newRow("no room") << QString() << 0 << false;
        QTest::newRow("no room, older raw file of the same name") << kNames.rawFile << 0 << false;
        // The raw file takes about 148 KiB, the survey file about 116 KiB.
        QTest::newRow("room for the raw file only") << QString() << 160 << true;
        QTest::newRow("room for the raw file only, older survey of the same name")
            << kNames.surveyFile << 160 << true;
    }

    void aFullDiskLeavesNoShortFileAndKeepsAnOlderOne()
    {
        QFETCH(QString, older);
        QFETCH(int, roomKiB);
        QFETCH(bool, rawWritten);
        TmpfsMount disk(QDir::current().filePath(QStringLiteral("disk")));
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.skipReason()));
        const QString olderPath = disk.path() + QLatin1Char('/') + older;
        const QByteArray olderBytes = "an older download\r\n";
        if (!older.isEmpty()) {
            QFile f(olderPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(olderBytes);
        }
        // roomKiB is converted to bytes and passed to fill, setting how much room the written
        // files get.
        QVERIFY(disk.fill(qint64(roomKiB) * 1024));

        ReceivedStream stream;
        QVERIFY(stream.assign("IMAGING" + StreamFixtures::surveyBytes() + QByteArray(25, 'T')));
        DownloadOutput output(stream, 8, kNames, disk.path());
        RecordingProgress progress;
        const AppError e = output.run(progress);
        QCOMPARE(e.code, int(DeviceIOError));
        QCOMPARE(e.description, QStringLiteral("Disk full"));
        QVERIFY(!progress.report.contains("Bytes"));

        // Nothing short was left; an older file of the same name is as it was.
        QStringList expected;
        // The expected listing holds the raw file if it could be completed, plus any older file,
        // unless the older file has the raw file's name and was replaced by the complete one.
        if (rawWritten)
            expected << kNames.rawFile;
        if (!older.isEmpty() && !expected.contains(older))
            expected << older;
        expected.sort();
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files, QDir::Name), expected);
        if (rawWritten)
            QCOMPARE(readAll(disk.path() + QLatin1Char('/') + kNames.rawFile),
                     expectedRawFile(StreamFixtures::surveyBytes()));
        // The older file's content is checked unless a complete raw file of the same name replaced
        // it.
        if (!older.isEmpty() && !(rawWritten && older == kNames.rawFile)) {
            QFile f(olderPath);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), olderBytes);
        }
    }

    void filesGoIntoAGivenFolder()
    {
        QTemporaryDir dir;
        ReceivedStream stream;
        QVERIFY(stream.assign("IMAGING" + StreamFixtures::surveyBytes() + QByteArray(25, 'T')));
        DownloadOutput output(stream, 8, kNames, dir.path());
        RecordingProgress progress;
        QVERIFY(!output.run(progress).isError());
        // The listing is in name order: "Imaging " sorts before "ImagingOrigData" because a space
        // comes before 'O'.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({kNames.surveyFile, kNames.rawFile}));
        QVERIFY(QDir::current().entryList(QDir::Files).isEmpty());
    }
};

QUORVANE_TEST_MAIN_CORE(tst_DownloadOutput)
#include "tst_downloadoutput.moc"
