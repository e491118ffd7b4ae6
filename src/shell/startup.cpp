/*
 * Starts the program in a fixed order: the single-instance lock, the three stored settings, the
 * serial port, the splash, then the main window and its load sequence, and finally the window
 * itself with any notes collected along the way. Startup filters the main window's events so that
 * its Close runs shutdown once, which runs ShutdownSequence and ends the event loop. The serial
 * port lives in the shared session state. It is freed through the release hook at shutdown, after
 * an ended load, or in the destructor, and each of these paths clears the pointer so that a second
 * path finds nothing to free.
 */
#include "startup.h"

#include "appicons.h"
#include "clock.h"
#include "frmsplash.h"
#include "global.h"
#include "mainloadsequence.h"
#include "mainwindowhost.h"
#include "sessionstate.h"
#include "settingsstore.h"
#include "shutdownsequence.h"
#include "userdialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QIcon>
#include <QLockFile>
#include <QTimer>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// A nested event loop of 20 ms lets the splash keep painting and answering events while start-up
// waits.
void defaultWaitStep()
{
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

Startup::Startup(StartupHooks hooks) : m_hooks(std::move(hooks))
{
    if (!m_hooks.waitStep)
        m_hooks.waitStep = defaultWaitStep;
    if (m_hooks.lockFilePath.isEmpty())
        m_hooks.lockFilePath = defaultLockFilePath();
}

Startup::~Startup()
{
    // The filter is removed before the window is destroyed; the port is then released unless
    // shutdown or an ended load has already cleared it.
    if (m_main && m_main->mainWidget())
        m_main->mainWidget()->removeEventFilter(this);
    m_main.reset();
    releasePort();
}

QString Startup::defaultLockFilePath()
{
    QString name = QStringLiteral("Quorvane");
#ifdef Q_OS_UNIX
    // The temp folder is shared by all users; each user may run the program once.
    name += QLatin1Char('-') + QString::number(getuid());
#endif
    return QDir::temp().filePath(name + QStringLiteral(".lock"));
}

Startup::Outcome Startup::run()
{
    SessionState &state = Global::state();
    // The program's icon, once for every window and box (About shows it too).
    QApplication::setWindowIcon(QIcon(AppIcons::program()));

    // 1. One instance only. A lock left by a crashed instance is stale and taken over.
    m_lock = std::make_unique<QLockFile>(m_hooks.lockFilePath);
    // With a stale time of 0, age never makes a lock stale; only a lock whose owning process is
    // gone is taken over. tryLock(0) tries once and does not wait.
    m_lock->setStaleLockTime(0);
    // Only LockFailedError, meaning a live holder, refuses the start; any other lock error falls
    // through and the program runs without the lock.
    if (!m_lock->tryLock(0) && m_lock->error() == QLockFile::LockFailedError) {
        Global::dialogs().message(nullptr, kProgramTitle,
                                  kProgramTitle + QStringLiteral(" is already running!"),
                                  UserDialogs::Icon::Warning, UserDialogs::Ok);
        m_lock.reset();
        return Outcome::Refused;
    }
    // A temp folder we cannot lock in does not stop the program.

    // 2. The three stored settings.
    QString note;
    // A read may leave a sentence in note; std::exchange moves it into m_notes and empties note
    // for the next read, so no note is listed twice.
    state.downloadFormat = SettingsStore::readInt16(StoredKeys::DownloadOptionOpt, &note);
    if (!note.isEmpty())
        m_notes.append(std::exchange(note, QString()));
    state.portNumber = SettingsStore::readInt16(StoredKeys::GlobalPort, &note);
    if (!note.isEmpty())
        m_notes.append(std::exchange(note, QString()));
    state.baudRate = SettingsStore::readInt32(StoredKeys::GlobalBaudRate, &note);
    if (!note.isEmpty())
        m_notes.append(std::exchange(note, QString()));

    // 3. theSerialPort, closed.
    if (m_hooks.createSerialPort)
        state.theSerialPort = m_hooks.createSerialPort();

    // 4. The splash.
    auto splash = std::make_unique<frmSplash>();
    QCoreApplication::processEvents();
    splash->show();

    // 5, 6. Load the main window hidden; its load sequence runs here.
    const qint64 start = Global::clock().tickMs();
    Q_ASSERT_X(m_hooks.createMainWindow, "Startup::run", "no main window factory");
    m_main = m_hooks.createMainWindow();
    QWidget *window = m_main->mainWidget();
    if (window)
        window->installEventFilter(this);
    MainLoadSequence load(*m_main);
    const MainLoadSequence::Result result = load.run();
    m_notes += load.notes();
    // The splash, the filter, the window and the port all go here; m_lock stays held until Startup
    // itself is destroyed.
    if (result == MainLoadSequence::Result::ProgramEnded) {
        splash.reset();
        if (window)
            window->removeEventFilter(this);
        m_main.reset();
        releasePort();
        return Outcome::Ended;
    }

    // 7. The splash stays at least 2 s; a longer load adds no wait.
    while (Global::clock().tickMs() - start < SplashMinimumMs)
        m_hooks.waitStep();

    // 8.
    splash->hide();
    if (window)
        window->show();
    splash.reset();

    if (!m_notes.isEmpty())
        Global::dialogs().message(window, kProgramTitle,
                                  QStringLiteral("Some stored settings could not be used:\r") +
                                      m_notes.join(QLatin1Char('\r')),
                                  UserDialogs::Icon::Warning, UserDialogs::Ok);
    return Outcome::Running;
}

bool Startup::eventFilter(QObject *watched, QEvent *event)
{
    // m_shutDown makes any later Close of the window pass through without a second shutdown.
    if (event->type() == QEvent::Close && m_main && watched == m_main->mainWidget() && !m_shutDown)
        shutdown();
    return QObject::eventFilter(watched, event);
}

void Startup::shutdown()
{
    if (m_shutDown || !m_main)
        return;
    m_shutDown = true;
    ShutdownSequence(*m_main, m_hooks.releaseSerialPort).run();
    QCoreApplication::exit(0);
}

void Startup::releasePort()
{
    SessionState &state = Global::state();
    if (state.theSerialPort && m_hooks.releaseSerialPort)
        m_hooks.releaseSerialPort(state.theSerialPort);
    state.theSerialPort = nullptr;
}
