#include "downloadpoller.h"
#include "fakeclock.h"
#include "fakedownloadhost.h"
#include "frmdownload.h"
#include "qserialbytesource.h"
#include "recordingdialogs.h"
#include "streamfixtures.h"
#include "testenv.h"

#include <QProcess>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {
const QString kSurvey = QStringLiteral("Imaging 25Dec26 14-03-59.txt");

// A pseudo-terminal whose slave side stands for a serial device.
struct Pty
{
    int master = -1;
    int slave = -1;
    QString device;

    Pty()
    {
        char name[128] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        device = QString::fromLocal8Bit(name);
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
};

// Carries what the sender writes on one pseudo-terminal over to the one the program reads,
// as a null-modem cable would.
class Cable
{
public:
    Cable(int from, int to) : m_thread([this, from, to] { run(from, to); }) {}
    ~Cable()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    void run(int from, int to)
    {
        // Never block on a program that has stopped reading, or the cable could not be pulled.
        ::fcntl(to, F_SETFL, ::fcntl(to, F_GETFL) | O_NONBLOCK);
        char buf[4096];
        while (!m_stop) {
            pollfd in{from, POLLIN, 0};
            if (::poll(&in, 1, 20) <= 0 || !(in.revents & POLLIN))
                continue;
            const ssize_t n = ::read(from, buf, sizeof buf);
            for (ssize_t done = 0; n > 0 && done < n && !m_stop;) {
                const ssize_t w = ::write(to, buf + done, size_t(n - done));
                if (w > 0) {
                    done += w;
                } else {
                    pollfd out{to, POLLOUT, 0};
                    ::poll(&out, 1, 20);
                }
            }
        }
    }

    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Passes reads through to a port and runs an action once, as the first read begins.
class OnFirstRead final : public ByteSource
{
public:
    OnFirstRead(ByteSource &port, std::function<void()> onFirstRead)
        : m_port(port), m_onFirstRead(std::move(onFirstRead))
    {
    }
    bool LookForData() override { return m_port.LookForData(); }
    bool ReadBytes(QByteArray &rxbuf, qint32 &numbytesread) override
    {
        if (m_onFirstRead)
            std::exchange(m_onFirstRead, nullptr)();
        return m_port.ReadBytes(rxbuf, numbytesread);
    }

private:
    ByteSource &m_port;
    std::function<void()> m_onFirstRead;
};
} // namespace

class tst_DownloadPty : public QObject
{
    Q_OBJECT

    RecordingDialogs m_dialogs;
    FakeClock m_clock;
    std::unique_ptr<Pty> m_program;
    std::unique_ptr<Pty> m_instrument;
    std::unique_ptr<Cable> m_cable;
    QList<QProcess *> m_senders;

    void send(const QByteArray &bytes, const QString &name = QStringLiteral("stream.bin"))
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        auto *p = new QProcess(this);
        p->start(builtPath(QUORVANE_CLI),
                 {"send", name, "--device", m_instrument->device, "--baud", "115200"});
        QVERIFY(p->waitForStarted());
        m_senders << p;
    }

    // Runs the poll tick every 100 ms, as the main window's timer does, until done() or 20 s.
    void tickUntil(DownloadPoller &poller, const std::function<bool()> &done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 20000) {
            QTest::qWait(100);
            poller.tmrScanForData_Timer();
        }
    }

private slots:
    void initTestCase()
    {
        Global::setDialogs(&m_dialogs);
        Global::setClock(&m_clock);
    }

    void init()
    {
        m_dialogs.clear();
        m_program = std::make_unique<Pty>();
        m_instrument = std::make_unique<Pty>();
        QVERIFY(!m_program->device.isEmpty() && !m_instrument->device.isEmpty());
        m_cable = std::make_unique<Cable>(m_instrument->master, m_program->master);
        SessionState &s = Global::state();
        s.downloadFormat = 2;
        s.activeSlot = 1;
        s.slotFilePath[1] = QStringLiteral("before.txt");
        s.slotFileName[1] = QStringLiteral("before.txt");
        for (const QString &name : QDir::current().entryList(QDir::Files))
            QFile::remove(name);
    }

    void cleanup()
    {
        for (QProcess *p : m_senders) {
            p->waitForFinished(10000);
            delete p;
        }
        m_senders.clear();
        m_cable.reset();
        m_program.reset();
        m_instrument.reset();
        QCOMPARE(m_dialogs.unexpected, 0);
    }

    // The whole stream waits in the port before the first tick, so no read depends on how fast
    // the sender runs; the drag's moves are queued as the reception starts, so each one must be
    // served by the reception itself, before the survey is saved.
    void surveyArrivesWhileTheUserDragsASlider()
    {
        QSerialByteSource serial;
        QVERIFY(serial.open(m_program->device, 115200));
        FakeDownloadHost host;
        QSlider slider(Qt::Horizontal, &host.main);
        slider.setRange(0, 1000);
        int redraws = 0;
        int redrawsBeforeSaved = 0;
        QObject::connect(&slider, &QSlider::valueChanged, [&] {
            ++redraws;
            if (Global::state().slotFilePath[1] != kSurvey)
                ++redrawsBeforeSaved;
            QElapsedTimer busy; // a map redraw's worth of work
            busy.start();
            while (busy.elapsed() < 3) {
            }
        });
        host.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.main));

        const QByteArray stream = StreamFixtures::stream(2, "IMAGING", 23);
        send(stream);
        QTRY_COMPARE_WITH_TIMEOUT(serial.queued(), qint64(stream.size()), 20000);

        constexpr int kMoves = 100;
        OnFirstRead port(serial, [&] {
            for (int i = 0; i < kMoves; ++i)
                QMetaObject::invokeMethod(
                    &slider, [&] { slider.setValue((slider.value() + 7) % 1000); }, Qt::QueuedConnection);
        });
        DownloadPoller poller(host, port);
        tickUntil(poller, [&] { return Global::state().slotFilePath[1] == kSurvey; });

        QVERIFY(m_dialogs.messages.isEmpty());
        QCOMPARE(Global::state().slotFilePath[1], kSurvey);
        QCOMPARE(host.label6, "Loaded disk file = " + kSurvey);
        QCOMPARE(host.reportItems(),
                 QStringList({"Sync", "corrections", "Col Row", "", "None", "", "Bytes", "input 32800"}));
        QVERIFY(QFile::exists("ImagingOrigData25Dec26 14-03-59.txt"));
        QCOMPARE(redraws, kMoves);
        QCOMPARE(redrawsBeforeSaved, kMoves); // the slider kept moving during the reception
        QFile survey(kSurvey);
        QVERIFY(survey.open(QIODevice::ReadOnly));
        QVERIFY(survey.readLine().startsWith("     3,   134,   265,"));
    }

    void pauseInTheStreamIsRefused()
    {
        QSerialByteSource port;
        QVERIFY(port.open(m_program->device, 115200));
        FakeDownloadHost host;
        DownloadPoller poller(host, port);
        const QByteArray whole = StreamFixtures::stream(0, "IMAGING", 25);
        m_dialogs.answer(UserDialogs::Ok);
        m_dialogs.answer(UserDialogs::Ok); // the second half arrives as a download of its own
        send(whole.left(12000), "first.bin");
        // The rest follows 400 ms after the first part has gone, while the download runs.
        QObject::connect(m_senders.last(), &QProcess::finished, this, [&] {
            QTimer::singleShot(400, this, [&] { send(whole.mid(12000), "second.bin"); });
        });
        tickUntil(poller, [&] { return m_dialogs.messages.size() == 2; });

        QCOMPARE(m_dialogs.messages.size(), 2);
        QCOMPARE(m_dialogs.messages.first().text, kNotCleanlyReceived);
        QCOMPARE(Global::state().slotFilePath[1], QString("before.txt"));
        QCOMPARE(QDir::current().entryList({"Imaging*"}, QDir::Files), QStringList());
    }

    void disablingThePortEndsTheReception()
    {
        auto serial = std::make_unique<QSerialByteSource>();
        QVERIFY(serial->open(m_program->device, 115200));
        FakeDownloadHost host;
        // Disable Port, in the middle of the stream: queued as the reception starts, it is served
        // by the reception's own event processing after its first read.
        OnFirstRead port(*serial, [&] {
            QMetaObject::invokeMethod(
                &host.main,
                [&] {
                    serial->close();
                    host.stopScanTimer();
                    host.enabled = false;
                    host.status = QStringLiteral("Serial Port Disabled");
                },
                Qt::QueuedConnection);
        });
        DownloadPoller poller(host, port);
        m_dialogs.answer(UserDialogs::Ok);
        send(StreamFixtures::stream(0, "IMAGING", 25));
        tickUntil(poller, [&] { return !m_dialogs.messages.isEmpty() || !host.enabled; });
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialogs.messages.isEmpty(), 5000);
        QCOMPARE(Global::state().slotFilePath[1], QString("before.txt"));
        QVERIFY(!host.timerRunning);
        QCOMPARE(host.status, QString("Serial Port Disabled"));
    }
};

QUORVANE_TEST_MAIN(tst_DownloadPty)
#include "tst_downloadpty.moc"
