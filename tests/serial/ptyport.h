#pragma once

#include "clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <thread>

// A pseudo-terminal standing in for a serial port: the test holds the master side and plays
// the device; the program opens the slave through the port settings.
class PtyPort
{
public:
    PtyPort();
    ~PtyPort();
    PtyPort(const PtyPort &) = delete;
    PtyPort &operator=(const PtyPort &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString path() const { return m_path; }
    int master() const { return m_master; }

    // Points "Ports"/"COM<portNum>" at this terminal.
    void mapTo(int portNum) const;
    // Sends bytes as the device.
    bool send(const QByteArray &bytes) const;
    // What the program sent, waiting up to timeoutMs for at least one byte.
    QByteArray receive(int timeoutMs) const;
    // Closes the master side: the terminal hangs up, as a serial line does when its USB
    // adapter is pulled out.
    void hangUp();

private:
    int m_master = -1;
    // Kept open so that the master never sees a hang-up between the program's opens.
    int m_slave = -1;
    QString m_path;
};

// Points "Ports"/"COM<n>" at a path that does not exist, for every port 1..8, so that no
// test ever touches a real device.
void mapAllPortsAbsent();
// Points "Ports"/"COM<portNum>" at device.
void mapPort(int portNum, const QString &device);

// Plays a modem on a terminal's master side: answers each "AT"+CR with reply, from a thread
// of its own so that the answer does not depend on the program serving events.
class ModemAnswerer
{
public:
    ModemAnswerer(int master, QByteArray reply);
    ~ModemAnswerer();
    ModemAnswerer(const ModemAnswerer &) = delete;
    ModemAnswerer &operator=(const ModemAnswerer &) = delete;

    int commandsSeen() const { return m_commands; }
    // Line speed of the terminal when the last command came in (B19200 and so on).
    unsigned speedAtCommand() const { return m_speed; }

private:
    void run();

    int m_master;
    QByteArray m_reply;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_commands{0};
    std::atomic<unsigned> m_speed{0};
    std::thread m_thread;
};

// The program's tick running slower than real time, so that the probe's 10 ms wait leaves a
// device played by a test thread ample real time to answer on a busy machine.
class SlowClock final : public Clock
{
public:
    explicit SlowClock(int factor) : m_factor(factor) { m_timer.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 tickMs() const override { return m_timer.elapsed() / m_factor; }

private:
    int m_factor;
    QElapsedTimer m_timer;
};
