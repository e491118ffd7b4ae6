#pragma once

#include "bytesource.h"

#include <QByteArray>

#include <deque>
#include <functional>

// Plays a scripted stream: each piece is what the driver has queued at one read; an empty
// piece is a pause of 100 ms (the read comes back empty). After the script, every read is
// a pause.
class FakeByteSource final : public ByteSource
{
public:
    void queue(const QByteArray &bytes) { m_pieces.push_back(bytes); }
    void pause() { m_pieces.push_back(QByteArray()); }
    void clear() { m_pieces.clear(); }
    // Splits bytes into pieces of at most chunk bytes.
    void queueInChunks(const QByteArray &bytes, int chunk)
    {
        for (qsizetype at = 0; at < bytes.size(); at += chunk)
            queue(bytes.mid(at, chunk));
    }

    bool LookForData() override { return open && !m_pieces.empty() && !m_pieces.front().isEmpty(); }

    bool ReadBytes(QByteArray &rxbuf, qint32 &numbytesread) override
    {
        ++reads;
        largestRequest = std::max(largestRequest, int(rxbuf.size()));
        if (onRead)
            onRead(reads);
        if (!open || m_pieces.empty())
            return false;
        QByteArray &piece = m_pieces.front();
        if (piece.isEmpty()) {
            m_pieces.pop_front();
            return false;
        }
        const qsizetype n = std::min(piece.size(), rxbuf.size());
        std::copy(piece.constData(), piece.constData() + n, rxbuf.data());
        numbytesread = qint32(n);
        piece.remove(0, n);
        if (piece.isEmpty())
            m_pieces.pop_front();
        return true;
    }

    qsizetype queuedBytes() const
    {
        qsizetype n = 0;
        for (const QByteArray &p : m_pieces)
            n += p.size();
        return n;
    }

    bool open = true;
    int reads = 0;
    int largestRequest = 0;
    std::function<void(int read)> onRead; // runs at the start of every read

private:
    std::deque<QByteArray> m_pieces;
};
