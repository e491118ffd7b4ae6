#pragma once

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstring>

// Bytes in memory read the way a slow or flaky device gives them: never more than maxRead
// bytes per read (0: as many as asked), and one read, the failAtRead-th (1-based; 0: none),
// fails once. Reading on after the failure continues where the data stopped.
class ChoppyDevice final : public QIODevice
{
public:
    ChoppyDevice(const QByteArray &bytes, qint64 maxRead = 0, int failAtRead = 0)
        : m_bytes(bytes), m_maxRead(maxRead), m_failAtRead(failAtRead)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_pos + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (++m_reads == m_failAtRead)
            return -1;
        qint64 n = std::min<qint64>(maxSize, m_bytes.size() - m_pos);
        if (m_maxRead > 0)
            n = std::min(n, m_maxRead);
        if (n > 0)
            std::memcpy(data, m_bytes.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_pos = 0;
    qint64 m_maxRead;
    int m_failAtRead;
    int m_reads = 0;
};
