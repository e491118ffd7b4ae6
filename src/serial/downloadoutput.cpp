/*
 * Writes the three files of one download and fills the zoom window's report while doing so.
 * DownloadFileNames derives the three names from a time stamp. Each OutputFile collects its lines
 * in memory and hands them whole to the FileWriter when closed. run calls the phases in order: raw
 * file, sync check, survey file. checkSync stores the sync result that writeSurveyFile and
 * reportList read, so the survey file must follow the check.
 */
#include "downloadoutput.h"

#include "safefile.h"

#include <QDir>
#include <QFile>

namespace {
// The raw and survey files each hold 128 data lines.
constexpr int Rows = 128;

// Entry 0 is empty so that month numbers 1..12 index directly; an invalid date gives month 0 and
// an empty month.
const std::array<const char *, 13> kMonthNames = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A text file built line by line with CR LF and written whole when closed, through the
// checked replacement: a full disk or a vanished folder never leaves a short file behind,
// nor is it taken for a finished file.
class OutputFile
{
public:
    // lines: how many lines of about the first one's width are coming, so that the text is
    // allocated once rather than grown through copies.
    OutputFile(const QString &path, DownloadOutput::FileWriter writer, int lines = 0)
        : m_path(path), m_writer(writer), m_lines(lines)
    {
    }

    void writeLine(const QByteArray &line)
    {
        // The text is reserved once, on the first line, e.g. a 100-byte line with 128 lines coming
        // gives 102 × 128 + 256 = 13312 bytes. With no hint the text grows as it goes.
        if (m_bytes.isEmpty() && m_lines > 0)
            m_bytes.reserve((line.size() + 2) * m_lines + 256);
        m_bytes += line;
        m_bytes += "\r\n";
    }

    bool close()
    {
        // Nothing reaches the disk before this call; the writer's result is kept for error().
        m_error = m_writer(m_path, m_bytes);
        return !m_error.isError();
    }

    const AppError &error() const { return m_error; }

private:
    QString m_path;
    DownloadOutput::FileWriter m_writer;
    int m_lines;
    QByteArray m_bytes;
    AppError m_error;
};
} // namespace

QString DownloadFileNames::stampOf(const QDateTime &when, const std::array<QString, 13> &monthNames)
{
    const QDate d = when.date();
    const QTime t = when.time();
    const int m = d.month();
    const QString month =
        monthNames[size_t(m)].isEmpty() ? QString::fromLatin1(kMonthNames[size_t(m)]) : monthNames[size_t(m)];
    // Fields are zero-padded to two digits, e.g. 5 Jan 2007 at 9:04:03 gives "05Jan07 09-04-03".
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(d.day()) + month + two(d.year() % 100) + QLatin1Char(' ') + two(t.hour()) + QLatin1Char('-') +
           two(t.minute()) + QLatin1Char('-') + two(t.second());
}

DownloadFileNames DownloadFileNames::fromStamp(const QString &stamp)
{
    return DownloadFileNames{stamp, QStringLiteral("Imaging ") + stamp + QStringLiteral(".txt"),
                             QStringLiteral("ImagingOrigData") + stamp + QStringLiteral(".txt"),
                             QStringLiteral("ImagingInputErrors") + stamp + QStringLiteral(".txt")};
}

DownloadFileNames DownloadFileNames::fromDateTime(const QDateTime &when,
                                                  const std::array<QString, 13> &monthNames)
{
    return fromStamp(stampOf(when, monthNames));
}

DownloadOutput::DownloadOutput(const ReceivedStream &stream, int dataStart, const DownloadFileNames &names,
                               const QString &folder)
    : m_stream(stream.streamBuffer), m_receivedCount(stream.receivedCount), m_dataStart(dataStart),
      m_names(names), m_folder(folder)
{
}

QString DownloadOutput::pathOf(const QString &fileName) const
{
    // An empty folder leaves the bare name, relative to the working directory.
    return m_folder.isEmpty() ? fileName : QDir(m_folder).filePath(fileName);
}

AppError DownloadOutput::writeRawFile(DownloadProgress &progress)
{
    // The bar maximum is 255, and 2 × r reaches 254 at the last row.
    progress.resetProgress(255);
    OutputFile file(pathOf(m_names.rawFile), m_writer, Rows);
    for (int r = 0; r < Rows; ++r) {
        progress.setProgress(2 * r);
        file.writeLine(StreamDecoder::rawFileLine(m_stream, m_dataStart, r));
    }
    file.writeLine(StreamDecoder::rawLabelLine());
    file.writeLine(StreamDecoder::rawFooterLine());
    // The result is returned through error(), which holds no error after a good write.
    file.close();
    return file.error();
}

AppError DownloadOutput::checkSync(DownloadProgress &progress)
{
    progress.startReport();
    for (const QString &item : StreamDecoder::reportHeader())
        progress.addReportItem(item);
    progress.setStatusText(QStringLiteral("Checking data for anomalies"));
    progress.resetProgress(35000);

    const QString errorPath = pathOf(m_names.errorFile);
    // No line count is known here, so the text grows line by line.
    OutputFile file(errorPath, m_writer);
    for (const QByteArray &line : StreamDecoder::errorFileHeader())
        file.writeLine(line);

    // m_sync is kept for writeSurveyFile and reportList, which read it later.
    m_sync = StreamDecoder::checkSync(m_stream, m_dataStart, [&](int i) { progress.setProgress(i); });

    for (const SyncError &e : m_sync.errors) {
        progress.addReportItem(StreamDecoder::reportItem(e));
        file.writeLine(StreamDecoder::errorFileLine(e));
    }
    for (const QByteArray &line : StreamDecoder::errorFileTrailer(m_sync.syncErrorCount(), m_receivedCount))
        file.writeLine(line);
    // A failed write returns before the removal below, so nothing is deleted.
    if (!file.close())
        return file.error();
    // A stream without sync errors still has its error file written, then removed. With no folder
    // the "./" prefix names the same file as the relative path.
    if (m_sync.syncErrorCount() == 0)
        QFile::remove(m_folder.isEmpty() ? QStringLiteral("./") + m_names.errorFile : errorPath);
    return AppError();
}

AppError DownloadOutput::writeSurveyFile(DownloadProgress &progress)
{
    progress.setStatusText(QStringLiteral("Outputting final data to disk as ") + m_names.surveyFile +
                           QLatin1Char(' '));
    progress.resetProgress(255);
    OutputFile file(pathOf(m_names.surveyFile), m_writer, Rows + 1);
    for (int r = 0; r < Rows; ++r) {
        progress.setProgress(2 * r);
        file.writeLine(StreamDecoder::surveyFileLine(m_sync, r));
    }
    file.writeLine(StreamDecoder::surveyLabelLine());
    if (!file.close())
        return file.error();
    // The report trailer is added only after the survey file was written.
    for (const QString &item : StreamDecoder::reportTrailer(m_sync.syncErrorCount(), m_receivedCount))
        progress.addReportItem(item);
    return AppError();
}

AppError DownloadOutput::run(DownloadProgress &progress)
{
    // Each phase runs only when the one before succeeded; files already written are kept.
    AppError e = writeRawFile(progress);
    if (!e.isError())
        e = checkSync(progress);
    if (!e.isError())
        e = writeSurveyFile(progress);
    return e;
}
