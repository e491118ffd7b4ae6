#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QSerialPort;

// One serial port of the PC, opened by number with the download's line settings and read by
// polling: no receive events are used by the callers, only the count of queued bytes. Port n
// is the device named by the stored setting "Ports"/"COM<n>".
class SerialPort final
{
public:
    static constexpr int FirstPort = 1;
    static constexpr int LastPort = 8;

    // Results of IsPortValid.
    static constexpr qint16 PortUnavailable = 0;
    static constexpr qint16 PortAvailable = 1;
    static constexpr qint16 PortModemAnswered = 2;

    SerialPort();
    ~SerialPort();
    Q_DISABLE_COPY_MOVE(SerialPort)

    // Closes the port, then opens port PortNum exclusively at the session's baud rate, 8N1, no
    // flow control, DTR and RTS low, both queues discarded. False when it cannot be opened;
    // the port is then closed and Port() keeps its old value.
    bool InitPort(qint16 PortNum);
    // Closes the port if it is open; always safe.
    void ClosePort();
    // Probes port PortNum on a handle of its own: 0 when it cannot be opened, 2 when something
    // answers "AT"+CR with a reply holding "OK" within 10 ms, else 1. Serves window events.
    qint16 IsPortValid(qint16 PortNum) const;
    // True when the port is open and at least one received byte is waiting.
    bool LookForData();
    // Waits up to 100 ms (without serving window events) for the first byte, then reads what
    // is queued into rxbuf from index 0, never more than rxbufSize bytes; the rest stays
    // queued. False on a closed port, on 100 ms of silence and on a read failure, with
    // numbytesread 0.
    bool ReadBytes(char *rxbuf, qint32 rxbufSize, qint32 &numbytesread);
    // The same with rxbuf.size() as the capacity; rxbuf keeps its size.
    bool ReadBytes(QByteArray &rxbuf, qint32 &numbytesread);
    // The number of the port last opened successfully.
    quint8 Port() const { return quint8(portNo); }
    bool isOpen() const { return openFlag != 0; }
    // Counts the closes of an open port, so a reader can tell that the port it was reading
    // has been closed (and perhaps opened again) under it.
    quint32 closeCount() const { return m_closeCount; }

    // A line that hangs up while open (a USB adapter pulled out) is closed at once, from the
    // event loop, instead of being read for ever; the handler then runs. lineLost() stays
    // true until the port is opened again. The owner drops its handler before it goes.
    void setLineLostHandler(const void *owner, std::function<void()> handler);
    void dropLineLostHandler(const void *owner);
    bool lineLost() const { return m_lineLost; }

    // The device that port n stands for on this computer.
    static QString deviceName(int portNum);
    static QString defaultDeviceName(int portNum);
    // The device name, with a hint when the device exists but this user may not use it.
    static QString deviceToolTip(int portNum);

private:
    qint16 openFlag = 0;
    std::unique_ptr<QSerialPort> portHandle;
    qint16 portNo = 0;
    quint32 m_closeCount = 0;
    bool m_lineLost = false;
    const void *m_lineLostOwner = nullptr;
    std::function<void()> m_lineLostHandler;

    void loseLine();
};
