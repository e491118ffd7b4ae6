/*
 * Exercises SerialPort against pseudo-terminals mapped to numbered ports, along with the Global
 * helpers that wait on the program clock and open or close the program's port. Before every slot,
 * init clears all port mappings, the clock, the shared baud rate and the shared port pointer, so
 * no slot inherits a mapping or a port from another. Most slots pair a PtyPort, which plays the
 * device side and sends bytes, with a SerialPort opened by number through InitPort. What the
 * device sends is then observed through LookForData and ReadBytes. IsPortValid is treated as a
 * probe that must leave both the object and the device as it found them.
 */
#include "fakeclock.h"
#include "global.h"
#include "ptyport.h"
#include "serialglobal.h"
#include "serialport.h"
#include "sessionstate.h"
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <termios.h>

#include <chrono>
#include <thread>

namespace {
// Reads everything queued, for checking what a port delivers.
QByteArray readOnce(SerialPort &port, int capacity)
{
    // A failed read is turned into the literal <false>, so one QCOMPARE can tell a failure apart
    // from a read that succeeded; readBytesLeavesWhatDoesNotFitForTheNextRead relies on this for
    // its last read.
    QByteArray buf(capacity, '\0');
    qint32 n = -1;
    if (!port.ReadBytes(buf, n))
        return QByteArray("<false>");
    return buf.left(n);
}

// The attributes are read through the pty's master descriptor, and the tests rely on this showing
// the line settings SerialPort applied on its side. tio is zeroed first, so a failed tcgetattr
// yields zero flags rather than leftover stack contents.
termios slaveSettings(const PtyPort &pty)
{
    termios tio{};
    ::tcgetattr(pty.master(), &tio);
    return tio;
}
} // namespace

class tst_SerialPort : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs init before each slot. Clearing every mapping means a port number only opens if
    // the slot itself maps it, which failedInitPortClosesTheOpenPortAndKeepsItsNumber uses for
    // port 5. The baud rate is reset to 115200 because initPortAppliesTheLineSettings changes it.
    void init()
    {
        mapAllPortsAbsent();
        Global::setClock(nullptr);
        Global::state().baudRate = 115200;
        Global::state().theSerialPort = nullptr;
    }

    // COM1 to COM4 go to the USB adapters ttyUSB0 to ttyUSB3, and COM5 to COM8 go to the built-in
    // ttyS0 to ttyS3. For example, COM8 gives 8 - 5 = 3, which is ttyS3. Numbers outside 1 to 8
    // have no default and give an empty name.
    void devicesDefaultToUsbAdaptersThenBuiltInPorts_data()
    {
        QTest::addColumn<int>("portNum");
        QTest::addColumn<QString>("device");
        QTest::newRow("COM1") << 1 << "/dev/ttyUSB0";
        QTest::newRow("COM4") << 4 << "/dev/ttyUSB3";
        QTest::newRow("COM5") << 5 << "/dev/ttyS0";
        QTest::newRow("COM8") << 8 << "/dev/ttyS3";
        QTest::newRow("COM9") << 9 << "";
        QTest::newRow("COM0") << 0 << "";
    }
    void devicesDefaultToUsbAdaptersThenBuiltInPorts()
    {
        QFETCH(int, portNum);
        QFETCH(QString, device);
        QCOMPARE(SerialPort::defaultDeviceName(portNum), device);
    }

    // A stored mapping takes precedence over the default name, and the tool tip shows the mapped
    // path instead of a port label.
    void storedDeviceOverridesDefault()
    {
        mapPort(2, QStringLiteral("/dev/ttyACM7"));
        QCOMPARE(SerialPort::deviceName(2), QStringLiteral("/dev/ttyACM7"));
        QCOMPARE(SerialPort::deviceToolTip(2), QStringLiteral("/dev/ttyACM7"));
    }

    // Builds objects on disk that are not terminals: a regular file with known contents, a
    // directory and a FIFO. Any old FIFO is removed first because mkfifo fails on an existing
    // path. Each of these, plus a missing path, /dev/null and an empty name, must be refused.
    void deviceThatIsNoSerialPortCannotBeOpened_data()
    {
        QTest::addColumn<QString>("device");
        const QDir work(TestEnvironment::instance()->workDir());
        QFile plain(work.filePath(QStringLiteral("plain.txt")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("keep me");
        plain.close();
        QVERIFY(work.mkpath(QStringLiteral("folder")));
        const QString fifo = work.filePath(QStringLiteral("fifo"));
        QFile::remove(fifo);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        QTest::newRow("absent") << work.filePath(QStringLiteral("no-such-device"));
        QTest::newRow("plain file") << plain.fileName();
        QTest::newRow("folder") << work.filePath(QStringLiteral("folder"));
        QTest::newRow("fifo") << fifo;
        QTest::newRow("null device") << QStringLiteral("/dev/null");
        QTest::newRow("empty name") << QString();
    }
    void deviceThatIsNoSerialPortCannotBeOpened()
    {
        QFETCH(QString, device);
        // Every refusal must leave the object fully closed. That means no data, a read that fails
        // with n set to 0, port number 0, and a probe reporting the port unavailable.
        mapPort(5, device);
        SerialPort port;
        QVERIFY(!port.InitPort(5));
        QVERIFY(!port.isOpen());
        QVERIFY(!port.LookForData());
        qint32 n = -1;
        QByteArray buf(8, '\0');
        QVERIFY(!port.ReadBytes(buf, n));
        QCOMPARE(n, 0);
        QCOMPARE(port.Port(), quint8(0));
        QCOMPARE(port.IsPortValid(5), SerialPort::PortUnavailable);

        // The probe never wrote its command into a file.
        QFile plain(QDir(TestEnvironment::instance()->workDir()).filePath(QStringLiteral("plain.txt")));
        QVERIFY(plain.open(QIODevice::ReadOnly));
        QCOMPARE(plain.readAll(), QByteArray("keep me"));
    }

    // A failed InitPort on another number first releases the port that is already open, yet Port()
    // keeps reporting the old number.
    void failedInitPortClosesTheOpenPortAndKeepsItsNumber()
    {
        PtyPort pty;
        QVERIFY(pty.isValid());
        pty.mapTo(3);
        SerialPort port;
        QVERIFY(port.InitPort(3));
        QVERIFY(port.isOpen());
        QCOMPARE(port.Port(), quint8(3));

        // Bytes queued before the failed reopen must not become visible, since the port is closed
        // afterwards. Port 5 has no mapping after init, so the second open fails.
        QVERIFY(pty.send("late"));
        QVERIFY(!port.InitPort(5));
        QVERIFY(!port.isOpen());
        QCOMPARE(port.Port(), quint8(3));
        QVERIFY(!port.LookForData());
        // Port 3 was really let go.
        QCOMPARE(port.IsPortValid(3), SerialPort::PortAvailable);
    }

    // Each baud rate taken from the shared state must reach the line as the matching termios speed
    // constant, for output and input alike.
    void initPortAppliesTheLineSettings_data()
    {
        QTest::addColumn<qint32>("baudRate");
        QTest::addColumn<unsigned>("speed");
        QTest::newRow("115200") << 115200 << unsigned(B115200);
        QTest::newRow("9600") << 9600 << unsigned(B9600);
    }
    void initPortAppliesTheLineSettings()
    {
        QFETCH(qint32, baudRate);
        QFETCH(unsigned, speed);
        PtyPort pty;
        pty.mapTo(1);
        Global::state().baudRate = baudRate;
        SerialPort port;
        QVERIFY(port.InitPort(1));

        const termios tio = slaveSettings(pty);
        QCOMPARE(unsigned(::cfgetospeed(&tio)), speed);
        QCOMPARE(unsigned(::cfgetispeed(&tio)), speed);
        // These checks require a raw 8N1 line. That means eight data bits, no parity, one stop
        // bit, no hardware or software flow control, no input parity check or bit stripping, and
        // neither canonical mode nor echo.
        QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
        QCOMPARE(tio.c_iflag & (IXON | IXOFF | INPCK | ISTRIP), tcflag_t(0));
        // Binary: no translation of received bytes.
        QCOMPARE(tio.c_iflag & (ICRNL | INLCR | IGNCR), tcflag_t(0));
        QCOMPARE(tio.c_lflag & (ICANON | ECHO), tcflag_t(0));
    }

    // Stale bytes are covered in two places: still in the driver, and after LookForData has
    // already reported them to the object.
    void reopenDiscardsWhatWasQueued_data()
    {
        QTest::addColumn<bool>("takenIn");
        QTest::newRow("still with the driver") << false;
        QTest::newRow("already taken in") << true;
    }
    void reopenDiscardsWhatWasQueued()
    {
        QFETCH(bool, takenIn);
        PtyPort pty;
        pty.mapTo(1);
        SerialPort port;
        QVERIFY(port.InitPort(1));
        QVERIFY(pty.send("stale"));
        // In the driver case, the short sleep lets the bytes cross the pty without the port
        // looking at them.
        if (takenIn)
            QTRY_VERIFY(port.LookForData());
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(30));

        // Reopening the same number must drop both kinds of stale data, so that only bytes sent
        // after the reopen are read.
        QVERIFY(port.InitPort(1));
        QVERIFY(port.isOpen());
        QVERIFY(!port.LookForData());
        QVERIFY(pty.send("fresh"));
        QCOMPARE(readOnce(port, 64), QByteArray("fresh"));
    }

    // ClosePort must accept an object that was never opened and repeated calls. It keeps the port
    // number and still releases the device, so a probe finds the port available.
    void closePortTwiceClosesOnce()
    {
        PtyPort pty;
        pty.mapTo(1);
        SerialPort port;
        port.ClosePort(); // never opened
        QVERIFY(port.InitPort(1));
        port.ClosePort();
        QVERIFY(!port.isOpen());
        port.ClosePort();
        QVERIFY(!port.isOpen());
        QCOMPARE(port.Port(), quint8(1));
        QVERIFY(!port.LookForData());
        QCOMPARE(port.IsPortValid(1), SerialPort::PortAvailable);
    }

    // The inner scope ends the SerialPort's life. A fresh object's probe then finds the port free,
    // which only holds if destruction closed it.
    void destroyingTheObjectClosesThePort()
    {
        PtyPort pty;
        pty.mapTo(1);
        {
            SerialPort port;
            QVERIFY(port.InitPort(1));
        }
        QCOMPARE(SerialPort().IsPortValid(1), SerialPort::PortAvailable);
    }

    // A reply counts as a modem answer when the exact bytes OK appear anywhere in it, with case
    // mattering. Silence, lower-case ok and ERROR only show that the port could be opened.
    void probeAnswers_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint16>("expected");
        QTest::newRow("silent") << QByteArray() << SerialPort::PortAvailable;
        QTest::newRow("modem OK") << QByteArray("\r\nOK\r\n") << SerialPort::PortModemAnswered;
        QTest::newRow("OK inside other text") << QByteArray("xxOKyy") << SerialPort::PortModemAnswered;
        QTest::newRow("lower-case ok") << QByteArray("ok\r\n") << SerialPort::PortAvailable;
        QTest::newRow("ERROR") << QByteArray("ERROR\r\n") << SerialPort::PortAvailable;
    }
    void probeAnswers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(qint16, expected);
        PtyPort pty;
        pty.mapTo(2);
        ModemAnswerer modem(pty.master(), reply);
        SlowClock slow(10);
        Global::setClock(&slow);
        SerialPort port;
        QCOMPARE(port.IsPortValid(2), expected);
        Global::setClock(nullptr);
        // One "AT"+CR, at the probe's own speed, and the object itself untouched.
        QTRY_COMPARE(modem.commandsSeen(), 1);
        // The command goes out at 19200 baud even though init set the shared rate to 115200.
        QCOMPARE(modem.speedAtCommand(), unsigned(B19200));
        QVERIFY(!port.isOpen());
        QCOMPARE(port.Port(), quint8(0));
        // The probe let the port go.
        QVERIFY(port.InitPort(2));
    }

    // A port held open by a SerialPort probes as unavailable, both from its holder and from a
    // second object. No probe command reaches the device, and the holder stays open.
    void probeOfAPortHeldByThisObjectFails()
    {
        PtyPort pty;
        pty.mapTo(2);
        SerialPort held;
        QVERIFY(held.InitPort(2));
        QCOMPARE(held.IsPortValid(2), SerialPort::PortUnavailable);
        QCOMPARE(SerialPort().IsPortValid(2), SerialPort::PortUnavailable);
        QVERIFY(held.isOpen());
        QCOMPARE(pty.receive(30), QByteArray()); // nothing was sent to it
    }

    // A helper process opens the pty path and prints held once it has it. Waiting for that line
    // ensures the checks run only while the port is taken. After the helper's input is closed and
    // it exits, the same object can probe and open the port.
    void portHeldByAnotherProgramCannotBeUsed()
    {
        PtyPort pty;
        pty.mapTo(4);
        QProcess holder;
        holder.start(builtPath(SERIALHOLDER_PATH), {pty.path()});
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

        SerialPort port;
        QCOMPARE(port.IsPortValid(4), SerialPort::PortUnavailable);
        QVERIFY(!port.InitPort(4));

        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(port.IsPortValid(4), SerialPort::PortAvailable);
        QVERIFY(port.InitPort(4));
    }

    // LookForData is false on a closed port and on an open idle one. It becomes true once bytes
    // arrive and is false again after a read has drained them.
    void lookForDataSeesQueuedBytes()
    {
        PtyPort pty;
        pty.mapTo(1);
        SerialPort port;
        QVERIFY(!port.LookForData());
        QVERIFY(port.InitPort(1));
        QVERIFY(!port.LookForData());
        QVERIFY(pty.send("x"));
        QTRY_VERIFY(port.LookForData());
        QCOMPARE(readOnce(port, 8), QByteArray("x"));
        QVERIFY(!port.LookForData());
    }

    // With nothing arriving, ReadBytes fails only after a gap of silence, checked as at least 95
    // ms. It reports zero bytes and leaves the buffer's size unchanged.
    void readBytesGivesUpAfterAboutAGapOfSilence()
    {
        PtyPort pty;
        pty.mapTo(1);
        SerialPort port;
        QVERIFY(port.InitPort(1));
        QByteArray buf(16, '\0');
        qint32 n = -1;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!port.ReadBytes(buf, n));
        QVERIFY2(timer.elapsed() >= 95, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(n, 0);
        QCOMPARE(buf.size(), 16);
    }

    // A closed port fails without waiting out that gap; 50 ms is well below the 95 ms checked
    // above.
    void readBytesOnAClosedPortFailsAtOnce()
    {
        SerialPort port;
        QByteArray buf(16, '\0');
        qint32 n = -1;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!port.ReadBytes(buf, n));
        QVERIFY(timer.elapsed() < 50);
    }

    // No QTRY is needed before the read because ReadBytes waits for data. Five queued bytes come
    // back with n = 5, and the 64-byte buffer keeps its size.
    void readBytesTakesWhatIsQueued()
    {
        PtyPort pty;
        pty.mapTo(1);
        SerialPort port;
        QVERIFY(port.InitPort(1));
        QVERIFY(pty.send("12345"));
        QByteArray buf(64, '\0');
        qint32 n = -1;
        QVERIFY(port.ReadBytes(buf, n));
        QCOMPARE(n, 5);
        QCOMPARE(buf.left(5), QByteArray("12345"));
        QCOMPARE(buf.size(), 64);
    }

    void readBytesWaitsForTheFirstByte()
    {
        PtyPort pty;
        pty.mapTo(1);
        SerialPort port;
        QVERIFY(port.InitPort(1));
        // The device thread sends 30 ms after the read starts, which is inside the silence gap.
        // ReadBytes must therefore wait for the first byte rather than fail.
        std::thread device([&pty] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            pty.send("late");
        });
        const QByteArray got = readOnce(port, 64);
        device.join();
        QCOMPARE(got, QByteArray("late"));
    }

    void readBytesLeavesWhatDoesNotFitForTheNextRead()
    {
        PtyPort pty;
        pty.mapTo(1);
        SerialPort port;
        QVERIFY(port.InitPort(1));
        QVERIFY(pty.send("0123456789"));
        QTRY_VERIFY(port.LookForData());
        // The extra pause lets all ten bytes cross before the first read. The 4-byte reads then
        // split them as 4, 4 and 2, and the fourth read fails on silence.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        QCOMPARE(readOnce(port, 4), QByteArray("0123"));
        QVERIFY(port.LookForData());
        QCOMPARE(readOnce(port, 4), QByteArray("4567"));
        QCOMPARE(readOnce(port, 4), QByteArray("89"));
        QCOMPARE(readOnce(port, 4), QByteArray("<false>"));
    }

    void readBytesKeepsAllOfALongStream()
    {
        // A survey's worth arriving faster than it is read: nothing is lost or reordered.
        PtyPort pty;
        pty.mapTo(1);
        SerialPort port;
        QVERIFY(port.InitPort(1));
        // i * 7 alone would repeat every 256 bytes, since 7 * 256 is a multiple of 256. Adding i /
        // 256 shifts each 256-byte block, so i = 256 gives 1792 + 1 = 1793, which wraps to 1, not
        // 0. A lost or swapped block therefore changes the comparison.
        QByteArray stream(32800, '\0');
        for (int i = 0; i < stream.size(); ++i)
            stream[i] = char(i * 7 + i / 256);
        std::thread device([&pty, &stream] { pty.send(stream); });
        QByteArray got;
        QByteArray buf(1000, '\0');
        qint32 n = 0;
        // The loop ends on the first read that fails on the silence gap. got is compared whole, so
        // any dropped or reordered bytes fail the test.
        while (port.ReadBytes(buf, n))
            got.append(buf.constData(), n);
        device.join();
        QCOMPARE(got.size(), stream.size());
        QVERIFY(got == stream);
    }

    // WaitMilliseconds must measure time on the program clock and keep serving events while it
    // waits. Each timer tick advances the fake clock by 4 ms, so the wait sees 4, 8 and then 12.
    // It returns after the third tick, the first at or past 10.
    void waitMillisecondsServesEventsOnTheProgramClock()
    {
        FakeClock clock;
        Global::setClock(&clock);
        int served = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            ++served;
            clock.advance(4);
        });
        ticker.start(0);
        Global::WaitMilliseconds(10);
        ticker.stop();
        Global::setClock(nullptr);
        QCOMPARE(served, 3);
        QCOMPARE(clock.tickMs(), qint64(12));
    }

    // OpenSerialPort fails when no port object is set, and CloseSerialPort is then harmless. With
    // an object set, it opens the stored port number and can reopen it. An unmapped number fails
    // while Port() keeps the last number opened.
    void openAndCloseTheProgramPort()
    {
        PtyPort pty;
        pty.mapTo(6);
        QVERIFY(!Global::OpenSerialPort()); // no port object yet
        Global::CloseSerialPort();

        SerialPort port;
        Global::state().theSerialPort = &port;
        Global::state().portNumber = 6;
        QVERIFY(Global::OpenSerialPort());
        QVERIFY(port.isOpen());
        QCOMPARE(port.Port(), quint8(6));
        QVERIFY(Global::OpenSerialPort()); // closes first, so opening again works
        Global::CloseSerialPort();
        QVERIFY(!port.isOpen());
        Global::state().portNumber = 7;
        QVERIFY(!Global::OpenSerialPort());
        QCOMPARE(port.Port(), quint8(6));
        // Clearing the pointer stops the shared state from referring to the stack object after
        // this slot returns.
        Global::state().theSerialPort = nullptr;
    }
};

QUORVANE_TEST_MAIN_CORE(tst_SerialPort)
#include "tst_serialport.moc"
