#pragma once

#include <QByteArray>

// Where a download takes its bytes from: the serial port in the program, a fake or a
// pseudo-terminal in tests.
class ByteSource
{
public:
    virtual ~ByteSource() = default;

    // True when the port is open and at least one received byte is queued.
    virtual bool LookForData() = 0;

    // Fills rxbuf from index 0 with what is queued, never more than rxbuf.size() bytes, and
    // sets numbytesread. Waits up to 100 ms for a first byte without serving window events;
    // false when nothing came in that time, on a read failure or when the port is closed.
    virtual bool ReadBytes(QByteArray &rxbuf, qint32 &numbytesread) = 0;
};
