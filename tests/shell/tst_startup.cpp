/*
 * Tests start-up in two layers: MainLoadSequence, which prepares the working folder's history,
 * settings and install marker files and fills the session state, and Startup, which refuses a
 * second instance, shows the splash, creates the main window and stores control states when it
 * closes. Each test runs in a fresh ScopedWorkDir. Dialogs and the clock are replaced by a
 * recorder and a FakeClock that initTestCase installs once and init clears. Error windows are
 * answered in advance through ErrorWindows, which keeps what each window showed. Results are
 * checked as exact file bytes, SessionState fields and the fake host's ordered log.
 */
#include "appicons.h"
#include "fakeclock.h"
#include "frmabout.h"
#include "frmdownloadoption.h"
#include "frmshowerror.h"
#include "mainloadsequence.h"
#include "recordingdialogs.h"
#include "settingsfiles.h"
#include "settingsstore.h"
#include "shellfakes.h"
#include "shutdownsequence.h"
#include "startup.h"
#include "testenv.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTest>

using namespace SettingsFiles;

namespace {
// The expected paths below are built from this root rather than from a literal, so they follow
// whatever root the platform reports.
const QString kRoot = DrivePaths::systemDriveRoot();

// The tests compare the settings file with these bytes directly, so a file written by the load
// sequence equals encodeLines of its lines.
QByteArray settingsBytes(const QStringList &lines)
{
    return encodeLines(lines);
}

// Closes each error window at once and keeps what it showed.
struct ErrorWindows
{
    // One entry per error window, in the order shown: the context comes from Label7, the error
    // number from Label3 and the advice from Label1.
    QStringList contexts;
    QStringList numbers;
    QStringList advice;

    // count is the number of error windows the test expects the load to show; one handler is
    // queued on the recorder for each.
    void expect(RecordingDialogs &dialogs, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            dialogs.onExec([this](QDialog &d) {
                // Unchecked cast: it holds only because these handlers are queued just for the
                // load's error windows, which are frmShowError.
                auto &w = static_cast<frmShowError &>(d);
                contexts << w.Label7->text();
                numbers << w.Label3->text();
                advice << w.Label1->text();
                // Returning 0 ends exec at once, so the load carries on or stops without waiting
                // for a user.
                return 0;
            });
    }
};
} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT

    RecordingDialogs m_dialogs;
    // Both recorder and clock are handed to Global once, in initTestCase, and only cleared per
    // test, so they must be members that outlive every test.
    FakeClock m_clock;

    // A new MainLoadSequence per call, so no sequence state carries between tests; the result
    // tells how far the load got.
    MainLoadSequence::Result load(FakeMainHost &host)
    {
        MainLoadSequence sequence(host);
        return sequence.run();
    }

    // The eight control states the host logs at the end of a completed load when nothing usable is
    // stored; they are appended to the expected log of a first start.
    static QStringList stageHDefaults()
    {
        return {"chkGrid=0",   "chkData=0",  "Option1=2",   "txtMinVt=0",
                "txtMaxVt=88", "txtMinHz=0", "txtMaxHz=88", "chkAutoRange=0"};
    }

private slots:
    // From here on, every dialog and every clock reading the program makes goes through these
    // fakes.
    void initTestCase()
    {
        Global::setDialogs(&m_dialogs);
        Global::setClock(&m_clock);
    }

    // Recorded dialogs, session globals and the stored settings are all reset, so each test starts
    // from default SessionState and an empty store.
    void init()
    {
        m_dialogs.clear();
        resetSession();
        clearStoredSettings();
    }

    // The test fails if the recorder counted any dialog that no handler or answer was queued for.
    void cleanup() { QCOMPARE(m_dialogs.unexpected, 0); }

    // With no files at all, the load creates the history file holding just the root, default
    // settings, and an install marker stamped with the fake clock's time, and shows no dialog.
    void firstStartInAnEmptyFolder()
    {
        ScopedWorkDir dir;
        FakeMainHost host;
        QCOMPARE(load(host), MainLoadSequence::Result::Completed);

        QCOMPARE(fileBytes(HistoryFileName), kRoot.toLocal8Bit() + "\r\n");
        QCOMPARE(fileBytes(SettingsFileName), firstStartSettingsBytes());
        QCOMPARE(fileBytes(MarkerFileName), QByteArray("Quorvane installed 12-25-2026 14:03:59\r\n"));
        // Written once when found missing, once more by the first-run reset.
        QCOMPARE(host.files.historyTextReads, 2);
        QCOMPARE(m_dialogs.messages.size(), 0);
        QCOMPARE(m_dialogs.execWindows.size(), 0);

        // Slot 0 takes the root as its folder while slot 1 keeps the placeholder path; monthNames
        // is indexed from 1, so 1 is Jan and 12 is Dec.
        const SessionState &s = Global::state();
        QCOMPARE(s.currentDrive, kRoot);
        QCOMPARE(s.defaultFolder, kRoot);
        QCOMPARE(s.historyEntry, kRoot);
        QCOMPARE(s.folderHistoryCount, 1);
        QCOMPARE(s.folderHistory[1], kRoot);
        QCOMPARE(s.slotFolder[0], kRoot);
        QCOMPARE(s.slotFilePath[1], kNoFileSelectedYet);
        QCOMPARE(s.activeSlot, 0);
        QCOMPARE(s.savedSlot, 2);
        QCOMPARE(s.zoomFactor, 1.0);
        QCOMPARE(s.monthNames[1], QStringLiteral("Jan"));
        QCOMPARE(s.monthNames[12], QStringLiteral("Dec"));
        QCOMPARE(s.errorContext, QString());
        // Nothing is pending after a clean load: the error context is empty and the advice is
        // still the default one.
        QCOMPARE(s.errorAdvice, s.defaultAdvice);
        QCOMPARE(s.defaultAdvice,
                 QStringLiteral(
                     "This error is due your System, not by the Quorvane software.for more details refer to "
                     "your user's manual, try installing the program again or contact your dealer"));
        // The file panel's drive, folder, list and text box all end on the root.
        QCOMPARE(host.files.drive, kRoot);
        QCOMPARE(host.files.folder, kRoot);
        QCOMPARE(host.files.items, QStringList{kRoot});
        QCOMPARE(host.files.text, kRoot);

        // Forty tooltips are set, yet the exact log comparison below shows that only tip0 and
        // tip39 appear in the log.
        QCOMPARE(host.tips, 40);
        // Expected order: port toggle, legends, tips, shape refresh, then the eight default
        // control states.
        QStringList expected{"portToggle", "buildLegends",
                             "tip0:Displacement value to add to starting grid horizontal range value",
                             "tip39:Displacement value to add to starting grid vertical range value",
                             "refreshShape1"};
        expected += stageHDefaults();
        QCOMPARE(host.log, expected);
    }

    // A valid marker means no first-run reset, so the history file is read once, against twice on
    // a first start, and only the settings file is created.
    void settingsFileMissingButMarkerPresent()
    {
        ScopedWorkDir dir;
        writeInstallMarker(m_clock.now());
        writeBytes(HistoryFileName, "/\r\n");
        FakeMainHost host;
        QCOMPARE(load(host), MainLoadSequence::Result::Completed);
        QCOMPARE(fileBytes(SettingsFileName), firstStartSettingsBytes());
        QCOMPARE(host.files.historyTextReads, 1);
        const SessionState &s = Global::state();
        QCOMPARE(s.defaultFolder, kRoot);
        QCOMPARE(s.historyEntry, kRoot);
        // With no settings to read, both slots keep the placeholder for path and name.
        for (int slot = 0; slot < 2; ++slot) {
            QCOMPARE(s.slotFilePath[slot], kNoFileSelectedYet);
            QCOMPARE(s.slotFileName[slot], kNoFileSelectedYet);
        }
        QCOMPARE(s.activeSlot, 0);
    }

    void aSettingsFileOfTenLinesIsReadAsItIs()
    {
        ScopedWorkDir dir;
        writeInstallMarker(m_clock.now());
        writeBytes(HistoryFileName, "/\r\n");
        const QByteArray bytes = settingsBytes(
            {"&h0", kRoot, dir.path(), "/p0.txt", "p0.txt", "/p1.txt", "p1.txt", " 1 ", "nine", "ten"});
        writeBytes(SettingsFileName, bytes);
        FakeMainHost host;
        QCOMPARE(load(host), MainLoadSequence::Result::Completed);
        QCOMPARE(fileBytes(SettingsFileName), bytes); // not rewritten
        const SessionState &s = Global::state();
        QCOMPARE(s.historyEntry, dir.path());
        QCOMPARE(s.slotFilePath[1], QStringLiteral("/p1.txt"));
        QCOMPARE(s.slotFileName[1], QStringLiteral("p1.txt"));
        QCOMPARE(s.activeSlot, 1);
        QCOMPARE(s.slotFolder[1], dir.path());
        QCOMPARE(host.files.text, dir.path());
    }

    void aShortSettingsFileIsRewrittenAfterEachFailedLine()
    {
        ScopedWorkDir dir;
        writeInstallMarker(m_clock.now());
        writeBytes(HistoryFileName, "/\r\n");
        writeBytes(SettingsFileName, settingsBytes({"&h0", kRoot, "/hist", "/p0.txt", "p0.txt"}));
        FakeMainHost host;
        QCOMPARE(load(host), MainLoadSequence::Result::Completed);
        // Lines 6 to 8 fail; each failed field takes the last line read.
        const SessionState &s = Global::state();
        QCOMPARE(s.slotFilePath[1], QStringLiteral("p0.txt"));
        QCOMPARE(s.slotFileName[1], QStringLiteral("p0.txt"));
        QCOMPARE(s.activeSlot, 0);
        // Three reads of the history text here, against one when the settings file is whole.
        QCOMPARE(host.files.historyTextReads, 3);
        QCOMPARE(fileBytes(SettingsFileName),
                 settingsBytes({"&h0", kRoot, kRoot, "/p0.txt", "p0.txt", "p0.txt", "p0.txt", " 0 "}));
    }

    // Of the five lines, the second A, right after the first, and the empty line are not added.
    // The later A, after B, is added, which gives three entries: A, B, A.
    void historyWithRepeatsFillsTheBox()
    {
        ScopedWorkDir dir;
        writeInstallMarker(m_clock.now());
        writeBytes(HistoryFileName, "C:\\A\r\nC:\\A\r\n\r\nC:\\B\r\nC:\\A\r\n");
        FakeMainHost host;
        QCOMPARE(load(host), MainLoadSequence::Result::Completed);
        QCOMPARE(Global::state().folderHistoryCount, 3);
        QCOMPARE(host.files.items, (QStringList{"C:\\A", "C:\\B", "C:\\A"}));
    }

    void aHistoryFileOfJunkStillLoads()
    {
        ScopedWorkDir dir;
        writeInstallMarker(m_clock.now());
        // The explicit length of 16 keeps the leading zero byte and the rest of the literal;
        // without it the array would end at the first zero.
        writeBytes(HistoryFileName,
                   QByteArray("\x00\xff\xfe\x01junk\r\r\n\n\x7f\r\n", 16) + QByteArray(5000, 'x'));
        FakeMainHost host;
        QCOMPARE(load(host), MainLoadSequence::Result::Completed);
        // The binary run and the 5000-character line still give exactly three entries, with no
        // error window.
        QCOMPARE(Global::state().folderHistoryCount, 3);
        QCOMPARE(host.files.items.size(), 3);
    }

    void a101stHistoryEntryStopsTheLoadAtTheErrorWindow()
    {
        ScopedWorkDir dir;
        writeInstallMarker(m_clock.now());
        QByteArray bytes;
        // Entries /surveys/0 to /surveys/100: one more than the hundred the list takes.
        for (int i = 0; i < 101; ++i)
            bytes += "/surveys/" + QByteArray::number(i) + "\r\n";
        writeBytes(HistoryFileName, bytes);
        FakeMainHost host;
        ErrorWindows errors;
        errors.expect(m_dialogs);
        // The load stops after hiding the host: legends are not built and no control state is
        // restored.
        QCOMPARE(load(host), MainLoadSequence::Result::StoppedAtStageE);
        QCOMPARE(errors.numbers, QStringList{"Error number 9"});
        QCOMPARE(errors.contexts,
                 QStringList{"Cannot find ImagingHistory.txt file, or its data is corrupted"});
        QCOMPARE(errors.advice, QStringList{startupAdvice()});
        QVERIFY(host.log.contains("hide"));
        QVERIFY(!host.log.contains("buildLegends"));
        QVERIFY(!host.log.contains("chkGrid=0"));
        QCOMPARE(host.files.items.size(), 100);
        QCOMPARE(fileBytes(HistoryFileName), bytes); // left for the user to mend
    }

    // No marker counts as a first run even when both files exist. The history is reset to the
    // root, and the settings are rewritten keeping the stored folder and slot 0 path.
    void deletingTheMarkerResetsHistoryAndSettings()
    {
        ScopedWorkDir dir;
        writeBytes(HistoryFileName, "/surveys/a\r\n/surveys/b\r\n");
        writeBytes(SettingsFileName, settingsBytes({"&h0", kRoot, "/surveys/b", "/surveys/b/x.txt", "x.txt",
                                                    "/y.txt", "y.txt", " 1 "}));
        FakeMainHost host;
        QCOMPARE(load(host), MainLoadSequence::Result::Completed);
        QCOMPARE(fileBytes(HistoryFileName), kRoot.toLocal8Bit() + "\r\n");
        // decodeLines is 0-based, so value(1) is the second line. value gives an empty string past
        // the end, so a short file fails the comparison instead of crashing.
        const QStringList lines = decodeLines(fileBytes(SettingsFileName));
        QCOMPARE(lines.value(1), kRoot);
        QCOMPARE(lines.value(2), QStringLiteral("/surveys/b"));
        QCOMPARE(lines.value(3), QStringLiteral("/surveys/b/x.txt"));
        // The reset also writes a new marker, so the marker check now passes.
        QVERIFY(!checkInstallMarker().isError());
        // The history read before the reset stays for this run.
        QCOMPARE(host.files.items, (QStringList{"/surveys/a", "/surveys/b"}));
    }

    // Three default-drive lines, each with the expected error number: a missing path under the
    // temp folder gives 68, the current folder gives 71 and control-character junk gives 68. The
    // advice is the same in every case.
    void aDefaultDriveThatIsNotReadyShowsTheErrorWindow_data()
    {
        QTest::addColumn<QString>("line2");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("advice");
        QTest::newRow("gone") << QDir::tempPath() + QStringLiteral("/no-such-volume") << "Error number 68"
                              << "Drive not ready";
        QTest::newRow("not mounted") << QDir::currentPath() << "Error number 71"
                                     << "Drive not ready";
        QTest::newRow("junk") << QStringLiteral("\x01\x7f junk &h0") << "Error number 68"
                              << "Drive not ready";
    }

    void aDefaultDriveThatIsNotReadyShowsTheErrorWindow()
    {
        QFETCH(QString, line2);
        QFETCH(QString, number);
        QFETCH(QString, advice);
        ScopedWorkDir dir;
        writeInstallMarker(m_clock.now());
        writeBytes(HistoryFileName, "/\r\n");
        writeBytes(SettingsFileName, settingsBytes({"&h0", line2, "/", "a", "b", "c", "d", " 0 "}));
        FakeMainHost host;
        ErrorWindows errors;
        errors.expect(m_dialogs);
        QCOMPARE(load(host), MainLoadSequence::Result::StoppedAtStageE);
        // The context has two spaces before the path, and the path is appended exactly as stored,
        // junk included.
        QCOMPARE(
            errors.contexts,
            QStringList{QStringLiteral("Cannot correctly access Directory Default Drive path  ") + line2});
        QCOMPARE(errors.numbers, QStringList{number});
        QCOMPARE(errors.advice, QStringList{advice});
        QVERIFY(!host.log.contains("buildLegends"));
        // The session's error context is empty again once the window has closed.
        QCOMPARE(Global::state().errorContext, QString());
    }

    void anUnwritableWorkingFolderIsReportedAndTheLoadGoesOn()
    {
#ifndef Q_OS_LINUX
        QSKIP("uses /sys");
#else
        // The working folder is /sys, where files cannot normally be created.
        ScopedWorkDir dir(QStringLiteral("/sys"));
        // Probe first: if a file can be opened for writing here, the test's premise fails, so it
        // is skipped.
        if (QFile(QStringLiteral("x")).open(QIODevice::WriteOnly))
            QSKIP("/sys is writable here");
        FakeMainHost host;
        ErrorWindows errors;
        errors.expect(m_dialogs, 2);
        // Two windows are queued: the history write failure, then the default-drive failure that
        // follows from it.
        QCOMPARE(load(host), MainLoadSequence::Result::StoppedAtStageE);
        QCOMPARE(errors.contexts.value(0),
                 QStringLiteral("Cannot write ImagingHistory.txt in the folder /sys"));
        QCOMPARE(errors.numbers.value(0), QStringLiteral("Error number 70"));
        QCOMPARE(errors.advice.value(0), QStringLiteral("Are you trying to write to a Read-Only disk?"));
        // Nothing could be written or read back, so every field kept the start text.
        QCOMPARE(
            errors.contexts.value(1),
            QStringLiteral("Cannot correctly access Directory Default Drive path  No File Selected Yet"));
        // With nothing readable, the active slot stays at 0.
        QCOMPARE(Global::state().activeSlot, 0);
#endif
    }

    void storedStatesAreRestoredInOrderAndBadOnesNoted()
    {
        ScopedWorkDir dir;
        using namespace StoredKeys;
        // Values are stored before the load so it restores them. "abc" for a checkbox and "7" for
        // Option1 are refused; "x" in a text field is accepted as text.
        SettingsStore::store(MainChkGrid, "1");
        SettingsStore::store(MainChkData, "abc");
        SettingsStore::store(MainOption1, "7");
        SettingsStore::store(MainTxtMinVt, "5");
        SettingsStore::store(MainTxtMaxHz, "x");
        SettingsStore::store(MainAutoRange, "1");
        FakeMainHost host;
        // Built directly instead of through load() so that notes() can be read after the run.
        MainLoadSequence sequence(host);
        QCOMPARE(sequence.run(), MainLoadSequence::Result::Completed);
        // The last eight log lines are the control states in restore order. The refused chkData
        // and Option1 keep their defaults, 0 and 2.
        const QStringList tail = host.log.mid(host.log.size() - 8);
        QCOMPARE(tail, (QStringList{"chkGrid=1", "chkData=0", "Option1=2", "txtMinVt=5", "txtMaxVt=88",
                                    "txtMinHz=0", "txtMaxHz=x", "chkAutoRange=1"}));
        // One note per refused value, in restore order: chkData before Option1.
        QCOMPARE(sequence.notes().size(), 2);
        QVERIFY(sequence.notes().at(0).contains("Main/chkData"));
        QVERIFY(sequence.notes().at(1).contains("Main/Option1"));
    }

    void withoutAFileWindowTheStartupErrorBoxEndsTheProgram()
    {
        ScopedWorkDir dir;
        FakeMainHost host;
        // The host reports no file window, which turns the start-up failure into a message box
        // that ends the program.
        host.noFileWindow = true;
        // Answered in advance; the one box must offer only Ok.
        m_dialogs.answer(UserDialogs::Ok);
        QCOMPARE(load(host), MainLoadSequence::Result::ProgramEnded);
        QCOMPARE(m_dialogs.beeps, 1);
        QCOMPARE(m_dialogs.messages.size(), 1);
        const RecordingDialogs::Message &m = m_dialogs.messages.first();
        QCOMPARE(m.title, QStringLiteral("Quorvane"));
        QCOMPARE(m.icon, UserDialogs::Icon::Critical);
        QCOMPARE(m.buttons, int(UserDialogs::Ok));
        QCOMPARE(m.text,
                 QStringLiteral(
                     "There was an error while opening the imaging software V1.0:\r\rUnidentified fault on "
                     "installing Quorvane imaging software\r\rEnsure that all QUORVANE files are in the same "
                     "folder (directory) as the program you are now trying to run. The folder must be on "
                     "the Hard Drive.\r\rIf the data is corrupted re-copy the file of the same name from "
                     "your original cd.\r\rIf you cannot resolve the problem please advise your "
                     "supplier.\r\rThe loading has been aborted and you will be returned to the previous "
                     "screen."));
        // The program ended before writing anything, so the working folder stays empty.
        QVERIFY(dir.entries().isEmpty());
    }

    // Start-up as a whole.

    void aSecondInstanceIsRefusedWithoutTouchingAnything()
    {
        ScopedWorkDir dir;
        // The lock lies in the working folder's parent, so the empty-folder check below is not
        // spoiled by the lock file itself.
        const QString lockPath = dir.path() + QStringLiteral("/../quorvane-test.lock");
        QLockFile running(lockPath);
        // tryLock(0) returns at once; this lock stands for the instance already running.
        QVERIFY(running.tryLock(0));
        // Flushes the store first, so the listing taken next is what is on disk before Startup
        // runs.
        SettingsStore::sync();
        const QStringList configBefore = QDir(TestEnvironment::instance()->configDir()).entryList();
        bool created = false;
        StartupHooks hooks;
        hooks.lockFilePath = lockPath;
        // The flag stays false only if the refusal comes before any main window is created.
        hooks.createMainWindow = [&] {
            created = true;
            return std::make_unique<FakeMainHost>();
        };
        m_dialogs.answer(UserDialogs::Ok);
        Startup startup(hooks);
        QCOMPARE(startup.run(), Startup::Outcome::Refused);
        QVERIFY(!created);
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(m_dialogs.messages.first().text, QStringLiteral("Quorvane is already running!"));
        QCOMPARE(m_dialogs.messages.first().title, QStringLiteral("Quorvane"));
        QCOMPARE(m_dialogs.messages.first().icon, UserDialogs::Icon::Warning);
        QCOMPARE(m_dialogs.messages.first().buttons, int(UserDialogs::Ok));
        QVERIFY(dir.entries().isEmpty());
        QCOMPARE(QDir(TestEnvironment::instance()->configDir()).entryList(), configBefore);
        // A port number still at 0 shows the start-up settings were never read.
        QCOMPARE(Global::state().portNumber, short(0)); // nothing was read
    }

    void aLockLeftByACrashedInstanceDoesNotLockTheUserOut()
    {
        ScopedWorkDir dir;
        const QString lockPath = dir.path() + QStringLiteral("/stale.lock");
        {
            // Takes the lock once to get a file in QLockFile's own format, then releases it.
            QLockFile lock(lockPath);
            QVERIFY(lock.tryLock(0));
            QByteArray bytes = fileBytes(lockPath);
            lock.unlock();
            // The same lock, held by a process that has ended.
            QProcess gone;
            // "true" exits at once; waiting for it to finish guarantees the PID written below
            // belongs to a process that has ended.
            gone.start(QStringLiteral("true"));
            QVERIFY(gone.waitForStarted());
            const QByteArray pid = QByteArray::number(gone.processId());
            QVERIFY(gone.waitForFinished());
            // The first line of the lock file is the owner's PID; replacing only that line makes
            // the lock look left behind by an ended process.
            bytes = pid + bytes.mid(bytes.indexOf('\n'));
            writeBytes(lockPath, bytes);
        }
        StartupHooks hooks;
        hooks.lockFilePath = lockPath;
        hooks.createMainWindow = [] { return std::make_unique<FakeMainHost>(); };
        // Each wait step moves the fake clock on by 100 ms, so the splash wait ends without real
        // sleeping.
        hooks.waitStep = [this] { m_clock.advance(100); };
        Startup startup(hooks);
        QCOMPARE(startup.run(), Startup::Outcome::Running);
        QVERIFY(m_dialogs.messages.isEmpty());
    }

    void everyWindowCarriesTheProgramIcon()
    {
        ScopedWorkDir dir;
        StartupHooks hooks;
        hooks.lockFilePath = dir.path() + QStringLiteral("/q.lock");
        hooks.createMainWindow = [] { return std::make_unique<FakeMainHost>(); };
        hooks.waitStep = [this] { m_clock.advance(100); };
        Startup startup(hooks);
        QCOMPARE(startup.run(), Startup::Outcome::Running);

        // Both sides are converted to one pixel format, so the comparisons below check pixels
        // rather than failing because the formats differ.
        const auto picture = [](const QPixmap &p) {
            return p.toImage().convertToFormat(QImage::Format_ARGB32);
        };
        const QImage icon = picture(AppIcons::program());
        QCOMPARE(picture(QApplication::windowIcon().pixmap(32)), icon);
        frmAbout about(startup.mainWindow()->mainWidget());
        QCOMPARE(picture(about.Image1->pixmap()), icon);
        // A window opened from the About box, not from the main window, must carry the icon as
        // well.
        frmDownloadOption options(&about);
        QCOMPARE(picture(options.windowIcon().pixmap(32)), icon);
    }

    void theSplashStaysTwoSecondsOnAQuickLoadAndNoLongerOnASlowOne_data()
    {
        // Rows give the simulated load time, the clock at start and the total wait expected. A 150
        // ms load waits 1850 ms, making up 2000. Loads of 2000 ms or more wait nothing. The
        // midnight row checks that crossing into a new day changes nothing.
        QTest::addColumn<qint64>("loadMs");
        QTest::addColumn<QDateTime>("startedAt");
        QTest::addColumn<int>("waitedMs");
        const QDateTime afternoon(QDate(2026, 12, 25), QTime(14, 3, 59));
        QTest::newRow("quick") << qint64(150) << afternoon << 1850;
        QTest::newRow("quick, a second before midnight")
            << qint64(150) << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)) << 1850;
        QTest::newRow("exactly 2 s") << qint64(2000) << afternoon << 0;
        QTest::newRow("slow") << qint64(3000) << afternoon << 0;
    }

    void theSplashStaysTwoSecondsOnAQuickLoadAndNoLongerOnASlowOne()
    {
        QFETCH(qint64, loadMs);
        QFETCH(QDateTime, startedAt);
        QFETCH(int, waitedMs);
        ScopedWorkDir dir;
        m_clock.setNow(startedAt);
        QWidget *mainWidget = nullptr;
        StartupHooks hooks;
        hooks.lockFilePath = dir.path() + QStringLiteral("/q.lock");
        hooks.createMainWindow = [&] {
            // The fake clock moves on by the simulated load time while the main window is being
            // created.
            m_clock.advance(loadMs);
            auto host = std::make_unique<FakeMainHost>();
            mainWidget = host->mainWidget();
            return host;
        };
        int waited = 0;
        bool splashShownThroughout = true;
        // Each step checks that the splash is there and visible and that the main window is still
        // hidden, then moves on 50 ms. A wait of 1850 ms is therefore 37 steps.
        hooks.waitStep = [&] {
            const QWidget *splash = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("frmSplash"))
                    splash = w;
            splashShownThroughout =
                splashShownThroughout && splash && splash->isVisible() && !mainWidget->isVisible();
            m_clock.advance(50);
            waited += 50;
        };
        Startup startup(hooks);
        QCOMPARE(startup.run(), Startup::Outcome::Running);
        QCOMPARE(waited, waitedMs);
        QVERIFY(splashShownThroughout);
        QVERIFY(mainWidget->isVisible());
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(w->objectName() != QLatin1String("frmSplash"));
        // Puts back the clock time that the other tests expect to find in the install marker.
        m_clock.setNow(QDateTime(QDate(2026, 12, 25), QTime(14, 3, 59)));
    }

    void startupReadsItsThreeSettingsAndNotesBadOnes()
    {
        ScopedWorkDir dir;
        // "abc" is refused and port 1 is used; Option1 at 7 is refused and the download format
        // falls back to 2. Both refusals go into one warning.
        SettingsStore::store(StoredKeys::GlobalPort, "abc");
        SettingsStore::store(StoredKeys::GlobalBaudRate, "9600");
        SettingsStore::store(StoredKeys::MainOption1, "7");
        int ports = 0;
        StartupHooks hooks;
        hooks.lockFilePath = dir.path() + QStringLiteral("/q.lock");
        hooks.createMainWindow = [] { return std::make_unique<FakeMainHost>(); };
        // Counts creations and returns a non-null pointer, which the test only checks for being
        // set.
        hooks.createSerialPort = [&] {
            ++ports;
            return reinterpret_cast<SerialPort *>(&ports);
        };
        hooks.waitStep = [this] { m_clock.advance(100); };
        m_dialogs.answer(UserDialogs::Ok);
        Startup startup(hooks);
        QCOMPARE(startup.run(), Startup::Outcome::Running);
        const SessionState &s = Global::state();
        QCOMPARE(s.portNumber, short(1));
        QCOMPARE(s.baudRate, 9600);
        QCOMPARE(s.downloadFormat, short(2));
        QCOMPARE(ports, 1);
        QVERIFY(s.theSerialPort);
        QCOMPARE(m_dialogs.messages.size(), 1);
        const QString text = m_dialogs.messages.first().text;
        QVERIFY(text.startsWith("Some stored settings could not be used:\r"));
        QVERIFY(text.contains("Global/Port holds \"abc\""));
        QVERIFY(text.contains("Main/Option1 holds \"7\""));
        QCOMPARE(m_dialogs.messages.first().icon, UserDialogs::Icon::Warning);
        // Clears the global before ports, whose address it holds, goes out of scope.
        Global::state().theSerialPort = nullptr;
    }

    void closingTheMainWindowStoresItsStatesAndThePort()
    {
        ScopedWorkDir dir;
        FakeMainHost *host = nullptr;
        QStringList released;
        StartupHooks hooks;
        hooks.lockFilePath = dir.path() + QStringLiteral("/q.lock");
        hooks.createMainWindow = [&] {
            auto h = std::make_unique<FakeMainHost>();
            host = h.get();
            return h;
        };
        int port = 0;
        hooks.createSerialPort = [&] { return reinterpret_cast<SerialPort *>(&port); };
        // Records the last log entry at the moment of release, which shows the port was closed
        // before it was released.
        hooks.releaseSerialPort = [&](SerialPort *) { released << host->log.last(); };
        hooks.waitStep = [this] { m_clock.advance(100); };
        Startup startup(hooks);
        QCOMPARE(startup.run(), Startup::Outcome::Running);

        // The third value, -1, is expected on disk as Option1=0; the other values appear as given.
        host->states = MainControlStates{1, 1, -1, "3", "40", "5", "60", 1};
        Global::state().portNumber = 4;
        host->log.clear();
        // Closing the main widget is what triggers the shutdown: control states are read, then the
        // port is closed.
        host->mainWidget()->close();
        QVERIFY(startup.hasShutDown());
        QCOMPARE(host->log, (QStringList{"controlStates", "closeSerialPort"}));
        QCOMPARE(released, QStringList{"closeSerialPort"}); // released after the port was closed
        QCOMPARE(Global::state().theSerialPort, nullptr);

        // On disk, not only in the store's cache.
        const QByteArray ini =
            fileBytes(QSettings(QStringLiteral("Quorvane"), QStringLiteral("Quorvane")).fileName());
        for (const char *line : {"chkGrid=1", "chkData=1", "Option1=0", "txtMinVt=3", "txtMaxVt=40",
                                 "txtMinHz=5", "txtMaxHz=60", "AutoRange=1", "Port=4"})
            QVERIFY2(ini.contains(line), line);
        // The settings file is not written at shutdown.
        QCOMPARE(fileBytes(SettingsFileName), firstStartSettingsBytes());
        // A second close does not store again.
        host->log.clear();
        // Once shut down, a second close logs nothing, so nothing is stored twice.
        host->mainWidget()->close();
        QVERIFY(host->log.isEmpty());
    }
};

QUORVANE_TEST_MAIN(tst_Startup)
#include "tst_startup.moc"
