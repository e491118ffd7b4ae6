/*
 * Tests SurveyReader, which parses a comma-separated survey into a SurveyGrid, putting line n at V
 * n and field k at H k. Each case first fills the grid with kUntouched, because the reader never
 * clears it, and firstDifference then compares every cell against the expected rows laid over that
 * marker. readsFile runs every table row twice: once through readAll on a file, and once through
 * open and readNextLine on a ChoppyDevice that hands the bytes out in small pieces and fails one
 * read. The other cases cover slot 0's packed range, overflow messages, failure codes, special
 * files and reopening.
 */
#include "choppydevice.h"
#include "numberconv.h"
#include "surveyreader.h"
#include "testenv.h"

#include <QTest>

#ifdef Q_OS_LINUX
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using Rows = QList<QList<double>>;
// Lets Rows serve as a QTest data column.
Q_DECLARE_METATYPE(Rows)

namespace {

constexpr double kUntouched = -99.0; // the reader never clears: anything it does not write keeps this

// A relative name lands in the current folder; a failed or short write ends the run.
QString writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
    return QFileInfo(f).absoluteFilePath();
}

void fill(SurveyGrid &grid, double value)
{
    // Covers all Size by Size cells, position 128 included.
    for (int v = 0; v < SurveyGrid::Size; ++v)
        for (int h = 0; h < SurveyGrid::Size; ++h)
            grid.set(v, h, value);
}

// The first cell where the grid differs from rows laid over an untouched grid, or empty.
QString firstDifference(const SurveyGrid &grid, const Rows &rows)
{
    for (int v = 0; v < SurveyGrid::Size; ++v)
        for (int h = 0; h < SurveyGrid::Size; ++h) {
            // Rows may be ragged; any cell beyond a row's end, or beyond the last row, must still
            // hold kUntouched.
            const double want = v < rows.size() && h < rows[v].size() ? rows[v][h] : kUntouched;
            if (grid.at(v, h) != want)
                return QStringLiteral("V %1 H %2: got %3, want %4")
                    .arg(v)
                    .arg(h)
                    .arg(grid.at(v, h))
                    .arg(want);
        }
    return QString();
}

// fields(1, 3) gives "1,2,3".
QByteArray fields(int first, int count)
{
    QByteArray line;
    for (int i = 0; i < count; ++i)
        line += (i ? "," : "") + QByteArray::number(first + i);
    return line;
}

// sequence(1, 3) gives {1, 2, 3}, the rows that fields produces once parsed.
QList<double> sequence(int first, int count)
{
    QList<double> row;
    for (int i = 0; i < count; ++i)
        row << double(first + i);
    return row;
}

// The exact text the reader gives, with its \n\r\r breaks as they stand.
QString expectedOverflowMessage(const QString &number)
{
    return "You have found a very large number of " + number +
           "\n\r\rAre you sure you are loading a true Brantmoor Quorvane file?"
           "\n\rThese have values that are less than 65536 and are separated by commas."
           "\n\r\rThis file plot has been aborted"
           "\n\r\rYou may examine the file via the View Data as Text button.";
}

} // namespace

class tst_SurveyReader : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the file bytes, the slot, the expected rows and the expected linesRead.
    void readsFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("slot");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<int>("lines");

        QTest::newRow("two lines slot 1")
            << QByteArray("10,20,30\r\n40\r\n") << 1 << Rows{{10, 20, 30}, {40}} << 2;
        QTest::newRow("two lines slot 0")
            << QByteArray("10,20,30\r\n40\r\n") << 0 << Rows{{10, 20, 30}, {40}} << 2;
        // Slot 0 rounds each field half to even and keeps its low nine bits: 1.5 and 2.5 give 2,
        // -5 gives 507, 5130 gives 10, 1024 gives 0, 511.4 gives 511, and &H201, read as
        // hexadecimal 513, gives 1.
        QTest::newRow("unpacking slot 0") << QByteArray("1.5,2.5,-5,5130,1024,-0.5,3.5,511.4,&H201") << 0
                                          << Rows{{2, 2, 507, 10, 0, 0, 4, 511, 1}} << 1;
        QTest::newRow("no unpacking slot 1")
            << QByteArray("1.5,2.5,-5,5130,20000000") << 1 << Rows{{1.5, 2.5, -5, 5130, 20000000}} << 1;
        // An empty field reads as 0 but still takes its position.
        QTest::newRow("empty field") << QByteArray("7,,9") << 1 << Rows{{7, 0, 9}} << 1;
        QTest::newRow("comma at end adds a field")
            << QByteArray("1,2,3,\r\n") << 1 << Rows{{1, 2, 3, 0}} << 1;
        // An empty line is one field of 0 and counts as a line.
        QTest::newRow("empty line is one field") << QByteArray("\r\n5") << 1 << Rows{{0}, {5}} << 2;
        QTest::newRow("empty file") << QByteArray() << 1 << Rows{} << 0;
        QTest::newRow("CR only") << QByteArray("1,2\r3,4\r") << 1 << Rows{{1, 2}, {3, 4}} << 2;
        QTest::newRow("LF only") << QByteArray("10,20\n30,40\n") << 1 << Rows{{10, 20}, {30, 40}} << 2;
        QTest::newRow("CR LF") << QByteArray("1\r\n2\r\n") << 1 << Rows{{1}, {2}} << 2;
        // CR LF is one line end, but LF CR and CR CR are two each, with an empty line between
        // them, which gives 7 lines.
        QTest::newRow("LF CR is two line ends")
            << QByteArray("1\r\n\n2\r\r3\n\r4") << 1 << Rows{{1}, {0}, {2}, {0}, {3}, {0}, {4}} << 7;
        QTest::newRow("no line end at the end") << QByteArray("5,6") << 1 << Rows{{5, 6}} << 1;
        // Blanks and tabs inside a field are dropped, so " 1 2 " reads 12 and "-4 . 5" reads -4.5.
        QTest::newRow("blanks and tabs")
            << QByteArray(" 1 2 , 3\t,\t-4 . 5") << 1 << Rows{{12, 3, -4.5}} << 1;
        QTest::newRow("labels of a download file")
            << QByteArray("1,2,Row 1\r\nCOL 1,COL 2\r\n") << 1 << Rows{{1, 2, 0}, {0, 0}} << 2;
        // The explicit length keeps the bytes after the embedded NUL. As the expected row shows,
        // "5" followed by other bytes reads 5, and a field that starts with a byte outside a
        // number reads 0.
        QTest::newRow("binary bytes") << QByteArray("\xff\xfe,5\x00x,\x80"
                                                    "6",
                                                    9)
                                      << 1 << Rows{{0, 5, 0}} << 1;
        // Only H 0 to 128, 129 fields, are stored; the rest of the line is skipped and the next
        // line is still read.
        QTest::newRow("200 fields") << fields(1, 200) + "\r\n7" << 1 << Rows{sequence(1, 129), {7}} << 2;
        QTest::newRow("129 fields and a long tail") << fields(1, 129) + ",x" + QByteArray(200000, '5') + "\n7"
                                                    << 1 << Rows{sequence(1, 129), {7}} << 2;

        QByteArray lines;
        Rows first129;
        for (int n = 1; n <= 300; ++n) {
            lines += QByteArray::number(n) + "\r\n";
            if (n <= 129)
                first129 << QList<double>{double(n)};
        }
        // Only 129 lines, V 0 to 128, are stored, and reading ends there with Finished.
        QTest::newRow("300 lines") << lines << 1 << first129 << 129;

        // The file is read in 64 KiB pieces: a field and a CR LF pair may straddle two.
        QTest::newRow("field across pieces")
            << QByteArray(65530, ' ') + "12345,7" << 1 << Rows{{12345, 7}} << 1;
        // "9" and 65534 blanks put the CR at byte 65535, the last of the first piece, and the LF
        // at the start of the next; together they are still one line end.
        QTest::newRow("CR LF across pieces")
            << "9" + QByteArray(65534, ' ') + "\r\n8" << 1 << Rows{{9}, {8}} << 2;
        // Only the first FieldLimit bytes of a field are looked at; here they are all blanks, so
        // the 5 is lost and the field reads 0.
        QTest::newRow("field read from its first 64 KiB")
            << QByteArray(SurveyReader::FieldLimit, ' ') + "5,6" << 1 << Rows{{0, 6}} << 1;
    }

    void readsFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, slot);
        QFETCH(Rows, rows);
        QFETCH(int, lines);

        const QString path = writeFile(QStringLiteral("survey.txt"), bytes);
        SurveyGrid grid;
        fill(grid, kUntouched);
        SurveyReader reader(grid, slot);
        QCOMPARE(reader.readAll(path), SurveyReader::Status::Finished);
        QCOMPARE(reader.linesRead(), lines);
        const QString diff = firstDifference(grid, rows);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));

        // The same bytes from a device that hands them out a few at a time and fails one
        // read, which is retried: fields and line ends cut anywhere read the same.
        for (const qint64 piece : {1, 7, 4096}) {
            // The loop reads on while the status is Ok and retries a single Failed status, which
            // must carry DeviceIOError. A second failure ends the loop, and the Finished check
            // then fails.
            ChoppyDevice device(bytes, piece, 3);
            fill(grid, kUntouched);
            SurveyReader choppy(grid, slot);
            SurveyReader::Status status = choppy.open(&device);
            int failures = 0;
            while (status == SurveyReader::Status::Ok ||
                   (status == SurveyReader::Status::Failed && failures++ == 0)) {
                if (status == SurveyReader::Status::Failed)
                    QCOMPARE(choppy.error().code, int(DeviceIOError));
                status = choppy.readNextLine();
            }
            QCOMPARE(status, SurveyReader::Status::Finished);
            QCOMPARE(choppy.linesRead(), lines);
            const QString choppyDiff = firstDifference(grid, rows);
            QVERIFY2(choppyDiff.isEmpty(),
                     qPrintable(QStringLiteral("pieces of %1: ").arg(piece) + choppyDiff));
        }
    }

    void extentOfARead()
    {
        const QString path = writeFile(QStringLiteral("survey.txt"), "10,20,30\r\n40\r\n");
        SurveyGrid grid;
        SurveyReader reader(grid, 1);
        QCOMPARE(reader.readAll(path), SurveyReader::Status::Finished);
        QCOMPARE(computeExtent(grid), (DataExtent{0, 2, 0, 1}));
    }

    // A field, whether it overflows, the reading slot 0 keeps otherwise, and the number the
    // message shows.
    void packedCodeLimits_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<bool>("overflow");
        QTest::addColumn<double>("reading");
        QTest::addColumn<QString>("shown");

        // 16777215 is the top of the range, and its low nine bits give 511. -16777727 is the
        // bottom, giving 1. Values that round past either end overflow: 16777215.5 rounds to
        // 16777216.
        QTest::newRow("16777215") << QByteArray("16777215") << false << 511.0 << QString();
        QTest::newRow("16777216") << QByteArray("16777216") << true << 0.0 << QStringLiteral("16777216");
        QTest::newRow("16777215.5 rounds up")
            << QByteArray("16777215.5") << true << 0.0 << QStringLiteral("16777215.5");
        QTest::newRow("20000000") << QByteArray("20000000") << true << 0.0 << QStringLiteral("20000000");
        QTest::newRow("-16777727") << QByteArray("-16777727") << false << 1.0 << QString();
        QTest::newRow("-16777728") << QByteArray("-16777728") << true << 0.0 << QStringLiteral("-16777728");
        QTest::newRow("-16777727.5 rounds down")
            << QByteArray("-16777727.5") << true << 0.0 << QStringLiteral("-16777727.5");
        // The message shows 1E10 written out in full, and a value beyond a double as its text
        // without blanks.
        QTest::newRow("beyond 32 bits") << QByteArray("1E10") << true << 0.0 << QStringLiteral("10000000000");
        QTest::newRow("beyond a double") << QByteArray("1 D 999") << true << 0.0 << QStringLiteral("1D999");
    }

    void packedCodeLimits()
    {
        QFETCH(QByteArray, field);
        QFETCH(bool, overflow);
        QFETCH(double, reading);
        QFETCH(QString, shown);

        // The bad field is the second of line 1: what came before it stays stored.
        const QString path = writeFile(QStringLiteral("packed.txt"), "1,2\r\n3," + field + ",4\r\n5\r\n");
        SurveyGrid grid;
        fill(grid, kUntouched);
        SurveyReader reader(grid, 0);
        const SurveyReader::Status status = reader.readAll(path);
        if (!overflow) {
            QCOMPARE(status, SurveyReader::Status::Finished);
            QVERIFY(reader.overflowMessage().isEmpty());
            QCOMPARE(firstDifference(grid, Rows{{1, 2}, {3, reading, 4}, {5}}), QString());
            return;
        }
        QCOMPARE(status, SurveyReader::Status::Overflow);
        QCOMPARE(reader.overflowMessage(), expectedOverflowMessage(shown));
        QCOMPARE(SurveyReader::overflowText(shown), expectedOverflowMessage(shown));
        QCOMPARE(firstDifference(grid, Rows{{1, 2}, {3}}), QString());
        // An overflow closes the file, so a further read just reports Finished.
        QCOMPARE(reader.readNextLine(), SurveyReader::Status::Finished); // the file is closed
    }

    // Slot 1 does not unpack, but a value beyond a double still overflows; the message shows it as
    // written, and the 5 before it stays.
    void overflowBeyondDoubleInSlot1()
    {
        const QString path = writeFile(QStringLiteral("huge.txt"), "5,-1E400\r\n");
        SurveyGrid grid;
        SurveyReader reader(grid, 1);
        QCOMPARE(reader.readAll(path), SurveyReader::Status::Overflow);
        QCOMPARE(reader.overflowMessage(), expectedOverflowMessage(QStringLiteral("-1E400")));
        QCOMPARE(grid.at(0, 0), 5.0);
    }

    // Only the PathNotFound rows count as drive not ready.
    void failures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("driveNotReady");

        const QString work = TestEnvironment::instance()->workDir();
        QDir(work).mkpath(QStringLiteral("afolder"));
        QTest::newRow("missing file") << work + "/nothere.txt" << int(FileNotFound) << false;
        QTest::newRow("missing relative file") << QStringLiteral("nothere.txt") << int(FileNotFound) << false;
        QTest::newRow("missing folder") << work + "/nofolder/survey.txt" << int(PathNotFound) << true;
        QTest::newRow("a file as a folder")
            << writeFile("plain.txt", "1") + "/survey.txt" << int(PathNotFound) << true;
        QTest::newRow("folder given as the file") << work + "/afolder" << int(PathFileAccessError) << false;
        QTest::newRow("no path") << QString() << int(PathFileAccessError) << false;
#ifdef Q_OS_LINUX
        // Opens, then fails on the first read.
        QTest::newRow("read failure") << QStringLiteral("/proc/self/mem") << int(DeviceIOError) << false;
#endif
    }

    void failures()
    {
        QFETCH(QString, path);
        QFETCH(int, code);
        QFETCH(bool, driveNotReady);

        SurveyGrid grid;
        SurveyReader reader(grid, 1);
        QCOMPARE(reader.readAll(path), SurveyReader::Status::Failed);
        QCOMPARE(reader.error().code, code);
        QCOMPARE(reader.error().description, errorDescription(code));
        QCOMPARE(isDriveNotReady(reader.error().code), driveNotReady);
    }

    void specialFilesAreRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("path");
#ifdef Q_OS_LINUX
        // Any FIFO left from an earlier run is removed first, so mkfifo can succeed; if it still
        // fails, the row is left out.
        const QString fifo = QDir::current().filePath(QStringLiteral("survey.fifo"));
        QFile::remove(fifo);
        // No writer: opening it for reading the usual way would wait for ever.
        if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0)
            QTest::newRow("FIFO") << fifo;
        // Endless: its one line would be read without end.
        const QString endless = QFileInfo::exists(QStringLiteral("/dev/zero")) ? QStringLiteral("/dev/zero")
                                                                               : QStringLiteral("/dev/full");
        QTest::newRow("endless device") << endless;
        const QString link = QDir::current().filePath(QStringLiteral("zero.txt"));
        QFile::remove(link);
        // The reader must refuse a link to such a device too.
        if (QFile::link(endless, link))
            QTest::newRow("link to an endless device") << link;
#else
        QSKIP("special files of Linux");
#endif
    }

    void specialFilesAreRefusedAtOnce()
    {
        QFETCH(QString, path);
        SurveyGrid grid;
        fill(grid, kUntouched);
        SurveyReader reader(grid, 1);
        QCOMPARE(reader.readAll(path), SurveyReader::Status::Failed);
        QCOMPARE(reader.error().code, int(PathFileAccessError));
        QVERIFY(!isDriveNotReady(reader.error().code));
        // The refusal comes before any reading, so every cell is still untouched.
        QCOMPARE(firstDifference(grid, {}), QString());
    }

    void unreadableFile()
    {
        const QString path = writeFile(QStringLiteral("locked.txt"), "1,2\r\n");
        // Clears every permission bit.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        SurveyGrid grid;
        SurveyReader reader(grid, 1);
        SurveyReader::Status status;
#ifdef Q_OS_LINUX
        // Root reads any file whatever its mode: check access as an ordinary user instead.
        if (geteuid() == 0) {
            // setfsuid changes the user for file access checks only and returns the earlier one.
            // Calling it with -1 changes nothing and returns the current one, which shows whether
            // the switch took.
            const int previous = setfsuid(65534);
            const bool switched = setfsuid(uid_t(-1)) == 65534;
            status = reader.open(path);
            // The user is restored before any QSKIP, so later cases run as before.
            setfsuid(uid_t(previous));
            if (!switched)
                QSKIP("running as root and cannot act as another user");
        } else {
            status = reader.open(path);
        }
#else
        status = reader.open(path);
#endif
        QCOMPARE(status, SurveyReader::Status::Failed);
        QCOMPARE(reader.error().code, int(PermissionDenied));
        QVERIFY(!isDriveNotReady(reader.error().code));
    }

    // Opening b restarts the line count and position. The grid is not cleared, so a cell that b
    // does not write keeps its value from a.
    void reopenStartsAfresh()
    {
        const QString a = writeFile(QStringLiteral("a.txt"), "1,2,3\r\n4\r\n5");
        const QString b = writeFile(QStringLiteral("b.txt"), "7");
        SurveyGrid grid;
        SurveyReader reader(grid, 1);
        QCOMPARE(reader.open(a), SurveyReader::Status::Ok);
        QCOMPARE(reader.readNextLine(), SurveyReader::Status::Ok);
        QCOMPARE(reader.open(b), SurveyReader::Status::Ok);
        QCOMPARE(reader.readNextLine(), SurveyReader::Status::Ok);
        QCOMPARE(reader.readNextLine(), SurveyReader::Status::Finished);
        QCOMPARE(reader.linesRead(), 1);
        QCOMPARE(grid.at(0, 0), 7.0);
        QCOMPARE(grid.at(0, 1), 2.0); // the reader never clears
    }
};

QUORVANE_TEST_MAIN_CORE(tst_SurveyReader)
#include "tst_surveyreader.moc"
