// The whole program in a hostile place: a working folder on a full or read-only file system,
// a settings store that cannot be written, and files of ours that are FIFOs or devices. Each
// failure is reported, nothing hangs, and no file that was there before is changed, emptied
// or cut short.

#include "downloadpoller.h"
#include "fakeclock.h"
#include "frmfileselect.h"
#include "frmmain.h"
#include "frmshowerror.h"
#include "global.h"
#include "ptyport.h"
#include "recordingdialogs.h"
#include "serialport.h"
#include "sessionstate.h"
#include "settingsfiles.h"
#include "settingsstore.h"
#include "shellfakes.h"
#include "shutdownsequence.h"
#include "startup.h"
#include "streamfixtures.h"
#include "testenv.h"
#include "tmpfsmount.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace SettingsFiles;

namespace {
// The plain texts of one error window: the description from Label2, the number from Label3 and the
// context from Label7.
struct ErrorWindow
{
    QString description;
    QString number;
    QString context;
};

// The files a start finds when the program has run here before.
const QByteArray kHistory = "/\r\n/surveys/field a\r\n";
const QByteArray kMarker = "Quorvane installed 01-02-2025 10:00:00\r\n";
// The second row holds 40, which a later test reads back as surveyGrid.at(1, 0).
const QByteArray kSurvey = "10,20,30\r\n40\r\n";

// A label's text without what only serves its display (line breaks, break hints).
QString plain(QString text)
{
    // Drops the zero-width space and the soft hyphen, the break hints a long path may carry, so
    // the texts compare as plain strings.
    text.remove(QChar(0x200B));
    text.remove(QChar(0x00AD));
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    return text;
}

// Maps each file name here to its bytes; QDir::Files lists neither folders nor hidden files.
// Comparing two snapshots shows whether any file was added, removed, changed, emptied or cut
// short.
QMap<QString, QByteArray> filesHere()
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir().entryList(QDir::Files))
        files.insert(name, fileBytes(name));
    return files;
}
} // namespace

class tst_HostileEnvironment : public QObject
{
    Q_OBJECT

    RecordingDialogs m_dialogs;
    // Advanced 250 ms at each wait step of the start, so waits end without real time passing.
    FakeClock m_clock;
    // The lock file lives outside the hostile folder, so it can always be created.
    QTemporaryDir m_lockDir;
    // The mount holding the settings store, made hostile by one test and restored in cleanup().
    std::unique_ptr<TmpfsMount> m_config;
    std::unique_ptr<Startup> m_startup;
    QList<ErrorWindow> m_errors;
    // Counts folders so that each hostile folder is a fresh mount: fs1, fs2 and so on.
    int m_folders = 0;

    // Null when no start has run or the main window is not a frmMain.
    frmMain *window() const { return m_startup ? dynamic_cast<frmMain *>(m_startup->mainWindow()) : nullptr; }

    // Every error window is answered and its texts kept.
    void recordErrorWindows(int count)
    {
        // Queues count handlers. Each records its window's texts and returns 0, which closes the
        // window.
        for (int i = 0; i < count; ++i)
            m_dialogs.onExec([this](QDialog &d) {
                auto &w = static_cast<frmShowError &>(d);
                m_errors << ErrorWindow{plain(w.Label2->text()), plain(w.Label3->text()),
                                        plain(w.Label7->text())};
                return 0;
            });
    }

    // A fresh small file system as the working folder, left hostile as the row says.
    std::unique_ptr<TmpfsMount> hostileFolder()
    {
        auto disk = std::make_unique<TmpfsMount>(TestEnvironment::instance()->workDir() +
                                                 QStringLiteral("/fs%1").arg(++m_folders));
        return disk;
    }

    // Returns whether the change succeeded. "full" fills the disk to 0 bytes free and "nearly
    // full" to 4096.
    static bool makeHostile(TmpfsMount &disk, const QString &how)
    {
        if (how == QLatin1String("read-only"))
            return disk.setReadOnly(true);
        // Nearly full: room for a lock file, say, but not for a file of any size beside it.
        return disk.fill(how == QLatin1String("nearly full") ? 4096 : 0);
    }

    // Writes the files of a folder used before. Without the marker, the start treats the folder as
    // a first run.
    void prepareFiles(bool marker)
    {
        writeBytes(SettingsFileName, firstStartSettingsBytes());
        writeBytes(HistoryFileName, kHistory);
        if (marker)
            writeBytes(MarkerFileName, kMarker);
        writeBytes(QStringLiteral("survey.txt"), kSurvey);
    }

    // Each start begins from a fresh session with no recorded errors. The wait step advances the
    // fake clock and processes events, so loops that wait make progress. The Startup is kept so
    // window() can reach the main window.
    Startup::Outcome start()
    {
        resetSession();
        m_errors.clear();
        StartupHooks hooks;
        hooks.createMainWindow = [] { return std::make_unique<frmMain>(); };
        hooks.createSerialPort = [] { return new SerialPort; };
        hooks.releaseSerialPort = [](SerialPort *port) { delete port; };
        hooks.waitStep = [this] {
            m_clock.advance(250);
            QCoreApplication::processEvents();
        };
        hooks.lockFilePath = m_lockDir.filePath(QStringLiteral("quorvane.lock"));
        m_startup = std::make_unique<Startup>(std::move(hooks));
        return m_startup->run();
    }

    // Leaves through the Exit menu so that shutdown runs, then destroys the Startup.
    void exitProgram()
    {
        if (frmMain *w = window())
            w->mnuExit->trigger();
        m_startup.reset();
    }

    // Returns a skip reason when the settings store is not on a mounted file system of its own; an
    // empty result means the test can run.
    QString wantRoot()
    {
        if (!m_config || !m_config->isMounted())
            return m_config ? m_config->skipReason() : QStringLiteral("no settings store of our own");
        return QString();
    }

private slots:
    void initTestCase()
    {
        Global::setDialogs(&m_dialogs);
        Global::setClock(&m_clock);
        // The settings store on a small file system of its own, before anything reads it.
        m_config = std::make_unique<TmpfsMount>(TestEnvironment::instance()->configDir());
        clearStoredSettings();
        // No serial port is found unless a test maps one.
        mapAllPortsAbsent();
    }

    void init()
    {
        m_dialogs.clear();
        m_errors.clear();
    }

    // Restores the settings store to writable after exitProgram(), so the next test starts and
    // stores normally.
    void cleanup()
    {
        exitProgram();
        QCOMPARE(m_dialogs.unexpected, 0);
        if (m_config) {
            m_config->unfill();
            m_config->setReadOnly(false);
        }
    }

    void cleanupTestCase() { m_config.reset(); }

    void hostile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("full") << "full";
        QTest::newRow("read-only") << "read-only";
    }

    void aFirstStartReportsAndLeavesNothingBehind_data() { hostile_data(); }
    void aFirstStartReportsAndLeavesNothingBehind()
    {
        QFETCH(QString, how);
        const QString skip = wantRoot();
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        auto disk = hostileFolder();
        ScopedWorkDir dir(disk->path());
        QVERIFY(makeHostile(*disk, how));

        // The history cannot be created (reported), the settings file neither (the same cause,
        // not reported again), so the default folder is unknown and the load stops.
        recordErrorWindows(2);
        // The program still runs and shows its window even though the load stopped.
        QCOMPARE(start(), Startup::Outcome::Running);
        QCOMPARE(m_errors.size(), 2);
        // A full disk is reported as DeviceIOError and a read-only one as PermissionDenied.
        const int code = how == QLatin1String("full") ? int(DeviceIOError) : int(PermissionDenied);
        QCOMPARE(m_errors[0].number, QStringLiteral("Error number %1").arg(code));
        QCOMPARE(m_errors[0].description, code == DeviceIOError ? QStringLiteral("Disk full")
                                                                 : QStringLiteral("The disk is read-only"));
        QVERIFY2(m_errors[0].context.contains(HistoryFileName), qPrintable(m_errors[0].context));
        QVERIFY2(m_errors[1].context.startsWith(QStringLiteral("Cannot correctly access Directory")),
                 qPrintable(m_errors[1].context));
        QVERIFY(window()->isVisible());
        // An empty map: not even a partial file was left.
        QCOMPARE(filesHere(), (QMap<QString, QByteArray>()));
    }

    void aStartAfterTheMarkerWasDeletedKeepsTheFiles_data() { hostile_data(); }
    void aStartAfterTheMarkerWasDeletedKeepsTheFiles()
    {
        QFETCH(QString, how);
        const QString skip = wantRoot();
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        auto disk = hostileFolder();
        ScopedWorkDir dir(disk->path());
        prepareFiles(false);
        const auto before = filesHere();
        // Made hostile only after the files were written, so they exist but cannot be changed.
        QVERIFY(makeHostile(*disk, how));

        // The first-run reset cannot write the marker: reported once for its three files.
        recordErrorWindows(1);
        QCOMPARE(start(), Startup::Outcome::Running);
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors[0].context.contains(MarkerFileName), qPrintable(m_errors[0].context));
        QCOMPARE(filesHere(), before);
        // The history that was read is still offered.
        QCOMPARE(Global::state().folderHistoryCount, 2);
    }

    void aFileSelectionReportsAndKeepsTheFiles_data() { hostile_data(); }
    void aFileSelectionReportsAndKeepsTheFiles()
    {
        QFETCH(QString, how);
        const QString skip = wantRoot();
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        auto disk = hostileFolder();
        ScopedWorkDir dir(disk->path());
        prepareFiles(true);
        QCOMPARE(start(), Startup::Outcome::Running);
        QVERIFY(m_dialogs.execWindows.isEmpty());
        const auto before = filesHere();
        // The start ran on a writable folder; only the file selection meets the hostile one.
        QVERIFY(makeHostile(*disk, how));

        // The user opens the survey of this folder; the history cannot be written.
        m_dialogs.onExec([&](QDialog &d) {
            auto &w = static_cast<frmFileSelect &>(d);
            w.show();
            w.setFolder(disk->path());
            const QList<QListWidgetItem *> items =
                w.File1->findItems(QStringLiteral("survey.txt"), Qt::MatchExactly);
            if (!items.isEmpty()) {
                const QPoint at = w.File1->visualItemRect(items.first()).center();
                QTest::mouseClick(w.File1->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(w.File1->viewport(), Qt::LeftButton, {}, at);
            }
            return 0;
        });
        recordErrorWindows(1);
        window()->mnuOpen->trigger();

        // The error window must follow the file window and come from the history write.
        QCOMPARE(m_dialogs.execWindows, (QList<QString>{"frmFileSelect", "frmShowError"}));
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors[0].context.contains(HistoryFileName), qPrintable(m_errors[0].context));
        QCOMPARE(filesHere(), before);
        // The survey itself was read.
        QCOMPARE(Global::state().surveyGrid.at(1, 0), 40.0);
    }

    void aDownloadReportsAndLeavesNoFile_data() { hostile_data(); }
    void aDownloadReportsAndLeavesNoFile()
    {
        QFETCH(QString, how);
        const QString skip = wantRoot();
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        auto disk = hostileFolder();
        ScopedWorkDir dir(disk->path());
        prepareFiles(true);
        PtyPort pty;
        QVERIFY(pty.isValid());
        // Mapped as port 1, so the start opens the serial port on the pty.
        pty.mapTo(1);
        QCOMPARE(start(), Startup::Outcome::Running);
        frmMain *w = window();
        QVERIFY(Global::state().theSerialPort->isOpen());
        const auto before = filesHere();
        QVERIFY(makeHostile(*disk, how));

        recordErrorWindows(1);
        const QByteArray stream = StreamFixtures::stream(0, "IMAGING", 25);
        std::atomic<bool> stop{false};
        // The nonblocking master and 20 ms polls let the thread check stop between writes. A
        // partial write advances done, a negative result adds 0, and any error other than EAGAIN
        // or EINTR ends the thread.
        std::thread sender([&] {
            ::fcntl(pty.master(), F_SETFL, ::fcntl(pty.master(), F_GETFL) | O_NONBLOCK);
            qsizetype done = 0;
            while (done < stream.size() && !stop) {
                pollfd out{pty.master(), POLLOUT, 0};
                if (::poll(&out, 1, 20) <= 0)
                    continue;
                const ssize_t n =
                    ::write(pty.master(), stream.constData() + done, size_t(stream.size() - done));
                if (n < 0 && errno != EAGAIN && errno != EINTR)
                    return;
                done += qMax<ssize_t>(n, 0);
            }
        });
        // Waits up to 30 s for one error and for the poller to stop downloading.
        QTRY_VERIFY_WITH_TIMEOUT(m_errors.size() == 1 && !w->poller().isDownloading(), 30000);
        // Set before join, so the sender leaves even if part of the stream is unwritten.
        stop = true;
        sender.join();

        QCOMPARE(m_dialogs.execWindows, QList<QString>{"frmShowError"});
        QCOMPARE(m_errors[0].number,
                 QStringLiteral("Error number %1")
                     .arg(how == QLatin1String("full") ? int(DeviceIOError) : int(PermissionDenied)));
        QCOMPARE(filesHere(), before);
        // Slot 0 keeps no file, since none was written.
        QCOMPARE(Global::state().slotFilePath[0], kNoFileSelectedYet);
        // Unmaps the pty before it is destroyed.
        mapAllPortsAbsent();
    }

    void exitReportsASettingsStoreThatCannotBeWritten_data()
    {
        hostile_data();
        QTest::newRow("nearly full") << "nearly full";
    }
    void exitReportsASettingsStoreThatCannotBeWritten()
    {
        QFETCH(QString, how);
        const QString skip = wantRoot();
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        // The working folder stays writable; only the settings store is made hostile.
        ScopedWorkDir dir;
        prepareFiles(true);
        QCOMPARE(start(), Startup::Outcome::Running);
        window()->chkGrid->setChecked(true);
        // The store holds chkGrid=0 while the box is checked, so exit has a changed value to
        // write.
        SettingsStore::store(QStringLiteral("Main"), QStringLiteral("chkGrid"), QStringLiteral("0"));
        QVERIFY(!SettingsStore::sync().isError());
        const QString store = SettingsStore::fileName();
        const QByteArray storeBefore = fileBytes(store);
        QVERIFY(storeBefore.contains("chkGrid=0"));
        QVERIFY(makeHostile(*m_config, how));

        // Answers the warning box that the failed store raises on exit.
        m_dialogs.answer(UserDialogs::Ok);
        window()->mnuExit->trigger();
        QVERIFY(m_startup->hasShutDown());
        QCOMPARE(m_dialogs.messages.size(), 1);
        const RecordingDialogs::Message box = m_dialogs.messages.first();
        QCOMPARE(box.title, QStringLiteral("Quorvane"));
        QVERIFY2(box.text.startsWith(QStringLiteral("The settings could not be stored in ") +
                                     QDir::toNativeSeparators(store)),
                 qPrintable(box.text));
        QCOMPARE(box.icon, UserDialogs::Icon::Warning);
        // The failed write left the store file exactly as it was.
        QCOMPARE(fileBytes(store), storeBefore);

        // Once the store can be written again, what was stored reaches it.
        m_config->unfill();
        m_config->setReadOnly(false);
        // The checked box is still held after the failure, so this sync writes chkGrid=1.
        QVERIFY(!SettingsStore::sync().isError());
        QVERIFY(fileBytes(store).contains("chkGrid=1"));
    }

    // Three names times two kinds gives six rows.
    void specialFilesInPlaceOfOursNeverHangTheStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        for (const QString &name : {SettingsFileName, HistoryFileName, MarkerFileName})
            for (const char *kind : {"fifo", "link to an endless device"})
                QTest::addRow("%s %s", qPrintable(name), kind) << name << QString::fromLatin1(kind);
    }

    void specialFilesInPlaceOfOursNeverHangTheStart()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        ScopedWorkDir dir;
        prepareFiles(true);
        // Removes our real file so the special file can take its name.
        QFile::remove(name);
        if (kind == QLatin1String("fifo"))
            QVERIFY(::mkfifo(QFile::encodeName(name).constData(), 0600) == 0);
        else if (!QFile::link(QFileInfo::exists(QStringLiteral("/dev/zero")) ? QStringLiteral("/dev/zero")
                                                                             : QStringLiteral("/dev/full"),
                              name))
            QSKIP("no endless device here");

        // Up to three error windows are answered, one per file the start touches.
        recordErrorWindows(3);
        QCOMPARE(start(), Startup::Outcome::Running);
        // Reported: the file could be neither read nor written over.
        QVERIFY(!m_errors.isEmpty());
        QVERIFY2(m_errors[0].description.contains(QStringLiteral("not a regular file")),
                 qPrintable(m_errors[0].description));
        QVERIFY2(m_errors[0].context.contains(name), qPrintable(m_errors[0].context));
        // Still what it was.
        struct stat st;
        // lstat does not follow the link, so a link is still seen as a link.
        QVERIFY(::lstat(QFile::encodeName(name).constData(), &st) == 0);
        QVERIFY(kind == QLatin1String("fifo") ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode));
        // Resets the recorder before cleanup() exits the program and checks it.
        m_dialogs.clear();
    }
};

QUORVANE_TEST_MAIN(tst_HostileEnvironment)
#include "tst_hostileenv.moc"
