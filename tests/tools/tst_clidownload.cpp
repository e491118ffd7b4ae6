/*
 * Checks the decode and encode commands of the command-line download tool by calling
 * CliDownload::decode and CliDownload::encode in-process with argument lists and string-backed
 * streams, then inspecting the exit status, the printed text and the files written. The fixture
 * streams below come out as preamble + 7-byte tag + 32768 survey bytes + trailer, for example 0 +
 * 7 + 32768 + 0 = 32775. Each test starts with the shared output folder m_out emptied, so file
 * listings see only that test's output. The decode tests cover accepted and refused sizes and tag
 * positions, long captures and write failures; the encode tests compare bytes with the fixtures
 * and round-trip a decoded survey.
 */
#include "clidownload.h"
#include "streamfixtures.h"
#include "surveygrid.h"
#include "surveyreader.h"
#include "testenv.h"

#include <QTest>

namespace {
// Collects the exit status of one in-process command call and everything it wrote to its two
// streams.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// Takes any command with the signature shared by CliDownload::decode and CliDownload::encode, and
// runs it with string-backed output and error streams.
Run run(int (*command)(const QStringList &, QTextStream &, QTextStream &), const QStringList &args)
{
    Run r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.status = command(args, out, err);
    // QTextStream buffers its writes; flushing puts all of the command's text into r.out and r.err
    // before r is returned and compared.
    out.flush();
    err.flush();
    return r;
}

// Replaces any older file of that name; a failing QVERIFY or QCOMPARE here records the failure and
// returns from this helper only.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// File names only, sorted by name, so that lists compare in a fixed order.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}
} // namespace

// m_out is one temporary folder for the whole test object, emptied before each test rather than
// created anew.
class tst_CliDownload : public QObject
{
    Q_OBJECT

    QTemporaryDir m_out;

private slots:
    // Runs before every test function and data row; removeRecursively deletes the folder itself,
    // so mkpath must create it again before decode writes into it.
    void init()
    {
        QDir(m_out.path()).removeRecursively();
        QDir().mkpath(m_out.path());
    }

    void decodeWritesTheFilesAndPrintsTheReport()
    {
        // Preamble 4 and trailer 21 give 4 + 7 + 32768 + 21 = 32800 bytes, the input size the
        // report prints.
        QByteArray stream = StreamFixtures::stream(4, "imaging", 21);
        // Overwriting one byte 600 bytes past the tag spoils a reading, which gives the one line
        // under Sync corrections and the InputErrors file beside the other two.
        stream[4 + 7 + 600] = char(200);
        writeFile("s.bin", stream);
        const Run r =
            run(CliDownload::decode, {"s.bin", "--stamp", "25Dec26 14-03-59", "--dir", m_out.path()});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, QString("Sync\ncorrections\nCol Row\n 2        43     \n\nBytes\ninput 32800\n"));
        QCOMPARE(filesIn(m_out.path()),
                 QStringList({"Imaging 25Dec26 14-03-59.txt", "ImagingInputErrors25Dec26 14-03-59.txt",
                              "ImagingOrigData25Dec26 14-03-59.txt"}));
    }

    // Each row must be refused with exit status 1 and the one message: streams too short (32775
    // and 32793 bytes, while 32794 passes), a tag starting at byte 15 (14 passes), and an IMAGING
    // tag where --format 1 asks for RESISTY.
    void decodeRefusesAndWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        const QString refused = "File not cleanly received.\n";
        QTest::newRow("32775 bytes") << StreamFixtures::stream(0, "IMAGING", 0) << QStringList() << refused;
        QTest::newRow("32793 bytes") << StreamFixtures::stream(0, "IMAGING", 18) << QStringList() << refused;
        QTest::newRow("tag at byte 15")
            << StreamFixtures::stream(15, "IMAGING", 10) << QStringList() << refused;
        QTest::newRow("format 1 wants RESISTY")
            << StreamFixtures::stream(0, "IMAGING", 25) << QStringList({"--format", "1"}) << refused;
    }

    void decodeRefusesAndWritesNothing()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        writeFile("s.bin", stream);
        // The row's options go after --dir, so each row adds only what it needs.
        const Run r = run(CliDownload::decode, QStringList({"s.bin", "--dir", m_out.path()}) + options);
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, message);
        QCOMPARE(r.out, QString());
        QVERIFY(filesIn(m_out.path()).isEmpty());
    }

    // The limits: 0 + 7 + 32768 + 19 = 32794 bytes, and preamble 14 with trailer 34001 - 32789 =
    // 1212, since 14 + 7 + 32768 = 32789.
    void decodeAcceptsTheLimits_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::newRow("32794 bytes") << StreamFixtures::stream(0, "IMAGING", 19);
        QTest::newRow("34001 bytes") << StreamFixtures::stream(14, "RESISTY", 34001 - 32789);
    }

    void decodeAcceptsTheLimits()
    {
        QFETCH(QByteArray, stream);
        writeFile("s.bin", stream);
        // The format follows the tag, so each fixture is decoded as its own kind.
        const QString format = stream.contains("RESISTY") ? "1" : "2";
        const Run r =
            run(CliDownload::decode, {"s.bin", "--format", format, "--stamp", "S", "--dir", m_out.path()});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.endsWith(QString("input %1\n").arg(stream.size())));
        // Without a sync error only the survey and original-data files are written.
        QCOMPARE(filesIn(m_out.path()), QStringList({"Imaging S.txt", "ImagingOrigDataS.txt"}));
    }

    void decodeTakesWhatTheProgramWouldFromALongCapture_data()
    {
        QTest::addColumn<int>("size");
        // 34002 is one byte past the 34001 that decodeAcceptsTheLimits accepts.
        QTest::newRow("one byte more than a download holds") << 34002;
        QTest::newRow("a long capture") << 100000;
    }

    void decodeTakesWhatTheProgramWouldFromALongCapture()
    {
        QFETCH(int, size);
        QByteArray capture = StreamFixtures::stream(3, "IMAGING", 25);
        capture[3 + 7 + 600] = char(200); // one sync error, so that all three files are written
        // Pads with filler bytes up to size; everything past the first 34001 bytes is dropped.
        capture += QByteArray(size - capture.size(), 'x');
        writeFile("s.bin", capture);
        const Run r = run(CliDownload::decode, {"s.bin", "--stamp", "L", "--dir", m_out.path()});
        QCOMPARE(r.status, 0);
        // With all of it waiting, the reads take 2001 bytes each until the one that passes
        // 32800 stops at the end of the 34001 bytes a download holds.
        QCOMPARE(r.err, QString("quorvane-cli: s.bin holds %1 bytes; the program takes the first 34001 (its "
                                "reads stop at the one that reaches 32800 bytes), the rest is ignored.\n")
                            .arg(size));
        // The report counts the 34001 bytes taken, not the size of the file.
        QVERIFY(r.out.endsWith("input 34001\n"));

        // The files are those of the bytes taken.
        QTemporaryDir taken;
        // Decoding the first 34001 bytes alone into a second folder must give the same report, no
        // warning and byte-identical files.
        writeFile("t.bin", capture.left(34001));
        const Run t = run(CliDownload::decode, {"t.bin", "--stamp", "L", "--dir", taken.path()});
        QCOMPARE(t.status, 0);
        QCOMPARE(t.err, QString());
        QCOMPARE(t.out, r.out);
        const QStringList names = filesIn(m_out.path());
        // Three files, because the spoiled byte at 3 + 7 + 600 lies inside the bytes taken.
        QCOMPARE(names.size(), 3);
        QCOMPARE(filesIn(taken.path()), names);
        for (const QString &name : names) {
            QFile a(m_out.path() + "/" + name), b(taken.path() + "/" + name);
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            QVERIFY2(a.readAll() == b.readAll(), qPrintable(name));
        }
    }

    void decodeReportsAFolderItCannotWrite()
    {
        writeFile("s.bin", StreamFixtures::stream(0, "IMAGING", 25));
        // --dir names a folder that does not exist; decode does not create it, so writing fails
        // with status 2 and names the stamp.
        const Run r = run(CliDownload::decode, {"s.bin", "--stamp", "S", "--dir", m_out.path() + "/missing"});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.startsWith("quorvane-cli: writing the files of S failed: "), qPrintable(r.err));
    }

    // Each row is a malformed command line; all must exit with status 2 and print the usage text.
    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no stream") << QStringList();
        QTest::newRow("format 3") << QStringList({"s.bin", "--format", "3"});
        QTest::newRow("unknown option") << QStringList({"s.bin", "--fast", "1"});
        QTest::newRow("missing value") << QStringList({"s.bin", "--dir"});
    }

    void badArguments()
    {
        QFETCH(QStringList, args);
        const Run r = run(CliDownload::decode, args);
        QCOMPARE(r.status, 2);
        QVERIFY(r.err.contains("Usage:"));
    }

    void encodedStreamIsWhatTheInstrumentSends()
    {
        SurveyGrid grid;
        // Fills every reading from 0 to 127 in both directions with the fixture pattern, so the
        // encoded body must equal StreamFixtures::surveyBytes().
        for (int v = 0; v < 128; ++v)
            for (int h = 0; h < 128; ++h)
                grid.set(v, h, StreamFixtures::patternReading(h, v));
        grid.set(128, 5, 99999); // outside the 128 by 128 readings: not sent
        QString reason;
        // Preamble 3 and defaultTrailer(3) = 22 give 3 + 7 + 32768 + 22 = 32800 bytes.
        const QByteArray stream =
            CliDownload::encodeStream(grid, 2, 3, CliDownload::defaultTrailer(3), &reason);
        QCOMPARE(stream.size(), qsizetype(32800));
        QCOMPARE(stream,
                 QByteArray(3, '\0') + "IMAGING" + StreamFixtures::surveyBytes() + QByteArray(22, '\0'));
        // Format 1 writes the RESISTY tag, which opens the stream when the preamble is 0.
        QVERIFY(CliDownload::encodeStream(grid, 1, 0, 0, &reason).startsWith("RESISTY"));
        // For these inputs defaultTrailer tops preamble plus trailer up to 25 (3 + 22, 14 + 11)
        // and gives 0 once the preamble alone passes 25, as with 40.
        QCOMPARE(CliDownload::defaultTrailer(14), 11);
        QCOMPARE(CliDownload::defaultTrailer(40), 0);

        // An out-of-range reading makes encodeStream return an empty array and set reason, which
        // names the value, row and column.
        grid.set(7, 2, 16384);
        QVERIFY(CliDownload::encodeStream(grid, 2, 0, 25, &reason).isEmpty());
        QCOMPARE(reason,
                 QString("the reading 16384 at row 7, column 2 is not a whole number from 0 to 16383"));
        // A fractional reading is refused in the same way.
        grid.set(7, 2, 2.5);
        QVERIFY(CliDownload::encodeStream(grid, 2, 0, 25, &reason).isEmpty());
    }

    void encodeThenDecodeGivesTheSurveyBack()
    {
        // Trailer 25 with preamble 0; encoding with --preamble 2 must then give a trailer of 23,
        // keeping the total of 25 that defaultTrailer gives.
        writeFile("s.bin", StreamFixtures::stream(0, "IMAGING", 25));
        QCOMPARE(run(CliDownload::decode, {"s.bin", "--stamp", "A", "--dir", m_out.path()}).status, 0);
        const QString survey = m_out.path() + "/Imaging A.txt";

        // The survey is read back from the text file decode wrote; -o names the stream file to
        // write.
        const Run e = run(CliDownload::encode, {survey, "--preamble", "2", "-o", "again.bin"});
        QCOMPARE(e.status, 0);
        QFile again("again.bin");
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(),
                 QByteArray(2, '\0') + "IMAGING" + StreamFixtures::surveyBytes() + QByteArray(23, '\0'));
    }

    void encodeReportsAMissingSurvey()
    {
        const Run r = run(CliDownload::encode, {"nowhere.txt", "-o", "x.bin"});
        QCOMPARE(r.status, 2);
        QVERIFY(r.err.startsWith("quorvane-cli: cannot read the survey nowhere.txt: "));
        // No output file is created when the survey cannot be read.
        QVERIFY(!QFile::exists("x.bin"));
    }
};

QUORVANE_TEST_MAIN_CORE(tst_CliDownload)
#include "tst_clidownload.moc"
