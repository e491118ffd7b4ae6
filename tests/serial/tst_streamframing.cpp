/*
 * Checks how a capture is framed. findDataStart locates the tag for the chosen format near the
 * start of the stream. receiveStream pulls bytes from a FakeByteSource into a fixed buffer until
 * the stream is long enough, or until a pause or a closed port ends it. FakeByteSource scripts the
 * device side with queued chunks, pauses and a hook given each read's number. It also reports the
 * bytes left unread and the largest read requested. ReceivedStream::assign applies the same length
 * rule to an existing capture.
 */
#include "fakebytesource.h"
#include "streamfixtures.h"
#include "streamframing.h"
#include "testenv.h"

#include <QTest>

class tst_StreamFraming : public QObject
{
    Q_OBJECT

private slots:
    // The tag must start within bytes 0 to 14, and the data start is the tag offset plus 8. Case
    // is ignored. Format 1 looks for RESISTY, and the other formats, odd 7 included, look for
    // IMAGING. A result of 0 means no tag was found.
    void headerSearch_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("dataStart");

        QTest::newRow("IMAGING at 0") << StreamFixtures::stream(0, "IMAGING", 0) << 2 << 8;
        QTest::newRow("tag at byte 14 is found") << StreamFixtures::stream(14, "IMAGING", 0) << 2 << 22;
        QTest::newRow("tag at byte 15 is not") << StreamFixtures::stream(15, "IMAGING", 0) << 2 << 0;
        QTest::newRow("lower case with format 2") << StreamFixtures::stream(3, "imaging", 0) << 2 << 11;
        QTest::newRow("mixed case") << StreamFixtures::stream(1, "ImAgInG", 0) << 2 << 9;
        QTest::newRow("format 1 ignores IMAGING") << StreamFixtures::stream(0, "IMAGING", 0) << 1 << 0;
        QTest::newRow("format 1 finds resisty") << StreamFixtures::stream(5, "resisty", 0) << 1 << 13;
        QTest::newRow("format 2 ignores RESISTY") << StreamFixtures::stream(0, "RESISTY", 0) << 2 << 0;
        QTest::newRow("odd format means IMAGING") << StreamFixtures::stream(2, "IMAGING", 0) << 7 << 10;
        QTest::newRow("first of two tags") << QByteArray("IMAGINGIMAGING") << 2 << 8;
        QTest::newRow("tag cut by the window") << QByteArray("xxxxxxxxxxxxxxxIMAGING") << 2 << 0;
        QTest::newRow("short stream") << QByteArray("IMAG") << 2 << 0;
        QTest::newRow("empty stream") << QByteArray() << 2 << 0;
    }

    void headerSearch()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, format);
        QFETCH(int, dataStart);
        QCOMPARE(StreamFraming::findDataStart(stream, format), dataStart);
    }

    // How long a stream was, and whether it ended on a pause, against the clean rule.
    void cleanRule_data()
    {
        QTest::addColumn<int>("sent");
        QTest::addColumn<bool>("pauseAfter");
        QTest::addColumn<int>("received");
        QTest::addColumn<bool>("timedOut");

        // 32775 is the 7-byte tag plus 32768 data bytes, which is still short of the 32794 needed.
        // A shorter stream therefore ends on the pause as timed out, while reaching 32800 stops
        // the reading with no pause at all.
        QTest::newRow("tag and data only: 32775") << 32775 << true << 32775 << true;
        QTest::newRow("32793 is short") << 32793 << true << 32793 << true;
        QTest::newRow("32794 is clean") << 32794 << true << 32794 << false;
        QTest::newRow("32799 then pause") << 32799 << true << 32799 << false;
        QTest::newRow("32800 needs no pause") << 32800 << false << 32800 << false;
        QTest::newRow("nothing at all") << 0 << true << 0 << true;
    }

    void cleanRule()
    {
        QFETCH(int, sent);
        QFETCH(bool, pauseAfter);
        QFETCH(int, received);
        QFETCH(bool, timedOut);

        FakeByteSource source;
        source.queueInChunks(QByteArray(sent, 'a'), 1000);
        if (pauseAfter)
            source.pause();
        // Bytes queued after the stop must stay unread. When the stream reaches 32800, all 22
        // bytes of this text remain queued.
        source.queue("late bytes stay queued");
        const ReceivedStream s = receiveStream(source, {});
        QCOMPARE(s.receivedCount, received);
        QCOMPARE(s.timedOut, timedOut);
        if (!pauseAfter)
            QCOMPARE(source.queuedBytes(), qsizetype(22)); // nothing read past the stop
    }

    // The stop is checked after each read, so a read that crosses 32800 keeps everything it took:
    // 32000 + 1500 = 33500. The next byte of the buffer stays zero, and the 13-byte text after it
    // stays queued.
    void lastReadKeepsEverythingItTook()
    {
        FakeByteSource source;
        source.queue(QByteArray(32000, 'a'));
        source.queue(QByteArray(1500, 'b')); // reaches past 32800 in one read
        source.queue("next download");
        const ReceivedStream s = receiveStream(source, {});
        QCOMPARE(s.receivedCount, 33500);
        QVERIFY(!s.timedOut);
        QCOMPARE(s.streamBuffer.at(33499), 'b');
        QCOMPARE(s.streamBuffer.at(33500), '\0');
        QCOMPARE(source.queuedBytes(), qsizetype(13));
    }

    void readsNeverOverrunTheBuffer()
    {
        // Full 2001-byte reads would carry the count to 34017, past the 34001 places.
        FakeByteSource source;
        source.queueInChunks(QByteArray(40000, 'z'), 2001);
        QList<int> counts;
        // After 16 reads of 2001 bytes the count is 32016, still below 32800. A 17th read
        // therefore runs, but it is limited to the 1985 places left. That ends at exactly 34001,
        // with 40000 - 34001 = 5999 bytes still queued.
        const ReceivedStream s = receiveStream(source, [&](int n) {
            counts << n;
            return true;
        });
        QCOMPARE(counts.value(15), 32016);
        QCOMPARE(s.receivedCount, 34001);
        QCOMPARE(s.streamBuffer.size(), qsizetype(StreamFraming::BufferSize));
        QVERIFY(!s.timedOut);
        QCOMPARE(source.largestRequest, 2001);
        QCOMPARE(source.queuedBytes(), qsizetype(40000 - 34001));
    }

    // A pause before the length is reached ends the stream as timed out, keeping the 20000 bytes
    // already taken.
    void pauseInTheMiddleEndsTheStream()
    {
        FakeByteSource source;
        const QByteArray whole = StreamFixtures::stream(0, "IMAGING", 25);
        source.queue(whole.left(20000));
        source.pause();
        source.queue(whole.mid(20000));
        const ReceivedStream s = receiveStream(source, {});
        QCOMPARE(s.receivedCount, 20000);
        QVERIFY(s.timedOut);
    }

    // With 100-byte chunks, the hook closes the source on the fifth read. Only four reads, 400
    // bytes, arrive, and the stream ends as timed out.
    void closedPortEndsTheStream()
    {
        FakeByteSource source;
        source.queueInChunks(QByteArray(32800, 'a'), 100);
        source.onRead = [&](int read) {
            if (read == 5)
                source.open = false;
        };
        const ReceivedStream s = receiveStream(source, {});
        QCOMPARE(s.receivedCount, 400);
        QVERIFY(s.timedOut);
    }

    // assign copies a capture into the 34001-byte buffer and sets timedOut below 32794 bytes. A
    // capture larger than the buffer is refused.
    void assignTakesACapture()
    {
        ReceivedStream s;
        QVERIFY(s.assign(QByteArray(32794, 'a')));
        QVERIFY(!s.timedOut);
        QCOMPARE(s.streamBuffer.size(), qsizetype(34001));
        QVERIFY(s.assign(QByteArray(32793, 'a')));
        QVERIFY(s.timedOut);
        QVERIFY(s.assign(QByteArray(34001, 'a')));
        QVERIFY(!s.assign(QByteArray(34002, 'a')));
    }
};

QUORVANE_TEST_MAIN_CORE(tst_StreamFraming)
#include "tst_streamframing.moc"
