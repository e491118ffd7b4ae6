/*
 * Opens a pseudo-terminal pair: the test reads and writes the master side, and mapPort stores the
 * slave's path under "Ports"/"COM<n>", so the program opens the slave as its serial port. hangUp
 * closes only the master, to simulate a lost line. ModemAnswerer's constructor starts a thread
 * that polls a master descriptor, counts each "AT"+CR, records the line speed at that moment and
 * writes the reply. Its destructor raises the stop flag and joins that thread.
 */
#include "ptyport.h"

#include "settingsstore.h"
#include "testenv.h"

#include <QDir>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPort::PtyPort()
{
    char name[256] = {};
    // On failure both descriptors are -1, so isValid is false and the path stays empty.
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    // Raw from the start: a cooked line discipline would echo the device's bytes back
    // whenever the program has the port closed.
    termios tio{};
    if (::tcgetattr(m_slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
    }
    m_path = QString::fromLocal8Bit(name);
}

PtyPort::~PtyPort()
{
    // Only descriptors still open are closed; hangUp has already set the master to -1, so it is
    // not closed twice.
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

void PtyPort::hangUp()
{
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

void PtyPort::mapTo(int portNum) const
{
    mapPort(portNum, m_path);
}

bool PtyPort::send(const QByteArray &bytes) const
{
    qsizetype done = 0;
    // Loops because write may take only part of the buffer; a zero or failed write returns false.
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QByteArray PtyPort::receive(int timeoutMs) const
{
    QByteArray got;
    pollfd pfd{m_master, POLLIN, 0};
    // Waits up to timeoutMs for the first bytes, then keeps reading while more arrive within 20
    // ms. For example, with timeoutMs 500, bytes at 100 ms and 110 ms and then silence, it returns
    // at about 130 ms.
    while (::poll(&pfd, 1, got.isEmpty() ? timeoutMs : 20) > 0 && (pfd.revents & POLLIN)) {
        char buf[256];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, n);
    }
    return got;
}

void mapPort(int portNum, const QString &device)
{
    SettingsStore::store(QStringLiteral("Ports"), QStringLiteral("COM") + QString::number(portNum), device);
}

void mapAllPortsAbsent()
{
    const QString dir = TestEnvironment::instance()->workDir();
    for (int n = 1; n <= 8; ++n)
        mapPort(n, QDir(dir).filePath(QStringLiteral("absent-device-%1").arg(n)));
}

// m_thread is declared last, so it is built after m_master, m_reply and the atomics, and run never
// sees them unset.
ModemAnswerer::ModemAnswerer(int master, QByteArray reply)
    : m_master(master), m_reply(std::move(reply)), m_thread([this] { run(); })
{
}

ModemAnswerer::~ModemAnswerer()
{
    // run checks m_stop on every 5 ms poll, so join returns soon after the flag is set.
    m_stop = true;
    m_thread.join();
}

void ModemAnswerer::run()
{
    QByteArray heard;
    pollfd pfd{m_master, POLLIN, 0};
    while (!m_stop) {
        if (::poll(&pfd, 1, 5) <= 0 || !(pfd.revents & POLLIN))
            continue;
        char buf[256];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            continue;
        heard.append(buf, n);
        qsizetype at;
        // Handles several commands in one read, and keeps a partial command in heard until the
        // rest arrives. For example, "ATAT\r" finds "AT\r" at 2, and 5 bytes are removed.
        while ((at = heard.indexOf("AT\r")) >= 0) {
            heard.remove(0, at + 3);
            // The master reports the slave's settings.
            termios tio{};
            if (::tcgetattr(m_master, &tio) == 0)
                m_speed = unsigned(::cfgetospeed(&tio));
            ++m_commands;
            // A failed write ends the thread; no further commands are counted.
            if (!m_reply.isEmpty() && ::write(m_master, m_reply.constData(), size_t(m_reply.size())) < 0)
                return;
        }
    }
}
