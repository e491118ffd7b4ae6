// The whole program as a user meets it: the real start-up, the real main window and the real
// serial port on a pseudo-terminal, one run from first start to shutdown. The functions run in
// order and share that run.

#include "downloadpoller.h"
#include "fakeclock.h"
#include "frmdownload.h"
#include "frmfullgrid.h"
#include "frmmain.h"
#include "global.h"
#include "panelstatusbar.h"
#include "ptyport.h"
#include "recordingdialogs.h"
#include "serialport.h"
#include "sessionstate.h"
#include "settingsfiles.h"
#include "shellfakes.h"
#include "startup.h"
#include "streamfixtures.h"
#include "testenv.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {
// Name of the survey file a download stamped at downloadTime() is written under; kLoaded is the
// main window's Label6 text once that file is the active survey.
const QString kSurvey = QStringLiteral("Imaging 25Dec26 14-03-59.txt");
const QString kLoaded = QStringLiteral("Loaded disk file = ") + kSurvey;

// Below 512, so that slot 0's unpacking leaves each reading as sent, and above 0 everywhere.
int reading(int column, int row)
{
    // For example reading(19, 19) = 1 + (57 + 95) % 500 = 153; the largest sum in the 128 by 128
    // block, 3 * 127 + 5 * 127 = 1016, wraps, so each value lies in 1..500.
    return 1 + (column * 3 + row * 5) % 500;
}

QDateTime downloadTime()
{
    // Set on the fake clock before each download, so that its stamp gives the names kSurvey and
    // the other downloaded files carry.
    return QDateTime(QDate(2026, 12, 25), QTime(14, 3, 59));
}
} // namespace

// The test functions run in declaration order on one Startup, one main window and one
// pseudo-terminal, so each begins from the state the one before left: the loaded survey, the
// scrolled map and the port's enabled state.
class tst_WiredProgram : public QObject
{
    Q_OBJECT

    RecordingDialogs m_dialogs;
    // Every wait inside start-up advances this clock by 250 ms instead of sleeping; the download
    // tests set it to fixed stamps so the file names are known.
    FakeClock m_clock;
    // Holds the start-up lock file and the copies of the settings store that stored() reads.
    QTemporaryDir m_lockDir;
    std::unique_ptr<PtyPort> m_pty;
    std::unique_ptr<Startup> m_startup;
    // The instrument's writer thread; send() joins any earlier one before starting another, so at
    // most one runs.
    std::thread m_sender;
    // True only once the thread wrote every byte of its stream.
    std::atomic<bool> m_sent{false};
    std::atomic<bool> m_stopSending{false};
    // Counted by the releaseSerialPort hook; the closing test expects exactly one release, of a
    // port already closed.
    int m_releases = 0;
    bool m_openAtRelease = true;

    // Null before start-up has run or when its main window is not a frmMain, so each test checks
    // it with QVERIFY first.
    frmMain *window() const { return m_startup ? dynamic_cast<frmMain *>(m_startup->mainWindow()) : nullptr; }

    // The instrument sends from a thread of its own, so that a stream larger than the
    // terminal's queue never blocks the program that has to read it. A program that stops
    // reading leaves the rest unsent when the test gives up.
    void send(const QByteArray &bytes)
    {
        // Stops and joins any earlier writer first; m_stopSending is cleared only after that join,
        // or the new thread would see the old stop request and quit at once.
        joinSender();
        m_sent = false;
        m_stopSending = false;
        // The lambda holds its own QByteArray, so the caller's temporary can go away while the
        // thread writes.
        m_sender = std::thread([this, bytes] {
            const int fd = m_pty->master();
            qsizetype done = 0;
            while (done < bytes.size() && !m_stopSending) {
                // The master is non-blocking; waiting at most 20 ms for room keeps the loop
                // checking m_stopSending while the program is not reading.
                pollfd out{fd, POLLOUT, 0};
                if (::poll(&out, 1, 20) <= 0)
                    continue;
                const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
                // EAGAIN and EINTR only mean try again; any other error ends the thread with
                // m_sent left false.
                if (n < 0 && errno != EAGAIN && errno != EINTR)
                    return;
                // A failed write returns -1, which must not move the offset back.
                done += qMax<ssize_t>(n, 0);
            }
            // A stop request or an error leaves done short, so m_sent tells whether the whole
            // stream went out.
            m_sent = done == bytes.size();
        });
    }

    void joinSender()
    {
        // Tells a writer still waiting on the terminal to give up, so the join cannot hang on a
        // program that stopped reading.
        m_stopSending = true;
        if (m_sender.joinable())
            m_sender.join();
    }

    // Read from a copy of the store's file, so that only what reached the disk counts.
    QVariant stored(const QString &key) const
    {
        // QFile::copy does not overwrite an existing file, so the previous copy is removed first.
        const QString copy = m_lockDir.filePath(QStringLiteral("stored.ini"));
        QFile::remove(copy);
        QFile::copy(QSettings(QStringLiteral("Quorvane"), QStringLiteral("Quorvane")).fileName(), copy);
        // Reading the copy in INI format sees only what the store had written to its file, not
        // what a live settings object still holds in memory.
        return QSettings(copy, QSettings::IniFormat).value(key);
    }

private slots:
    void initTestCase()
    {
        // Dialogs and the clock are replaced before anything is built, so no real box and no real
        // time reaches the run.
        Global::setDialogs(&m_dialogs);
        Global::setClock(&m_clock);
        // Made non-blocking just below, so the writer thread's write returns EAGAIN instead of
        // blocking when the terminal's queue is full.
        m_pty = std::make_unique<PtyPort>();
        QVERIFY(m_pty->isValid());
        ::fcntl(m_pty->master(), F_SETFL, ::fcntl(m_pty->master(), F_GETFL) | O_NONBLOCK);
        // A first start: nothing stored yet, whatever an earlier run left.
        clearStoredSettings();
        // With every port mapped absent, mapping the terminal to 1 leaves it the only port
        // start-up can find, as COM1.
        mapAllPortsAbsent();
        m_pty->mapTo(1);
    }

    // Each test fails if the recording dialogs counted any box they had no answer for.
    void cleanup() { QCOMPARE(m_dialogs.unexpected, 0); }

    void cleanupTestCase()
    {
        // Joined before the program goes, so no thread outlives the run; a std::thread still
        // joinable when destroyed would end the process.
        joinSender();
        m_startup.reset();
    }

    void firstStartInAnEmptyFolder()
    {
        // The working folder must start empty, because the first start is judged by the files it
        // creates there.
        QVERIFY(QDir().entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

        StartupHooks hooks;
        hooks.createMainWindow = [] { return std::make_unique<frmMain>(); };
        hooks.createSerialPort = [] { return new SerialPort; };
        // Records whether the port was still open when handed back, before deleting it, for the
        // closing test.
        hooks.releaseSerialPort = [this](SerialPort *port) {
            ++m_releases;
            m_openAtRelease = port->isOpen();
            delete port;
        };
        // Each start-up wait moves the fake clock 250 ms and lets queued events run, so waits end
        // without real time passing.
        hooks.waitStep = [this] {
            m_clock.advance(250);
            QCoreApplication::processEvents();
        };
        hooks.lockFilePath = m_lockDir.filePath(QStringLiteral("quorvane.lock"));
        m_startup = std::make_unique<Startup>(std::move(hooks));
        // A first start must reach Running with no message box and no modal window.
        QCOMPARE(m_startup->run(), Startup::Outcome::Running);
        QCOMPARE(m_dialogs.messages.size(), 0);
        QCOMPARE(m_dialogs.execWindows.size(), 0);

        QCOMPARE(fileBytes(SettingsFiles::SettingsFileName), firstStartSettingsBytes());
        QCOMPARE(fileBytes(SettingsFiles::HistoryFileName), QByteArray("/\r\n"));
        QCOMPARE(fileBytes(SettingsFiles::MarkerFileName),
                 QByteArray("Quorvane installed 12-25-2026 14:03:59\r\n"));

        frmMain *w = window();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(Global::state().activeSlot, 0);
        // COM1 is the terminal: the port opened and is polled.
        const SerialPort *port = Global::state().theSerialPort;
        QVERIFY(port && port->isOpen());
        QCOMPARE(int(port->Port()), 1);
        QCOMPARE(w->mnuPortReady->text(), QStringLiteral("Disable Port"));
        QCOMPARE(w->panelText(QStringLiteral("COM")), QStringLiteral("COM1"));
        // The poll may already have added its bar to the ready text.
        const QString status = w->panelText(QStringLiteral("Status"));
        QVERIFY2(status.startsWith(QStringLiteral("Serial Port Ready ")), qPrintable(status));
        // The scan timer running shows the port is polled for incoming data.
        QVERIFY(w->tmrScanForData->isActive());
        // No survey yet, so the map's soil maximum is still zero.
        QCOMPARE(w->lastMap().soilMax, 0.0);
    }

    void aStreamFromTheInstrumentBecomesTheActiveSurvey()
    {
        frmMain *w = window();
        QVERIFY(w);
        m_clock.setNow(downloadTime());

        // Tag, readings and a trailer up to the 32800 bytes that end the reception.
        const QByteArray stream = StreamFixtures::stream(0, "IMAGING", 25, reading);
        QCOMPARE(stream.size(), 32800);
        send(stream);
        // Allows up to 30 s of real time, because the stream really crosses the pseudo-terminal.
        QTRY_VERIFY_WITH_TIMEOUT(w->Label6->text() == kLoaded && !w->poller().isDownloading(), 30000);
        joinSender();
        // Joined only after the program finished, so m_sent shows the program took all 32800
        // bytes.
        QVERIFY(m_sent);

        QVERIFY(QFile::exists(kSurvey));
        QVERIFY(QFile::exists(QStringLiteral("ImagingOrigData25Dec26 14-03-59.txt")));
        // A clean stream writes no input-errors file.
        QVERIFY(!QFile::exists(QStringLiteral("ImagingInputErrors25Dec26 14-03-59.txt")));

        const SessionState &s = Global::state();
        QCOMPARE(s.activeSlot, 0);
        QCOMPARE(s.slotFilePath[0], kSurvey);
        QCOMPARE(s.slotFileName[0], kSurvey);
        int wrong = 0;
        QString first;
        for (int v = 0; v < SurveyGrid::Size; ++v)
            for (int h = 0; h < SurveyGrid::Size; ++h) {
                // Cells outside the 128 by 128 block the stream fills must stay zero; inside,
                // column h and row v give reading(h, v).
                const double expected = (v < 128 && h < 128) ? reading(h, v) : 0;
                // Only the first wrong cell is described, so a failure names one place instead of
                // thousands.
                if (s.surveyGrid.at(v, h) != expected && wrong++ == 0)
                    first = QStringLiteral("V%1 H%2: %3 for %4")
                                .arg(v)
                                .arg(h)
                                .arg(s.surveyGrid.at(v, h))
                                .arg(expected);
            }
        QVERIFY2(wrong == 0, qPrintable(first));

        // The map and the 3-D range show the new survey.
        QCOMPARE(w->lastMap().soilMin, 1.0);
        // The shown map is 20 by 20 cells at the origin, so its smallest reading is reading(0, 0)
        // = 1 and its largest reading(19, 19) = 1 + 57 + 95 = 153.
        QCOMPARE(w->lastMap().soilMax, 1.0 + 3 * 19 + 5 * 19);
        // With auto range still off, the 3-D range spans the whole 0..127 block.
        QCOMPARE(w->txtMinHz->text(), QStringLiteral("0"));
        QCOMPARE(w->txtMaxHz->text(), QStringLiteral("127"));
        QCOMPARE(w->txtMinVt->text(), QStringLiteral("0"));
        QCOMPARE(w->txtMaxVt->text(), QStringLiteral("127"));

        const QString root = QStringLiteral("/");
        // The settings file is rewritten with the new survey's path and name, while the other
        // slots keep kNoFileSelectedYet.
        QCOMPARE(fileBytes(SettingsFiles::SettingsFileName),
                 SettingsFiles::encodeLines(
                     {"&h0", root, root, kSurvey, kSurvey, kNoFileSelectedYet, kNoFileSelectedYet, " 0 "}));

        // The download built the zoom window for its reception report but did not show it.
        frmFullGrid *zoom = w->zoom().existing();
        QVERIFY(zoom);
        QVERIFY(!zoom->isVisible());
        QStringList report;
        for (int i = 0; i < zoom->List1->count(); ++i)
            report << zoom->List1->item(i)->text();
        QCOMPARE(report,
                 (QStringList{"Sync", "corrections", "Col Row", "", "None", "", "Bytes", "input 32800"}));

        // The tick that ran the download polls again.
        QVERIFY(w->tmrScanForData->isActive());
        QCOMPARE(m_dialogs.messages.size(), 0);
        QCOMPARE(m_dialogs.execWindows.size(), 0);
    }

    void aStreamEndingShortIsRefusedAndTheSurveyStays()
    {
        frmMain *w = window();
        QVERIFY(w);
        // Starts from the survey the previous test loaded.
        QCOMPARE(w->Label6->text(), kLoaded);
        // A later stamp: a file written in spite of the refusal would show up by its new name.
        m_clock.setNow(downloadTime().addSecs(61));
        const QStringList filesBefore = QDir().entryList(QDir::Files);
        const QByteArray settingsBefore = fileBytes(SettingsFiles::SettingsFileName);
        // A cell of the loaded survey, to show that the refused stream changes nothing: column 9,
        // row 7 holds reading(9, 7) = 1 + 27 + 35 = 63.
        const double before = Global::state().surveyGrid.at(7, 9);
        QCOMPARE(before, double(reading(9, 7)));

        // Prepares OK as the answer to the warning that the refusal raises.
        m_dialogs.answer(UserDialogs::Ok);
        // Tag and readings, then silence: 32775 bytes, short of the 32794 a gap allows.
        send(StreamFixtures::stream(0, "IMAGING", 0, reading));
        // Ends once the refusal's single message is shown and the poller has finished.
        QTRY_VERIFY_WITH_TIMEOUT(m_dialogs.messages.size() == 1 && !w->poller().isDownloading(), 30000);
        joinSender();

        const RecordingDialogs::Message box = m_dialogs.messages.first();
        QCOMPARE(box.title, QStringLiteral("Quorvane"));
        QCOMPARE(box.text,
                 QStringLiteral("File not cleanly received.\n\r\rClick OK to return to main window.\n\r"
                                "Then resend data."));
        QCOMPARE(box.icon, UserDialogs::Icon::Warning);
        QCOMPARE(box.buttons, int(UserDialogs::Ok));
        // The refusal beeps once along with its box.
        QCOMPARE(m_dialogs.beeps, 1);

        QCOMPARE(QDir().entryList(QDir::Files), filesBefore);
        QCOMPARE(fileBytes(SettingsFiles::SettingsFileName), settingsBefore);
        QCOMPARE(Global::state().slotFilePath[0], kSurvey);
        QCOMPARE(Global::state().surveyGrid.at(7, 9), before);
        QCOMPARE(w->Label6->text(), kLoaded);
        // The download window is hidden again after the refusal.
        QVERIFY(!w->poller().window()->isVisible());
        QVERIFY(w->tmrScanForData->isActive());
    }

    void autoRangeFollowsTheMapOnceItHasMoved()
    {
        frmMain *w = window();
        QVERIFY(w);
        // Turning auto range on fits the 3-D range to the 20 columns shown, 0..19, at once.
        w->chkAutoRange->setChecked(true);
        QCOMPARE(w->txtMaxHz->text(), QStringLiteral("19"));

        QString captionWhenFilled;
        // Records Label13 at the moment the range's first box changes, to prove the map's caption
        // was updated before the range followed.
        const auto seen = connect(w->txtMinHz, &QLineEdit::textChanged, this,
                                  [&] { captionWhenFilled = w->Label13->text(); });
        w->HScroll1->setValue(40);
        // Disconnected at once so that later changes cannot overwrite the recorded caption.
        disconnect(seen);
        QCOMPARE(w->txtMinHz->text(), QStringLiteral("40"));
        QCOMPARE(w->txtMaxHz->text(), QStringLiteral("59"));
        // 400 points: the 20 by 20 cells now shown.
        QCOMPARE(w->lblPoints->text(), QStringLiteral(" 400"));
        // The moved map's smallest reading is in its first row: reading(40, 0) = 1 + 120 = 121.
        QCOMPARE(w->lastMap().soilMin, double(reading(40, 0)));
        // The map has moved (and named its new place) before the range follows it.
        QCOMPARE(captionWhenFilled, w->Label13->text());
        QVERIFY(captionWhenFilled.contains(QStringLiteral("40 to 59")));
    }

    void disablingThePortMidStreamEndsTheReception()
    {
        frmMain *w = window();
        QVERIFY(w);
        // Clears the messages from the refusal test, so the count below starts at zero.
        m_dialogs.clear();
        // 122 s after the first download, a stamp no earlier download used, so any file written
        // would show in the listing.
        m_clock.setNow(downloadTime().addSecs(122));
        const QStringList filesBefore = QDir().entryList(QDir::Files);
        const double before = Global::state().surveyGrid.at(7, 9);

        // The user chooses Disable Port while the survey is coming in.
        bool disabled = false;
        // Once the progress bar passes 4000, the menu is triggered from a zero-delay timer, so the
        // disable runs from the event loop and not inside the progress signal.
        const auto midway = connect(w->poller().window()->ProgressBar1, &QProgressBar::valueChanged, this,
                                    [&](int value) {
                                        // disabled guards against a second trigger, which would
                                        // enable the port again.
                                        if (!disabled && value > 4000) {
                                            disabled = true;
                                            QTimer::singleShot(0, w, [w] { w->mnuPortReady->trigger(); });
                                        }
                                    });
        m_dialogs.answer(UserDialogs::Ok);
        send(StreamFixtures::stream(0, "IMAGING", 25, reading));
        QTRY_VERIFY_WITH_TIMEOUT(m_dialogs.messages.size() == 1 && !w->poller().isDownloading(), 30000);
        disconnect(midway);
        joinSender();

        QVERIFY(disabled);
        QVERIFY(m_dialogs.messages.first().text.startsWith(QStringLiteral("File not cleanly received.")));
        QCOMPARE(w->mnuPortReady->text(), QStringLiteral("Enable Port"));
        // A disabled port stops the scan timer.
        QVERIFY(!w->tmrScanForData->isActive());
        QCOMPARE(QDir().entryList(QDir::Files), filesBefore);
        QCOMPARE(Global::state().surveyGrid.at(7, 9), before);
        QCOMPARE(w->Label6->text(), kLoaded);

        // Enabling it again discards what was left in the line.
        w->mnuPortReady->trigger();
        QCOMPARE(w->mnuPortReady->text(), QStringLiteral("Disable Port"));
        // 300 ms of real time lets the poll run on whatever bytes stayed in the line; none of them
        // starts a download or raises another message.
        QTest::qWait(300);
        QVERIFY(!w->poller().isDownloading());
        QCOMPARE(m_dialogs.messages.size(), 1);
    }

    void closingTheWindowStoresTheStatesAndClosesThePort()
    {
        frmMain *w = window();
        QVERIFY(w);
        // Before the exit, nothing under Global/Port or Main/chkGrid has reached the file, while
        // the port's own entry already has.
        QVERIFY(!stored(QStringLiteral("Global/Port")).isValid());
        QVERIFY(stored(QStringLiteral("Ports/COM1")).isValid());
        QVERIFY(!stored(QStringLiteral("Main/chkGrid")).isValid());
        w->chkGrid->setChecked(true);
        // Option1[1] becomes the stored Main/Option1 value of 1.
        w->Option1[1]->setChecked(true);

        // Exit runs the whole shutdown before it returns, so the checks right after it need no
        // wait.
        w->mnuExit->trigger();
        QVERIFY(m_startup->hasShutDown());
        QVERIFY(!w->isVisible());

        // The release hook ran once, and the port it got was already closed.
        QCOMPARE(m_releases, 1);
        QVERIFY(!m_openAtRelease);
        QCOMPARE(Global::state().theSerialPort, nullptr);
        // The device is free for the next program.
        SerialPort again;
        // Opening port 1 again succeeds only if the program let the device go.
        QVERIFY(again.InitPort(1));
        again.ClosePort();

        // The range values come from the earlier tests: 40..59 from the scroll, 0..19 vertically,
        // and auto range left on.
        const QStringList expected{"Main/chkGrid=1",   "Main/chkData=0",   "Main/Option1=1",
                                   "Main/txtMinVt=0",  "Main/txtMaxVt=19", "Main/txtMinHz=40",
                                   "Main/txtMaxHz=59", "Main/AutoRange=1", "Global/Port=1"};
        QStringList got;
        for (const QString &entry : expected) {
            const QString key = entry.section(QLatin1Char('='), 0, 0);
            // Each value is read from a fresh copy of the file, so only what shutdown wrote
            // counts.
            got << key + QLatin1Char('=') + stored(key).toString();
        }
        QCOMPARE(got, expected);
    }
};

QUORVANE_TEST_MAIN(tst_WiredProgram)
#include "tst_wiredprogram.moc"
