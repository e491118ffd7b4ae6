/*
 * Implements the `decode` and `encode` commands of the command-line tool. `decode` plays a saved
 * capture through the program's own receive loop, with a `CaptureSource` that serves bytes as if
 * all of them had been queued at the port. It then checks the framing and writes the download
 * files with `DownloadOutput`, exactly as the program would. `encode` reads a survey file and
 * builds the byte stream that `decode` accepts: zero preamble, tag, 7-bit reading pairs, then zero
 * trailer. Every failure leads to exit status 1 or 2, printed through `usageError` or a message on
 * err.
 */
#include "clidownload.h"
#include "downloadarguments.h"

#include "bytesource.h"
#include "clock.h"
#include "downloadoutput.h"
#include "global.h"
#include "safefile.h"
#include "streamframing.h"
#include "surveygrid.h"
#include "surveyreader.h"
#include "writeguard.h"

#include <QFile>
#include <QTextStream>

#include <cmath>
#include <cstring>
#include <optional>

namespace {

// A saved capture played as if it had all been waiting in the port's queue: each read takes
// what the program's read would, and the loop stops where the program's loop stops.
class CaptureSource final : public ByteSource
{
public:
    // Keeps a reference to bytes, not a copy, so the capture must outlive the source.
    explicit CaptureSource(const QByteArray &bytes) : m_bytes(bytes) {}

    // Reports data for as long as unread bytes remain. Once the capture is used up, the receive
    // loop sees what it would see on a gap.
    bool LookForData() override { return m_next < m_bytes.size(); }

    bool ReadBytes(QByteArray &rxbuf, qint32 &numbytesread) override
    {
        // Each read fills as much of the caller's buffer as remains. For example, a 4096-byte
        // buffer with 10 bytes left receives 10. If nothing is left, the read fails.
        numbytesread = qint32(qMin(rxbuf.size(), m_bytes.size() - m_next));
        if (numbytesread <= 0)
            return false;
        std::memcpy(rxbuf.data(), m_bytes.constData() + m_next, size_t(numbytesread));
        m_next += numbytesread;
        return true;
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_next = 0;
};

} // namespace

namespace CliDownload {

// Prints the problem and the usage lines to err, and returns the usage exit status 2.
int usageError(QTextStream &err, const QString &problem)
{
    err << "quorvane-cli: " << problem << "\nUsage:\n" << CliDownload::usage();
    return 2;
}

const char kDecodeHelp[] = "Usage: quorvane-cli decode STREAM [--format 1|2] [--stamp TEXT] [--dir DIR]\n"
                           "Write the three files of a download from the instrument stream saved in\n"
                           "STREAM, as the program does, and print the zoom window's report list.\n"
                           "A capture longer than a download takes is read as the program would have\n"
                           "read it had it all been waiting (at most 34001 bytes); a note on standard\n"
                           "error says how many bytes were taken.\n"
                           "\n"
                           "  --format 1|2   the stream's tag: 1 RESISTY, 2 IMAGING (default 2)\n"
                           "  --stamp TEXT   the files' date stamp, such as '25Dec26 14-03-59'\n"
                           "                 (default: now)\n"
                           "  --dir DIR      write the files into DIR (default: the current folder)\n"
                           "\n"
                           "Exit status: 0 when the files were written; 1 when the program would refuse\n"
                           "the stream (nothing is written); 2 on a usage error or a file that cannot be\n"
                           "read or written.\n";

const char kEncodeHelp[] = "Usage: quorvane-cli encode SURVEY [--format 1|2] [--preamble N] [--trailer N]\n"
                           "           -o STREAM\n"
                           "Build the stream the instrument would send for the survey file SURVEY\n"
                           "(whole readings 0 to 16383) and write it to STREAM.\n"
                           "\n"
                           "  --format 1|2    the tag: 1 RESISTY, 2 IMAGING (default 2)\n"
                           "  --preamble N    zero bytes before the tag (default 0)\n"
                           "  --trailer N     zero bytes after the readings (default: up to 32800 bytes)\n"
                           "  -o STREAM       the file to write\n"
                           "\n"
                           "Exit status: 0 when the stream was written; 2 on a usage error, a survey that\n"
                           "cannot be read or sent, or a file that cannot be written.\n";

const char kSendHelp[] = "Usage: quorvane-cli send STREAM --device PATH [--baud N]\n"
                         "Play the bytes of STREAM into the serial device PATH at the pace of the line,\n"
                         "as the instrument sends a survey.\n"
                         "\n"
                         "  --device PATH   the serial device, such as /dev/ttyUSB0\n"
                         "  --baud N        the line speed (default 115200)\n"
                         "\n"
                         "Exit status: 0 when every byte was sent; 2 on a usage error or when the\n"
                         "stream cannot be read or the device opened or written.\n";

QString usage()
{
    return QStringLiteral(
        "  quorvane-cli decode STREAM [--format 1|2] [--stamp TEXT] [--dir DIR]\n"
        "  quorvane-cli encode SURVEY [--format 1|2] [--preamble N] [--trailer N] -o STREAM\n"
        "  quorvane-cli send STREAM --device PATH [--baud N]\n");
}

// The source never pauses, so the stream ends where `receiveStream` stops reading or where the
// capture runs out. No options are passed to it.
ReceivedStream takeCapture(const QByteArray &capture)
{
    CaptureSource source(capture);
    return receiveStream(source, {});
}

// Fills the stream out to `StreamFraming::ReadStop` bytes after the preamble, tag and data bytes.
// If those already reach or pass that length, the trailer is 0 instead of negative.
int defaultTrailer(int preamble)
{
    const int trailer =
        StreamFraming::ReadStop - (preamble + StreamFraming::TagLength + StreamFraming::DataBytes);
    return trailer > 0 ? trailer : 0;
}

int decode(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const Arguments a = Arguments::parse(args, {"--format", "--stamp", "--dir"});
    if (!a.problem.isEmpty())
        return usageError(err, a.problem);
    // The format defaults to 2 and must be 1 or 2; any other value is a usage error.
    const std::optional<int> format = a.number("--format", 2, 1, 2);
    if (!format)
        return usageError(err, QStringLiteral("--format takes 1 or 2"));

    QFile file;
    const AppError opened = SafeFile::openForReading(file, a.positional);
    if (opened.isError()) {
        err << "quorvane-cli: cannot read " << a.positional << ": " << opened.description << "\n";
        return 2;
    }
    // More than a download can hold is never needed: the receive loop stops before that.
    const QByteArray bytes = file.read(StreamFraming::BufferSize);
    if (file.error() != QFileDevice::NoError) {
        err << "quorvane-cli: cannot read " << a.positional << ": " << file.errorString() << "\n";
        return 2;
    }
    const ReceivedStream stream = takeCapture(bytes);
    // Uses the file's full size, not the bytes read, so a capture longer than the buffer still
    // produces the note.
    const qint64 captured = file.size();
    if (captured > stream.receivedCount)
        err << "quorvane-cli: " << a.positional << " holds " << captured
            << " bytes; the program takes the first " << stream.receivedCount
            << " (its reads stop at the one that reaches " << StreamFraming::ReadStop
            << " bytes), the rest is ignored.\n";
    const int dataStart = StreamFraming::findDataStart(stream.streamBuffer, *format);
    // A data start of 0 means the tag for this format was not found. Either that or a timeout
    // refuses the stream with status 1, before any file is written.
    if (stream.timedOut || dataStart == 0) {
        err << "File not cleanly received.\n";
        return 1;
    }

    const QString stamp = a.options.value("--stamp");
    // Without `--stamp`, the files are named from the clock's current time. With it, the given
    // text is used as the stamp.
    const DownloadFileNames names = stamp.isEmpty()
                                        ? DownloadFileNames::fromDateTime(Global::clock().now(), {})
                                        : DownloadFileNames::fromStamp(stamp);
    DownloadOutput output(stream, dataStart, names, a.options.value("--dir"));
    DownloadProgress quiet;
    // Writes the files with a progress object that reports nothing. An error carries both its
    // description and its code to err.
    const AppError e = output.run(quiet);
    if (e.isError()) {
        err << "quorvane-cli: writing the files of " << names.stamp << " failed: " << e.description
            << " (error " << e.code << ")\n";
        return 2;
    }
    // The report list goes to out, one item per line; only the exit status and the messages go to
    // err.
    for (const QString &item : output.reportList())
        out << item << "\n";
    return 0;
}

// Produces 2 × 128 × 128 = 32768 reading bytes between the preamble and the trailer. On the first
// reading that cannot be sent, it returns an empty array and sets reason when reason is given.
QByteArray encodeStream(const SurveyGrid &grid, int format, int preamble, int trailer, QString *reason)
{
    QByteArray s(preamble, '\0');
    s += StreamFraming::headerTag(format);
    // The column is the outer loop and the row the inner one, so the readings go out column by
    // column, each column running down rows 0..127.
    for (int c = 0; c < 128; ++c) {
        for (int r = 0; r < 128; ++r) {
            const double v = grid.at(r, c);
            // Refuses negatives, values above 16383, fractions and NaN; NaN fails both
            // comparisons.
            if (!(v >= 0 && v <= 16383) || v != std::floor(v)) {
                if (reason)
                    *reason =
                        QStringLiteral("the reading %1 at row %2, column %3 is not a whole number from 0 "
                                       "to 16383")
                            .arg(v)
                            .arg(r)
                            .arg(c);
                return QByteArray();
            }
            const int n = int(v);
            // Low 7 bits, then high 7 bits. For example, 300 is sent as 44 then 2, because 2 × 128
            // + 44 = 300; 16383 is sent as 127, 127.
            s += char(n & 127);
            s += char((n >> 7) & 127);
        }
    }
    s += QByteArray(trailer, '\0');
    return s;
}

int encode(const QStringList &args, QTextStream &, QTextStream &err)
{
    const Arguments a = Arguments::parse(args, {"--format", "--preamble", "--trailer", "-o"});
    if (!a.problem.isEmpty())
        return usageError(err, a.problem);
    // Preamble must be parsed first, because the default trailer depends on it.
    const std::optional<int> format = a.number("--format", 2, 1, 2);
    const std::optional<int> preamble = a.number("--preamble", 0, 0, 100000);
    if (!format || !preamble)
        return usageError(err, QStringLiteral("--format takes 1 or 2, --preamble a count of bytes"));
    const std::optional<int> trailer = a.number("--trailer", defaultTrailer(*preamble), 0, 100000);
    if (!trailer)
        return usageError(err, QStringLiteral("--trailer takes a count of bytes"));
    const QString target = a.options.value("-o");
    if (target.isEmpty())
        return usageError(err, QStringLiteral("-o STREAM is missing"));

    // The target is checked before the survey is read, with the survey path passed to the guard as
    // well. A refusal ends with status 2 and reads nothing.
    const QString refusal = WriteGuard::refusal(target, WriteGuard::Writes::Export, {a.positional});
    if (!refusal.isEmpty()) {
        err << "quorvane-cli: " << refusal << "\n";
        return 2;
    }
    SurveyGrid grid;
    SurveyReader reader(grid, 1);
    // Only `Finished` counts as success. The message shows the reader's error when it has one, and
    // otherwise its overflow message.
    if (reader.readAll(a.positional) != SurveyReader::Status::Finished) {
        err << "quorvane-cli: cannot read the survey " << a.positional << ": "
            << (reader.error().isError() ? reader.error().description : reader.overflowMessage()) << "\n";
        return 2;
    }
    QString reason;
    const QByteArray stream = encodeStream(grid, *format, *preamble, *trailer, &reason);
    // An empty result can only come from a reading that could not be encoded, because the tag
    // alone makes the stream non-empty.
    if (stream.isEmpty()) {
        err << "quorvane-cli: " << a.positional << ": " << reason << "\n";
        return 2;
    }
    const AppError written = SafeFile::write(target, stream);
    if (written.isError()) {
        err << "quorvane-cli: cannot write " << target << ": " << written.description << "\n";
        return 2;
    }
    return 0;
}

} // namespace CliDownload
