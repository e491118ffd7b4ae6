#include "serialport.h"

#include "clock.h"
#include "global.h"
#include "serialglobal.h"
#include "sessionstate.h"
#include "settingsstore.h"

#include <QFileInfo>
#include <QSerialPort>

namespace {
constexpr qint64 ReadGapMs = 100;
constexpr int ProbeBaudRate = 19200;
constexpr int ProbeWaitMs = 10;
constexpr qint64 ProbeBufferSize = 101;
// Bound for handing the three probe bytes to the driver; a port that cannot take them
// in this time is not one we can use.
constexpr int ProbeWriteMs = 100;

QString portKey(int portNum)
{
    return QStringLiteral("COM") + QString::number(portNum);
}

bool openDevice(QSerialPort &port, int portNum)
{
    const QString device = SerialPort::deviceName(portNum);
    // An empty name would make QSerialPort try the /dev folder itself.
    if (device.isEmpty())
        return false;
    port.setPortName(device);
    // QSerialPort opens exclusively (lock file plus TIOCEXCL) and refuses anything that is
    // not a terminal device, so a plain file or a folder in the settings simply fails here.
    return port.open(QIODevice::ReadWrite);
}

// Raw 8N1 without any flow control, DTR and RTS held low. The results are ignored: a
// pseudo-terminal refuses DTR and RTS, and a port that opened is used as it is.
void applyLineSettings(QSerialPort &port, qint32 baudRate)
{
    port.setBaudRate(baudRate);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    port.setDataTerminalReady(false);
    port.setRequestToSend(false);
    port.clear(QSerialPort::Input);
    port.clear(QSerialPort::Output);
    port.clearError();
}

bool failed(const QSerialPort &port)
{
    return port.error() != QSerialPort::NoError && port.error() != QSerialPort::TimeoutError;
}
} // namespace

SerialPort::SerialPort() : portHandle(std::make_unique<QSerialPort>())
{
    // A hung-up line reads as ready and empty for ever; QSerialPort reports each such read as
    // a read or resource error and, for the former, keeps its notifier firing. The port is
    // closed from the event loop: QSerialPort is still inside its own read here.
    QObject::connect(portHandle.get(), &QSerialPort::errorOccurred, portHandle.get(),
                     [this](QSerialPort::SerialPortError error) {
                         if (openFlag &&
                             (error == QSerialPort::ReadError || error == QSerialPort::ResourceError))
                             QMetaObject::invokeMethod(
                                 portHandle.get(), [this] { loseLine(); }, Qt::QueuedConnection);
                     });
}

void SerialPort::setLineLostHandler(const void *owner, std::function<void()> handler)
{
    m_lineLostOwner = owner;
    m_lineLostHandler = std::move(handler);
}

void SerialPort::dropLineLostHandler(const void *owner)
{
    if (owner != m_lineLostOwner)
        return;
    m_lineLostOwner = nullptr;
    m_lineLostHandler = nullptr;
}

void SerialPort::loseLine()
{
    if (!openFlag ||
        !(portHandle->error() == QSerialPort::ReadError || portHandle->error() == QSerialPort::ResourceError))
        return;
    ClosePort();
    m_lineLost = true;
    // A copy: the handler may set another one.
    if (const std::function<void()> handler = m_lineLostHandler)
        handler();
}

SerialPort::~SerialPort()
{
    ClosePort();
}

bool SerialPort::InitPort(qint16 PortNum)
{
    ClosePort();
    if (!openDevice(*portHandle, PortNum))
        return false;
    portNo = PortNum;
    openFlag = -1;
    m_lineLost = false;
    // Unlimited: QSerialPort keeps what the driver delivers, so a whole survey stream fits
    // between two polls.
    portHandle->setReadBufferSize(0);
    applyLineSettings(*portHandle, Global::state().baudRate);
    return true;
}

void SerialPort::ClosePort()
{
    if (!openFlag)
        return;
    portHandle->close();
    openFlag = 0;
    ++m_closeCount;
}

qint16 SerialPort::IsPortValid(qint16 PortNum) const
{
    QSerialPort probe;
    if (!openDevice(probe, PortNum))
        return PortUnavailable;
    applyLineSettings(probe, ProbeBaudRate);

    qint16 result = PortAvailable;
    if (probe.write("AT\r", 3) != 3 ||
        (!probe.waitForBytesWritten(ProbeWriteMs) && probe.bytesToWrite() > 0)) {
        result = PortUnavailable;
    } else {
        Global::WaitMilliseconds(ProbeWaitMs);
        if (probe.bytesAvailable() == 0)
            probe.waitForReadyRead(0);
        if (failed(probe)) {
            result = PortUnavailable;
        } else if (probe.bytesAvailable() > 0) {
            const QByteArray reply = probe.read(ProbeBufferSize);
            if (reply.contains("OK"))
                result = PortModemAnswered;
        }
    }
    probe.close();
    return result;
}

bool SerialPort::LookForData()
{
    if (!openFlag)
        return false;
    if (portHandle->bytesAvailable() > 0)
        return true;
    // Takes in what the driver holds without waiting.
    portHandle->waitForReadyRead(0);
    return portHandle->bytesAvailable() > 0;
}

bool SerialPort::ReadBytes(char *rxbuf, qint32 rxbufSize, qint32 &numbytesread)
{
    numbytesread = 0;
    if (!openFlag)
        return false;
    const Clock &clock = Global::clock();
    const qint64 start = clock.tickMs();
    while (portHandle->bytesAvailable() == 0) {
        const qint64 elapsed = clock.tickMs() - start;
        if (elapsed >= ReadGapMs)
            return false;
        // Returns false only when the time left passed without a byte, or the device
        // failed; either way the read ends with nothing.
        if (!portHandle->waitForReadyRead(int(ReadGapMs - elapsed)) && portHandle->bytesAvailable() == 0)
            return false;
    }
    const qint64 count = qMin<qint64>(portHandle->bytesAvailable(), qMax(rxbufSize, 0));
    const qint64 got = portHandle->read(rxbuf, count);
    if (got < 0)
        return false;
    numbytesread = qint32(got);
    return true;
}

bool SerialPort::ReadBytes(QByteArray &rxbuf, qint32 &numbytesread)
{
    return ReadBytes(rxbuf.data(), qint32(rxbuf.size()), numbytesread);
}

QString SerialPort::defaultDeviceName(int portNum)
{
#ifdef Q_OS_WIN
    return portKey(portNum);
#else
    // USB adapters first: that is what a laptop has.
    if (portNum >= 1 && portNum <= 4)
        return QStringLiteral("/dev/ttyUSB") + QString::number(portNum - 1);
    if (portNum >= 5 && portNum <= 8)
        return QStringLiteral("/dev/ttyS") + QString::number(portNum - 5);
    return QString();
#endif
}

QString SerialPort::deviceName(int portNum)
{
    return SettingsStore::read(QStringLiteral("Ports"), portKey(portNum), defaultDeviceName(portNum));
}

QString SerialPort::deviceToolTip(int portNum)
{
    const QString device = deviceName(portNum);
#ifndef Q_OS_WIN
    const QFileInfo info(device);
    if (!device.isEmpty() && info.exists() && !(info.isReadable() && info.isWritable()))
        return device + QStringLiteral(" (no access: is your user in the dialout group?)");
#endif
    return device;
}
