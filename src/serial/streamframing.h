#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class ByteSource;

// The instrument's stream as the receive loop collects it: up to 32800 bytes (a little
// more from the last read), a header tag in the first 21 bytes, then 32768 data bytes.
class StreamFraming
{
public:
    static constexpr int BufferSize = 34001;   // streamBuffer, index 0..34000
    static constexpr int ReadSize = 2001;      // rxbuf of one read
    static constexpr int ReadStop = 32800;     // the loop stops once this many have arrived
    static constexpr int CleanMinimum = 32794; // fewest bytes of a stream that ended on a gap
    static constexpr int HeaderWindow = 21;
    static constexpr int TagLength = 7;
    static constexpr int DataBytes = 32768;

    // "RESISTY" for format 1, "IMAGING" for anything else.
    static QByteArray headerTag(int downloadFormat);

    // 1-based position just after the tag when it starts within the first 21 bytes (any
    // case), else 0.
    static int findDataStart(const QByteArray &stream, int downloadFormat);

    // Bytes the next read may take: never past the end of streamBuffer.
    static int readRoom(int receivedCount)
    {
        const int room = BufferSize - receivedCount;
        return room < ReadSize ? room : ReadSize;
    }
};

// The received stream of one download.
struct ReceivedStream
{
    QByteArray streamBuffer = QByteArray(StreamFraming::BufferSize, '\0');
    int receivedCount = 0;
    bool timedOut = false; // ended on a gap short of the clean minimum

    // Takes the bytes of a finished capture, as if they had arrived in one piece followed by
    // silence. More than the buffer holds is refused (false).
    bool assign(const QByteArray &bytes);
};

// The receive loop: reads until 32800 bytes have arrived or a read comes back empty.
// afterRead runs after every read with the bytes received so far (the window serves its
// events and moves its bar there); when it returns false the stream ends there as on a gap.
// A stream of 32794 bytes or more counts as not timed out.
ReceivedStream receiveStream(ByteSource &source, const std::function<bool(int receivedCount)> &afterRead);
