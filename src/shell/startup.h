#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class MainWindowHost;
class QLockFile;
class SerialPort;
class frmSplash;

// What start-up needs from the rest of the program. Only createMainWindow is required.
struct StartupHooks
{
    // Builds frmMain, hidden; start-up then runs its load sequence.
    std::function<std::unique_ptr<MainWindowHost>()> createMainWindow;
    // theSerialPort: a new, closed port, and its release at shutdown. Hook for the serial
    // subsystem: [] { return new SerialPort; } and [](SerialPort *p) { delete p; }.
    std::function<SerialPort *()> createSerialPort;
    std::function<void(SerialPort *)> releaseSerialPort;
    // Serves window events for a short while; the splash wait calls it until 2 s have passed.
    std::function<void()> waitStep;
    // The single-instance lock; empty means defaultLockFilePath().
    QString lockFilePath;
};

// The program's start-up routine and, through the main window's Close, its shutdown.
class Startup final : public QObject
{
    Q_OBJECT

public:
    enum class Outcome
    {
        Refused, // another instance runs; nothing was read or written
        Ended,   // the load could not set its start values; the program ends
        Running, // the main window is shown; run the event loop
    };

    static constexpr qint64 SplashMinimumMs = 2000;

    explicit Startup(StartupHooks hooks);
    ~Startup() override;

    Outcome run();

    MainWindowHost *mainWindow() const { return m_main.get(); }
    // Lines about stored settings that could not be used; shown once the window is up.
    QStringList notes() const { return m_notes; }
    // Whether the shutdown has run (the program is ending).
    bool hasShutDown() const { return m_shutDown; }

    // The shutdown sequence, then the end of the event loop. Runs when the main window
    // closes; other windows are then discarded without their own closing actions.
    void shutdown();

    static QString defaultLockFilePath();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void releasePort();

    StartupHooks m_hooks;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<MainWindowHost> m_main;
    QStringList m_notes;
    bool m_shutDown = false;
};
