// A download from the instrument's bytes: the receive loop, the header search, the
// synchronisation check and the three files, kept in memory (a file per input on disk or
// tmpfs costs more than the decoding; the checked writing has tests of its own).
//
// Input: one control byte, then the bytes as they arrive. Control byte: bit 0 picks the
// format (0: "IMAGING", 1: "RESISTY"), bits 1..7 how many bytes one read brings at most
// (times 16; 0: as many as the read asks for). The input ends as a silent line ends.
//
// Besides crashes and leaks it checks that a stream the program accepts is always written
// out, with an error file and a report line for each sync error. (That the survey file reads
// back as the decoded readings is left to the tests: reading it back here would halve the
// executions a second.)
#include "bytesource.h"
#include "downloadoutput.h"
#include "fuzzsupport.h"
#include "streamframing.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

class InputSource final : public ByteSource
{
public:
    InputSource(const char *data, qsizetype size, qsizetype maxRead)
        : m_data(data), m_size(size), m_maxRead(maxRead)
    {
    }

    bool LookForData() override { return m_pos < m_size; }

    bool ReadBytes(QByteArray &rxbuf, qint32 &numbytesread) override
    {
        if (m_pos >= m_size)
            return false;
        qsizetype n = std::min(rxbuf.size(), m_size - m_pos);
        if (m_maxRead > 0)
            n = std::min(n, m_maxRead);
        std::memcpy(rxbuf.data(), m_data + m_pos, size_t(n));
        m_pos += n;
        numbytesread = qint32(n);
        return true;
    }

private:
    const char *m_data;
    qsizetype m_size;
    qsizetype m_maxRead;
    qsizetype m_pos = 0;
};

// Counts the zoom window's report lines as the output phases hand them out.
class CountingProgress final : public DownloadProgress
{
public:
    void startReport() override { items = 0; }
    void addReportItem(const QString &) override { ++items; }
    int items = 0;
};

// The files of the current input: name and size.
QHash<QString, qsizetype> &memoryFiles()
{
    static QHash<QString, qsizetype> files;
    return files;
}

AppError writeInMemory(const QString &path, const QByteArray &bytes)
{
    memoryFiles().insert(path, bytes.size());
    return AppError();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const QString folder = Fuzz::scratchFolder(); // stays empty: only a remove reaches it
    static const DownloadFileNames names = DownloadFileNames::fromStamp(QStringLiteral("01Jan00 00-00-00"));

    const int format = (data[0] & 1) ? 1 : 2;
    InputSource source(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1),
                       qsizetype(data[0] >> 1) * 16);
    const ReceivedStream stream = receiveStream(source, [](int receivedCount) {
        Fuzz::check(receivedCount >= 0 && receivedCount <= StreamFraming::BufferSize,
                    "the stream overran its buffer");
        return true;
    });
    Fuzz::check(stream.receivedCount <= int(size - 1), "more bytes received than were sent");
    Fuzz::check(stream.timedOut == (stream.receivedCount < StreamFraming::CleanMinimum),
                "a stream counted as clean or cut short against its length");

    const int dataStart = StreamFraming::findDataStart(stream.streamBuffer, format);
    Fuzz::check(dataStart == 0 || (dataStart > StreamFraming::TagLength &&
                                   dataStart <= StreamFraming::HeaderWindow + StreamFraming::TagLength),
                "the data starts outside the header window");
    if (stream.timedOut || dataStart == 0)
        return 0; // refused: "File not cleanly received"

    static const QString errorFile = folder + QLatin1Char('/') + names.errorFile;
    static const QString surveyFile = folder + QLatin1Char('/') + names.surveyFile;
    static const QString rawFile = folder + QLatin1Char('/') + names.rawFile;
    memoryFiles().clear();
    DownloadOutput output(stream, dataStart, names, folder);
    output.setFileWriter(&writeInMemory);
    CountingProgress progress;
    const AppError written = output.run(progress);
    Fuzz::check(!written.isError(), "writing an accepted stream failed");
    // The error file is written first and removed again when the stream has no sync errors.
    Fuzz::check(memoryFiles().contains(errorFile), "no error file written");
    Fuzz::check(memoryFiles().value(surveyFile) > 0 && memoryFiles().value(rawFile) > 0,
                "a download file left empty");
    const int errors = output.syncResult().syncErrorCount();
    Fuzz::check(progress.items == 3 + errors + 3 + (errors == 0 ? 2 : 0),
                "the report list does not hold one line per sync error");
    return 0;
}
