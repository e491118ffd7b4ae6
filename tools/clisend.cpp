#include "clidownload.h"
#include "downloadarguments.h"
#include "safefile.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QTextStream>
#include <QThread>

#include <algorithm>

// The serial port's part of the download commands, apart so that decode and encode need no
// serial port library.
namespace CliDownload {

int send(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const Arguments a = Arguments::parse(args, {"--device", "--baud"});
    if (!a.problem.isEmpty())
        return usageError(err, a.problem);
    const std::optional<int> baud = a.number("--baud", 115200, 50, 4000000);
    if (!baud)
        return usageError(err, QStringLiteral("--baud takes a line speed such as 9600 or 115200"));
    const QString device = a.options.value("--device");
    if (device.isEmpty())
        return usageError(err, QStringLiteral("--device PATH is missing"));

    // A FIFO or a device would block or never end; no stream worth playing comes near the cap
    // (at 115200 baud, 64 MiB take an hour and a half).
    constexpr qint64 MaxStreamBytes = qint64(64) << 20;
    QByteArray stream;
    const AppError read = SafeFile::readAll(a.positional, stream, MaxStreamBytes);
    if (read.isError()) {
        err << "quorvane-cli: cannot read " << a.positional << ": " << read.description << "\n";
        return 2;
    }

    QSerialPort port;
    port.setPortName(device);
    if (!port.open(QIODevice::ReadWrite)) {
        err << "quorvane-cli: cannot open " << device << ": " << port.errorString() << "\n";
        return 2;
    }
    port.setBaudRate(*baud);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);

    // Ten bits a byte on the line (start, 8 data, stop). Pacing keeps a pseudo-terminal to
    // the rate a real line would have, in steps far shorter than the receiver's 100 ms gap.
    const double bytesPerMs = *baud / 10.0 / 1000.0;
    QElapsedTimer clock;
    clock.start();
    qsizetype sent = 0;
    while (sent < stream.size()) {
        const qsizetype due = std::min(stream.size(), qsizetype(clock.elapsed() * bytesPerMs) + 1);
        if (due > sent) {
            const qint64 n = port.write(stream.constData() + sent, due - sent);
            if (n < 0) {
                err << "quorvane-cli: writing to " << device << " failed: " << port.errorString() << "\n";
                return 2;
            }
            sent += n;
        }
        port.waitForBytesWritten(5);
        QThread::msleep(2);
    }
    while (port.bytesToWrite() > 0) {
        if (!port.waitForBytesWritten(1000)) {
            err << "quorvane-cli: writing to " << device << " failed: " << port.errorString() << "\n";
            return 2;
        }
    }
    out << "sent " << stream.size() << " bytes to " << device << " at " << *baud << " baud\n";
    return 0;
}

} // namespace CliDownload
