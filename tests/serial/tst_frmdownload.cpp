/*
 * Tests the download window and its poller against a fake byte source and a fake host. Each test
 * queues bytes in FakeByteSource, calls tmrScanForData_Timer as the main window's timer would, and
 * then checks the host's recorded calls, the session state, the files in the working folder and
 * any dialogs shown. initTestCase routes dialogs and the clock to recorders for the whole run.
 * init fixes the clock at 14:03:59 on 25 Dec 2026, so file names are known in advance, empties the
 * folder and sets slot 1 to before.txt. onRead hooks stand in for user actions that are served
 * between two reads, and cleanup fails when the recorder counted a dialog that no queued answer
 * covered.
 */
#include "downloadpoller.h"
#include "fakebytesource.h"
#include "fakeclock.h"
#include "fakedownloadhost.h"
#include "frmdownload.h"
#include "recordingdialogs.h"
#include "streamfixtures.h"
#include "testenv.h"
#include "textfit.h"

#include <QAbstractSlider>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

namespace {
// These names follow from the clock value set in init; a download one second later gets a
// different stamp.
const QString kSurvey = QStringLiteral("Imaging 25Dec26 14-03-59.txt");
const QString kRaw = QStringLiteral("ImagingOrigData25Dec26 14-03-59.txt");

// Notes the text of a label each time it is painted.
class PaintRecorder final : public QObject
{
public:
    explicit PaintRecorder(QStringList &texts) : m_texts(texts) {}
    // Returning false lets the paint go ahead as normal; the cast assumes the filter is installed
    // only on QLabel objects.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_texts << static_cast<QLabel *>(watched)->text();
        return false;
    }

private:
    QStringList &m_texts;
};

QStringList filesHere()
{
    // Folders and system entries such as links are included, so a blocking folder left by a test
    // counts as an entry.
    return QDir::current().entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System,
                                     QDir::Name);
}
} // namespace

class tst_frmDownload : public QObject
{
    Q_OBJECT

    RecordingDialogs m_dialogs;
    FakeClock m_clock;

private slots:
    void initTestCase()
    {
        Global::setDialogs(&m_dialogs);
        Global::setClock(&m_clock);
    }

    void init()
    {
        m_dialogs.clear();
        m_clock.setNow(QDateTime(QDate(2026, 12, 25), QTime(14, 3, 59)));
        // Each entry is removed both as a file and as a folder, since the list mixes the two
        // kinds.
        for (const QString &name : filesHere()) {
            QFile::remove(name);
            QDir(name).removeRecursively();
        }
        SessionState &s = Global::state();
        // Index 0 is left empty so that month numbers 1 to 12 line up with their abbreviations.
        s.monthNames = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        s.downloadFormat = 2;
        s.portNumber = 1;
        s.activeSlot = 1;
        s.slotFilePath[1] = QStringLiteral("C:\\SURVEYS\\before.txt");
        s.slotFileName[1] = QStringLiteral("before.txt");
        s.currentError = AppError();
    }

    void cleanup() { QCOMPARE(m_dialogs.unexpected, 0); }

    void cleanStreamBecomesTheActiveSurvey()
    {
        FakeDownloadHost host;
        FakeByteSource port;
        // 3 + 7 + 32768 + 30 = 32808 bytes, delivered in 1000-byte reads; the same count appears
        // later as "input 32808".
        port.queueInChunks(StreamFixtures::stream(3, "IMAGING", 30), 1000);
        QList<int> flagsSeenByZoom;
        QObject::connect(host.zoom.Zoomer, &QAbstractSlider::valueChanged,
                         [&] { flagsSeenByZoom << Global::state().zoomResetInProgress; });
        // Runs while the survey is being loaded: by then the file must already be on disk, and the
        // wait cursor must be showing.
        host.onInputSamples = [&] {
            QVERIFY(QFile::exists(kSurvey)); // written before it is loaded
            QVERIFY(QGuiApplication::overrideCursor());
        };

        DownloadPoller poller(host, port);
        poller.tmrScanForData_Timer();

        // On success the survey is loaded, the defaults are saved and the map is refreshed, all
        // between one stop and one restart of the scan timer.
        QCOMPARE(host.calls, QStringList({"stopScanTimer", "repaintShape1", "InputSamples 1 " + kSurvey,
                                          "SaveDefaults", "RefreshIt_Click", "startScanTimer"}));
        const SessionState &s = Global::state();
        QCOMPARE(s.slotFilePath[1], kSurvey);
        QCOMPARE(s.slotFileName[1], kSurvey);
        QCOMPARE(s.loadingFromDownload, 0);
        QCOMPARE(host.label6, "Loaded disk file = " + kSurvey);
        QCOMPARE(filesHere(), QStringList({kSurvey, kRaw}));
        QVERIFY(m_dialogs.messages.isEmpty());
        QVERIFY(!QGuiApplication::overrideCursor());

        QCOMPARE(host.reportItems(),
                 QStringList({"Sync", "corrections", "Col Row", "", "None", "", "Bytes", "input 32808"}));
        QVERIFY(!host.zoom.Sync->isHidden());
        QVERIFY(host.zoom.List1->isHidden());
        // The zoom slider changed once, and it did so while zoomResetInProgress was 1; the flag is
        // back to 0 afterwards.
        QCOMPARE(flagsSeenByZoom, QList<int>({1}));
        QCOMPARE(s.zoomResetInProgress, 0);
        QCOMPARE(host.zoom.Slider1->value(), 1);
        for (QAbstractSlider *centre : {host.zoom.Slider2, host.zoom.Slider3}) {
            QCOMPARE(centre->minimum(), 0);
            QCOMPARE(centre->maximum(), 127);
            QCOMPARE(centre->value(), 0);
        }
        QCOMPARE(host.zoom.Slider4->value(), 0);
        QCOMPARE(host.zoom.Zoomer->value(), 5);

        frmDownload *window = poller.window();
        QVERIFY(window);
        QVERIFY(!window->isVisible());
        QCOMPARE(window->windowTitle(), QString("Download..."));
        QCOMPARE(window->RecordingText->text(), "Outputting final data to disk as " + kSurvey + " ");
        // A single '|' follows the status, the tick bar after this one tick.
        QCOMPARE(host.status, QString("Serial Port Ready |"));
        QVERIFY(host.timerRunning);
    }

    void textsFitTheirControls()
    {
        FakeDownloadHost host;
        FakeByteSource port;
        frmDownload window(host, port);
        // These are the longest texts the label shows, so each must fit inside its control.
        const QStringList misfits = textsThatDoNotFit(
            window,
            {{window.RecordingText, QStringLiteral("Expect for Quorvane data via serial port  8")},
             {window.RecordingText, QStringLiteral("Download finished - outputting raw data to disk as "
                                                   "ImagingOrigData25Dec26 14-03-59.txt ")},
             {window.RecordingText,
              QStringLiteral("Inputting data for output to disk as Imaging 25Dec26 14-03-59.txt ")}});
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
    }

    void refusedStreamChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("pauseInside");

        // 7 + 32768 = 32775 bytes with no trailer is refused, while the 32794-byte stream in
        // streamOf32794BytesIsAccepted is accepted. A tag at byte 15, format 1, or a pause after
        // 16000 bytes are each refused as well.
        QTest::newRow("tag and data only, 32775 bytes")
            << StreamFixtures::stream(0, "IMAGING", 0) << 2 << false;
        QTest::newRow("tag at byte 15") << StreamFixtures::stream(15, "IMAGING", 20) << 2 << false;
        QTest::newRow("IMAGING with format 1") << StreamFixtures::stream(0, "IMAGING", 30) << 1 << false;
        QTest::newRow("pause inside the stream") << StreamFixtures::stream(0, "IMAGING", 30) << 2 << true;
    }

    void refusedStreamChangesNothing()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, format);
        QFETCH(bool, pauseInside);
        Global::state().downloadFormat = qint16(format);
        FakeDownloadHost host;
        FakeByteSource port;
        // The pause sits between two queued parts, splitting the stream at byte 16000.
        if (pauseInside) {
            port.queue(stream.left(16000));
            port.pause();
            port.queue(stream.mid(16000));
        } else {
            port.queue(stream);
        }
        DownloadPoller poller(host, port);
        m_dialogs.answer(UserDialogs::Ok);
        poller.tmrScanForData_Timer();

        QCOMPARE(m_dialogs.beeps, 1);
        QCOMPARE(m_dialogs.messages.size(), 1);
        const RecordingDialogs::Message box = m_dialogs.messages.first();
        QCOMPARE(box.title, QString("Quorvane"));
        QCOMPARE(box.text,
                 QString("File not cleanly received.\n\r\rClick OK to return to main window.\n\rThen "
                         "resend data."));
        QCOMPARE(box.icon, UserDialogs::Icon::Warning);
        QCOMPARE(box.buttons, int(UserDialogs::Ok));

        // A refused stream is plotted again with PlotIt_Click instead of being loaded, and no file
        // is written.
        QCOMPARE(host.calls,
                 QStringList({"stopScanTimer", "repaintShape1", "PlotIt_Click", "startScanTimer"}));
        QVERIFY(filesHere().isEmpty());
        QCOMPARE(Global::state().slotFilePath[1], QString("C:\\SURVEYS\\before.txt"));
        QCOMPARE(Global::state().slotFileName[1], QString("before.txt"));
        QCOMPARE(host.label6, QString("Loaded disk file = before.txt"));
        QVERIFY(host.zoom.Sync->isHidden());
        // The report holds only "from the last download" instead of the new counts.
        QCOMPARE(host.reportItems(), QStringList({"from the last download"}));
        QVERIFY(!poller.window()->isVisible());
        // The refusal comes after reception has ended, so the window's last text is the stage that
        // outputs the raw data.
        QCOMPARE(poller.window()->RecordingText->text(),
                 "Download finished - outputting raw data to disk as " + kRaw + " ");
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void streamOf32794BytesIsAccepted()
    {
        FakeDownloadHost host;
        FakeByteSource port;
        port.queue(StreamFixtures::stream(0, "IMAGING", 19));
        DownloadPoller poller(host, port);
        poller.tmrScanForData_Timer();
        QVERIFY(m_dialogs.messages.isEmpty());
        QCOMPARE(Global::state().slotFilePath[1], kSurvey);
        QCOMPARE(host.reportItems().last(), QString("input 32794"));
    }

    void bytesAfterTheStopStartAnotherDownload()
    {
        FakeDownloadHost host;
        FakeByteSource port;
        // 7 + 32768 + 25 bytes; the 9 bytes of "left over" stay queued, because reception stops at
        // the end of the stream.
        port.queue(StreamFixtures::stream(0, "IMAGING", 25)); // exactly 32800: no pause needed
        port.queue("left over");
        DownloadPoller poller(host, port);
        poller.tmrScanForData_Timer();
        QVERIFY(m_dialogs.messages.isEmpty());
        QCOMPARE(port.queuedBytes(), qsizetype(9));

        // The clock moves on 1000 ms; the next tick treats the leftovers as a new download,
        // refuses them and leaves the previous survey active. The status now shows two ticks.
        m_clock.advance(1000);
        m_dialogs.answer(UserDialogs::Ok);
        poller.tmrScanForData_Timer();
        QCOMPARE(m_dialogs.messages.size(), 1); // the leftovers are refused
        QCOMPARE(Global::state().slotFilePath[1], kSurvey);
        QCOMPARE(host.status, QString("Serial Port Ready ||"));
    }

    void writeFailureShowsTheErrorWindow()
    {
        // A folder holding the survey file's name makes that file impossible to create; the raw
        // file is written first and so still appears.
        QVERIFY(QDir::current().mkdir(kSurvey)); // the survey file cannot be created
        FakeDownloadHost host;
        FakeByteSource port;
        port.queue(StreamFixtures::stream(0, "IMAGING", 25));
        DownloadPoller poller(host, port);
        poller.tmrScanForData_Timer();

        QCOMPARE(host.calls,
                 QStringList({"stopScanTimer", "repaintShape1", "showErrorWindow 75", "startScanTimer"}));
        QCOMPARE(Global::state().currentError.code, int(PathFileAccessError));
        QCOMPARE(Global::state().slotFilePath[1], QString("C:\\SURVEYS\\before.txt"));
        QCOMPARE(host.label6, QString("Loaded disk file = before.txt"));
        QVERIFY(m_dialogs.messages.isEmpty());
        QVERIFY(QFileInfo(kRaw).isFile());
        QVERIFY(!poller.window()->isVisible());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void settingsFileFailureStillShowsTheSurvey()
    {
        FakeDownloadHost host;
        // When SaveDefaults fails, error 70 is shown after it, yet the map is still refreshed and
        // the new survey stays loaded.
        host.saveError = makeError(PermissionDenied);
        FakeByteSource port;
        port.queue(StreamFixtures::stream(0, "IMAGING", 25));
        DownloadPoller poller(host, port);
        poller.tmrScanForData_Timer();
        QCOMPARE(host.calls,
                 QStringList({"stopScanTimer", "repaintShape1", "InputSamples 1 " + kSurvey, "SaveDefaults",
                              "showErrorWindow 70", "RefreshIt_Click", "startScanTimer"}));
        QCOMPARE(host.label6, "Loaded disk file = " + kSurvey);
    }

    void disablingThePortEndsTheReception()
    {
        FakeDownloadHost host;
        FakeByteSource port;
        // Reads of 500 bytes each, so the tenth read comes 5000 bytes into the stream.
        port.queueInChunks(StreamFixtures::stream(0, "IMAGING", 25), 500);
        port.onRead = [&](int read) {
            if (read == 10) { // the user's Disable Port, served between two reads
                port.open = false;
                host.stopScanTimer();
                host.enabled = false;
                host.status = QStringLiteral("Serial Port Disabled");
            }
        };
        DownloadPoller poller(host, port);
        m_dialogs.answer(UserDialogs::Ok);
        poller.tmrScanForData_Timer();

        QCOMPARE(port.reads, 10);
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(Global::state().slotFilePath[1], QString("C:\\SURVEYS\\before.txt"));
        // The timer stays stopped because the user disabled the port; the refused stream is
        // plotted again and nothing else runs after that.
        QVERIFY(!host.timerRunning);
        QCOMPARE(host.calls.last(), QString("PlotIt_Click"));
        QCOMPARE(host.status, QString("Serial Port Disabled"));
    }

    void portClosedAndOpenedAgainInsideTheEventsEndsTheReception()
    {
        // The About command closes the port, runs its window and opens the port again, all
        // while the download serves its events: the bytes sent meanwhile are gone.
        FakeDownloadHost host;
        FakeByteSource port;
        port.queueInChunks(StreamFixtures::stream(0, "IMAGING", 25), 500);
        DownloadPoller poller(host, port);
        port.onRead = [&](int read) {
            // portClosed, called at read 20 (10000 bytes in), ends the reception, and no file is
            // written.
            if (read == 20)
                poller.portClosed();
        };
        m_dialogs.answer(UserDialogs::Ok);
        poller.tmrScanForData_Timer();
        QCOMPARE(port.reads, 20);
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(Global::state().slotFilePath[1], QString("C:\\SURVEYS\\before.txt"));
        QVERIFY(filesHere().isEmpty());

        // The flag belongs to that download only.
        m_clock.advance(1000);
        port.onRead = nullptr;
        port.clear(); // the rest of the cut stream, as if the instrument had finished long ago
        port.queue(StreamFixtures::stream(0, "IMAGING", 25));
        poller.tmrScanForData_Timer();
        QCOMPARE(m_dialogs.messages.size(), 1);
        // The second stream arrives one second later, so its stamp reads 14-04-00 and it is
        // accepted without any dialog.
        QCOMPARE(Global::state().slotFilePath[1], QString("Imaging 25Dec26 14-04-00.txt"));
    }

    void tickDuringADownloadStartsNoOther()
    {
        FakeDownloadHost host;
        FakeByteSource port;
        port.queueInChunks(StreamFixtures::stream(0, "IMAGING", 25), 500);
        DownloadPoller poller(host, port);
        port.onRead = [&](int read) {
            // At read 3, a tick during the download only stops the timer again, which shows as the
            // second "stopScanTimer", and starts nothing.
            if (read == 3) { // a port command restarted the timer and it fired
                QVERIFY(poller.isDownloading());
                poller.tmrScanForData_Timer();
            }
        };
        poller.tmrScanForData_Timer();
        QVERIFY(!poller.isDownloading());
        QVERIFY(m_dialogs.messages.isEmpty());
        QCOMPARE(host.calls,
                 QStringList({"stopScanTimer", "repaintShape1", "stopScanTimer", "InputSamples 1 " + kSurvey,
                              "SaveDefaults", "RefreshIt_Click", "startScanTimer"}));
        QCOMPARE(host.status, QString("Serial Port Ready |"));
    }

    void progressBarStaysWithinItsMaximum()
    {
        FakeDownloadHost host;
        FakeByteSource port;
        // 7 + 32000 bytes, then the last 768 data bytes and 700 trailer bytes, 33475 bytes in all,
        // more than the bar's maximum of 32800.
        port.queue(QByteArray("IMAGING") + StreamFixtures::surveyBytes().left(32000));
        port.queue(StreamFixtures::surveyBytes().mid(32000) + QByteArray(700, 'T')); // 33475 in all
        DownloadPoller poller(host, port);
        int largest = 0;
        port.onRead = [&](int read) {
            // The window exists by the second read, so the bar can be checked and watched from
            // then on; values are counted only while the maximum is 32800.
            if (read == 2) {
                QProgressBar *bar = poller.window()->ProgressBar1;
                QCOMPARE(bar->maximum(), 32800);
                QObject::connect(bar, &QProgressBar::valueChanged, [&, bar](int v) {
                    if (bar->maximum() == 32800)
                        largest = std::max(largest, v);
                });
            }
        };
        poller.tmrScanForData_Timer();
        QCOMPARE(largest, 32800);
        QCOMPARE(host.reportItems().last(), QString("input 33475"));
    }

    void tickBarGrowsTo30AndStartsAgain()
    {
        FakeDownloadHost host;
        FakeByteSource port;
        DownloadPoller poller(host, port);
        // Each tick with no data adds one '|' up to 30; the 31st tick clears the bar and sets
        // ticks back to 0. Every tick stops the timer and starts it again.
        for (int tick = 1; tick <= 30; ++tick) {
            poller.tmrScanForData_Timer();
            QCOMPARE(host.status, "Serial Port Ready " + QString(tick, '|'));
            QCOMPARE(host.ticks, tick);
        }
        poller.tmrScanForData_Timer();
        QCOMPARE(host.status, QString("Serial Port Ready "));
        QCOMPARE(host.ticks, 0);
        QVERIFY(host.timerRunning);
        QVERIFY(!poller.window()); // no byte came: no download window either
        QCOMPARE(host.calls.count("stopScanTimer"), 31);
    }

    void focusMovesOnlyWhenTheMainWindowIsShown()
    {
        FakeDownloadHost host;
        host.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.main));
        FakeByteSource port;
        // "IMAG" is too short and is refused. With the main window shown, focusCorrection follows
        // the repaint; the call lists in the other tests, where the main window is not shown, do
        // not include it.
        port.queue("IMAG");
        DownloadPoller poller(host, port);
        m_dialogs.answer(UserDialogs::Ok);
        poller.tmrScanForData_Timer();
        QCOMPARE(host.calls.mid(0, 3), QStringList({"stopScanTimer", "repaintShape1", "focusCorrection"}));
        QCOMPARE(m_dialogs.messages.size(), 1);
    }

    void windowLayout()
    {
        FakeDownloadHost host;
        FakeByteSource port;
        frmDownload window(host, port);
        // The window's size and the geometry of each control are fixed values.
        QCOMPARE(window.size(), QSize(290, 156));
        QCOMPARE(window.RecordingText->geometry(), QRect(8, 8, 273, 57));
        QCOMPARE(window.ProgressBar1->geometry(), QRect(12, 72, 263, 23));
        QCOMPARE(window.Label2->geometry(), QRect(16, 104, 265, 41));
        QCOMPARE(window.Label2->text(),
                 QString("Your survey results will be available on screen in less than 1 "
                         "minute. In case of a problem refer to your users manual."));
        QVERIFY(window.RecordingText->font().bold());
        QCOMPARE(window.RecordingText->objectName(), QString("RecordingText"));
    }

    void statusTextsAsPainted()
    {
        FakeDownloadHost host;
        FakeByteSource port;
        port.queue(StreamFixtures::stream(0, "IMAGING", 25));
        DownloadPoller poller(host, port);
        QStringList painted;
        PaintRecorder recorder(painted);
        port.onRead = [&](int read) {
            // At the first read the recorder starts and the window is waited for, so that paints
            // of the next download are seen.
            if (read == 1) {
                poller.window()->RecordingText->installEventFilter(&recorder);
                // The window was shown just before the first read; its first paint waits for
                // the X server, which may answer only after a fast download has ended.
                (void)QTest::qWaitForWindowExposed(poller.window());
            }
        };
        // The first download creates the window; record the texts of a second one.
        poller.tmrScanForData_Timer();
        // The first download may finish before any paint at all, so an empty list also passes.
        QVERIFY(painted.isEmpty() || painted.first().startsWith("Inputting"));
        painted.clear();
        port.queue(StreamFixtures::stream(0, "IMAGING", 25));
        poller.tmrScanForData_Timer();
        // removeDuplicates keeps each text once, in the order it was first painted.
        painted.removeDuplicates();
        // "Expect for Quorvane data via serial port  3" comes first but is replaced before the
        // window is on screen.
        QCOMPARE(painted, QStringList({"Inputting data for output to disk as " + kSurvey + " ",
                                       "Download finished - outputting raw data to disk as " + kRaw + " ",
                                       "Checking data for anomalies",
                                       "Outputting final data to disk as " + kSurvey + " "}));
    }
};

QUORVANE_TEST_MAIN(tst_frmDownload)
#include "tst_frmdownload.moc"
