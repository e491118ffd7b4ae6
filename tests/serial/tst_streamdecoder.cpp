/*
 * Checks the decoder that turns a captured survey stream into 128 by 128 readings, together with
 * the text it builds for reports and files. Each reading is stored as a pair of bytes: a 7-bit low
 * part, then a high part with bit 7 masked off. checkSync walks the buffer from the data start and
 * clears each byte it takes. A byte that breaks the pattern becomes a correction, and the readings
 * after it shift. The decoded values are compared with the fixture pattern, and the fixed-width
 * number formats and line layouts are checked separately.
 */
#include "streamdecoder.h"
#include "streamfixtures.h"
#include "streamframing.h"
#include "testenv.h"

#include <QTest>

namespace {
// A 34001-byte stream buffer holding "IMAGING" at byte 0 and the data after it.
QByteArray buffer(const QByteArray &data)
{
    // findDataStart reports 8 for a tag at byte 0. The data itself begins at byte 7, where
    // walkClearsThePositionsItTakes sees the walk start.
    QByteArray b = QByteArrayLiteral("IMAGING") + data;
    // The zero padding means the bytes the walk takes beyond the 32768 data bytes are all zero.
    b.append(QByteArray(StreamFraming::BufferSize - b.size(), '\0'));
    return b;
}

constexpr int DataStart = 8; // just after the tag at byte 0
} // namespace

class tst_StreamDecoder : public QObject
{
    Q_OBJECT

private slots:
    // pad3 left-aligns in three columns. pad8 adds a leading space for non-negative numbers,
    // left-aligns in eight columns and does not cut longer values, so 12345678 takes nine. right6
    // right-aligns in six columns.
    void numberFormats()
    {
        using namespace StreamDecoder;
        QCOMPARE(pad3(0), QByteArray("0  "));
        QCOMPARE(pad3(52), QByteArray("52 "));
        QCOMPARE(pad3(127), QByteArray("127"));
        QCOMPARE(pad3(200), QByteArray("200"));
        QCOMPARE(pad8(0), QByteArray(" 0      "));
        QCOMPARE(pad8(43), QByteArray(" 43     "));
        QCOMPARE(pad8(-1), QByteArray("-1      "));
        QCOMPARE(pad8(12345678), QByteArray(" 12345678"));
        QCOMPARE(right6(5), QByteArray("     5"));
        QCOMPARE(right6(1234), QByteArray("  1234"));
        QCOMPARE(right6(16383), QByteArray(" 16383"));
        QCOMPARE(right6(0), QByteArray("     0"));
    }

    void cleanStreamDecodesEveryReading()
    {
        QByteArray b = buffer(StreamFixtures::surveyBytes());
        const SyncResult r = StreamDecoder::checkSync(b, DataStart);
        QCOMPARE(r.syncErrorCount(), 0);
        QCOMPARE(r.outputIndex, 2 * 16385); // the walk's bound takes one pair more than the data
        for (int c = 0; c < 128; ++c)
            for (int row = 0; row < 128; ++row)
                QCOMPARE(r.reading(c, row), StreamFixtures::patternReading(c, row));
        // With no corrections, the report shows None, followed by the input byte count that was
        // passed in.
        QCOMPARE(StreamDecoder::reportList(r, 32800),
                 QStringList({"Sync", "corrections", "Col Row", "", "None", "", "Bytes", "input 32800"}));
    }

    // Each byte the walk takes is zeroed. That is 32770 bytes from byte 7: the 32768 data bytes
    // plus one more pair. The tag before them stays intact.
    void walkClearsThePositionsItTakes()
    {
        QByteArray b = buffer(StreamFixtures::surveyBytes());
        StreamDecoder::checkSync(b, DataStart);
        QCOMPARE(b.left(7), QByteArray("IMAGING"));
        QCOMPARE(b.mid(7, 32770), QByteArray(32770, '\0'));
    }

    void errorShiftsTheReadingsAfterIt()
    {
        // Reading 300 is column 2, row 44.
        QByteArray data = StreamFixtures::surveyBytes();
        // 200 has bit 7 set, which a first byte may not have, so reading 300 is corrected to 0.
        // The correction clears byte 601, which then serves as the next low part. Reading 301
        // keeps only its high part from byte 602, and every later reading is taken one byte early.
        // The error is listed against the reading before the bad one.
        data[600] = char(200);
        QByteArray b = buffer(data);
        const SyncResult r = StreamDecoder::checkSync(b, DataStart);

        QCOMPARE(r.errors, QList<SyncError>({{2, 43}}));
        auto byte = [&](int k) { return int(uchar(data[k])); };
        QCOMPARE(r.reading(2, 43), StreamFixtures::patternReading(2, 43)); // before: untouched
        QCOMPARE(r.reading(2, 44), 0);                                     // the corrected reading
        QCOMPARE(r.reading(2, 45), 128 * (byte(602) & 127));               // low part lost
        QCOMPARE(r.reading(2, 46), byte(603) + 128 * (byte(604) & 127));   // one position early
        QCOMPARE(r.reading(127, 127), byte(32765) + 128 * (byte(32766) & 127));
        QCOMPARE(r.outputIndex, 2 * 16385);
        QCOMPARE(
            StreamDecoder::reportList(r, 32801),
            QStringList({"Sync", "corrections", "Col Row", " 2        43     ", "", "Bytes", "input 32801"}));
    }

    void laterErrorsAreReportedFurtherBehind()
    {
        QByteArray data = StreamFixtures::surveyBytes();
        data[600] = char(200);
        data[999] = char(0x81);  // after the first shift this second byte is taken as a first byte
        data[1401] = char(0xFF); // the second shift puts the walk back: a high part, masked
        QByteArray b = buffer(data);
        const SyncResult r = StreamDecoder::checkSync(b, DataStart);
        QCOMPARE(r.errors, QList<SyncError>({{2, 43}, {3, 114}}));
    }

    // A bad first byte at the very start is listed against row -1 of column 0. The report item and
    // the error-file line both use pad8 widths, and the file line has one more space between the
    // two fields.
    void errorInReadingZero()
    {
        QByteArray data = StreamFixtures::surveyBytes();
        data[0] = char(128);
        QByteArray b = buffer(data);
        const SyncResult r = StreamDecoder::checkSync(b, DataStart);
        QCOMPARE(r.errors, QList<SyncError>({{0, -1}}));
        QCOMPARE(StreamDecoder::reportItem(r.errors.first()), QString(" 0       -1      "));
        QCOMPARE(StreamDecoder::errorFileLine(r.errors.first()), QByteArray(" 0        -1      "));
    }

    void everyByteAnErrorStopsAtThePairLimit()
    {
        QByteArray b = buffer(QByteArray(32768, char(0x80)));
        const SyncResult r = StreamDecoder::checkSync(b, DataStart);
        // Each correction clears the byte the walk takes next, so every other pair is an error.
        QCOMPARE(r.syncErrorCount(), 10923);
        // Pair storage stops at 33000, so outputIndex caps there and slot 33000 is never written.
        QCOMPARE(r.outputIndex, 33000);
        QCOMPARE(r.pairBuffer[33000], qint16(0)); // nothing stored past the limit
        for (int c = 0; c < 128; ++c)
            QCOMPARE(r.reading(c, 127), 0);
    }

    // The tag sits after 14 bytes of noise, so the data start is 14 + 8 = 22. A walk from there
    // decodes the whole pattern cleanly.
    void dataStartLateInTheWindow()
    {
        QByteArray b = QByteArray(14, 'p') + "IMAGING" + StreamFixtures::surveyBytes();
        b.append(QByteArray(StreamFraming::BufferSize - b.size(), '\0'));
        QCOMPARE(StreamFraming::findDataStart(b, 2), 22);
        const SyncResult r = StreamDecoder::checkSync(b, 22);
        QCOMPARE(r.syncErrorCount(), 0);
        QCOMPARE(r.reading(127, 127), StreamFixtures::patternReading(127, 127));
    }

    // Each row lists every column's reading as its second byte, then its first byte. Both are in
    // pad3 width, and the first byte is followed by *. That makes 9 characters per column, so 128
    // * 9 plus "Row 0" gives 1157. Row 0 starts with column 0's 9, taken from 9|128, and its 52.
    void rawLineListsSecondByteFirst()
    {
        QByteArray data(32768, '\0');
        data[0] = 52;
        data[1] = char(9 | 128);   // bit 7 of a second byte is masked off
        data[256 + 2] = char(200); // column 1, row 1: a bad first byte is written as received
        data[256 + 3] = 3;
        const QByteArray b = buffer(data);
        const QByteArray row0 = StreamDecoder::rawFileLine(b, DataStart, 0);
        QVERIFY(row0.startsWith("9  ,52 *,0  ,0  *,"));
        QVERIFY(row0.endsWith("0  ,0  *,Row 0"));
        QCOMPARE(row0.size(), qsizetype(128 * 9 + 5));
        QVERIFY(StreamDecoder::rawFileLine(b, DataStart, 1).startsWith("0  ,0  *,3  ,200*,0  ,0  *,"));
    }

    // A reading is low + 128 * high, taken from pairBuffer. Column 0 is pair 0, holding 5. Column
    // 1 is pairs 256 and 257, which hold 1234 split as 82 and 9. Each reading is printed in right6
    // width, and the line ends with the row label.
    void surveyLineAndLabels()
    {
        SyncResult r;
        r.pairBuffer[0] = 5;
        r.pairBuffer[256] = 1234 % 128;
        r.pairBuffer[257] = 1234 / 128;
        QVERIFY(StreamDecoder::surveyFileLine(r, 0).startsWith("     5,  1234,     0,"));
        QVERIFY(StreamDecoder::surveyFileLine(r, 0).endsWith("     0, Row 0"));
        QVERIFY(StreamDecoder::surveyFileLine(r, 127).endsWith(", Row 127"));

        const QByteArray survey = StreamDecoder::surveyLabelLine();
        QVERIFY(survey.startsWith("COL0  ,COL1  ,COL2  ,"));
        QVERIFY(survey.endsWith(",COL126,COL127"));
        const QByteArray raw = StreamDecoder::rawLabelLine();
        QVERIFY(raw.startsWith("COL 0   ,COL 1   ,"));
        QVERIFY(raw.endsWith(",COL 126 ,COL 127"));
    }
};

QUORVANE_TEST_MAIN_CORE(tst_StreamDecoder)
#include "tst_streamdecoder.moc"
