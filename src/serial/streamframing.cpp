/*
 * Finds the instrument's header tag and collects the stream into a fixed 34001-byte buffer, either
 * read live from a ByteSource or copied from a finished capture. The 1-based position that
 * findDataStart returns is the dataStart that the decoder's routines take.
 */
#include "streamframing.h"

#include "bytesource.h"

#include <cstring>

QByteArray StreamFraming::headerTag(int downloadFormat)
{
    return downloadFormat == 1 ? QByteArrayLiteral("RESISTY") : QByteArrayLiteral("IMAGING");
}

int StreamFraming::findDataStart(const QByteArray &stream, int downloadFormat)
{
    const QByteArray tag = headerTag(downloadFormat);
    const QByteArray window = stream.left(HeaderWindow);
    // p runs from 1 to 20 and tests a tag starting at 0-based index p-1. A tag at bytes 0..6 gives
    // p = 1 and returns 8, the 1-based position of byte index 7. Near the end mid() returns fewer
    // than 7 characters, and these never match.
    for (int p = 1; p <= HeaderWindow - 1; ++p) {
        if (window.mid(p - 1, TagLength).toUpper() == tag)
            return p + TagLength;
    }
    return 0;
}

bool ReceivedStream::assign(const QByteArray &bytes)
{
    if (bytes.size() > StreamFraming::BufferSize)
        return false;
    // The buffer is zeroed first, so every byte past the capture reads as 0, the same as a live
    // buffer that was never filled.
    streamBuffer.fill('\0', StreamFraming::BufferSize);
    std::memcpy(streamBuffer.data(), bytes.constData(), size_t(bytes.size()));
    receivedCount = int(bytes.size());
    timedOut = receivedCount < StreamFraming::CleanMinimum;
    return true;
}

ReceivedStream receiveStream(ByteSource &source, const std::function<bool(int)> &afterRead)
{
    ReceivedStream s;
    QByteArray rxbuf;
    while (s.receivedCount < StreamFraming::ReadStop) {
        // The last read before the stop may bring up to a full rxbuf; keep it inside
        // streamBuffer rather than overrunning it.
        rxbuf.resize(StreamFraming::readRoom(s.receivedCount));
        qint32 n = 0;
        if (!source.ReadBytes(rxbuf, n)) {
            s.timedOut = true;
            break;
        }
        // The count is clamped to 0..rxbuf.size(), so the memcpy below never copies past what was
        // read or past the buffer.
        if (n < 0)
            n = 0;
        if (n > rxbuf.size())
            n = int(rxbuf.size());
        std::memcpy(s.streamBuffer.data() + s.receivedCount, rxbuf.constData(), size_t(n));
        s.receivedCount += n;
        if (afterRead && !afterRead(s.receivedCount)) {
            s.timedOut = true;
            break;
        }
    }
    // A stream this long counts as complete even when it ended on a failed read or a refusal from
    // afterRead.
    if (s.receivedCount >= StreamFraming::CleanMinimum)
        s.timedOut = false;
    return s;
}
