#pragma once

#include "bytesource.h"

#include <QElapsedTimer>
#include <QSerialPort>

// A byte source over a real (or pseudo) serial device, read the way the program's port
// reads: take what is queued, wait up to 100 ms for a first byte without serving events.
class QSerialByteSource final : public ByteSource
{
public:
    bool open(const QString &device, int baud)
    {
        m_port.setPortName(device);
        if (!m_port.open(QIODevice::ReadWrite))
            return false;
        m_port.setBaudRate(baud);
        m_port.setDataBits(QSerialPort::Data8);
        m_port.setParity(QSerialPort::NoParity);
        m_port.setStopBits(QSerialPort::OneStop);
        m_port.setFlowControl(QSerialPort::NoFlowControl);
        m_port.clear();
        return true;
    }
    void close() { m_port.close(); }
    // Bytes received and not yet read.
    qint64 queued() const { return m_port.bytesAvailable(); }

    bool LookForData() override
    {
        if (!m_port.isOpen())
            return false;
        if (m_port.bytesAvailable() == 0)
            m_port.waitForReadyRead(0);
        return m_port.bytesAvailable() > 0;
    }

    bool ReadBytes(QByteArray &rxbuf, qint32 &numbytesread) override
    {
        if (!m_port.isOpen())
            return false;
        QElapsedTimer waited;
        waited.start();
        while (m_port.bytesAvailable() == 0) {
            const qint64 left = 100 - waited.elapsed();
            if (left <= 0)
                return false;
            m_port.waitForReadyRead(int(left));
        }
        const qint64 n = m_port.read(rxbuf.data(), rxbuf.size());
        if (n <= 0)
            return false;
        numbytesread = qint32(n);
        return true;
    }

private:
    QSerialPort m_port;
};
