/*
 * Reads and writes the program's small line files in the working directory through SafeFile, with
 * a size cap on every read. encodeLines and decodeLines turn a list of strings into CR LF ended,
 * locale-encoded bytes and back, and every reader and writer here goes through them. The settings
 * file is eight fixed lines: settingsLines builds them, and they are read back either all at once
 * by readSettingsFile or one at a time by SettingsFileReader. The folder history keeps
 * SessionState's 1-based folderHistory in step with the file, and folderHistoryRead tells
 * writeHistoryFile whether the file's own lines must be merged in first.
 */
#include "settingsfiles.h"

#include "drivepaths.h"
#include "numberconv.h"
#include "safefile.h"
#include "sessionstate.h"

#include <QDateTime>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace SettingsFiles {

namespace {
const QString kInstalledPrefix = QStringLiteral("Quorvane installed ");

// These files hold a few hundred bytes; the history at most 100 paths.
constexpr qint64 kMaxFileBytes = 1024 * 1024;

// Every read in this file goes through here, so each one passes the same kMaxFileBytes limit to
// SafeFile::readAll.
AppError readAll(const QString &fileName, QByteArray &bytes)
{
    return SafeFile::readAll(fileName, bytes, kMaxFileBytes);
}
} // namespace

// Every line gets CR LF, the last one included, so decodeLines returns the same list: {"a", ""}
// encodes as a CR LF CR LF and decodes back to the two lines.
QByteArray encodeLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toLocal8Bit();
        bytes += "\r\n";
    }
    return bytes;
}

QStringList decodeLines(const QByteArray &bytes)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    // Splits at each CR or LF, and a CR followed directly by LF counts as one end: "a\r\nb\nc"
    // gives a, b, c, while "a\n\r" gives a and an empty line.
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(QString::fromLocal8Bit(bytes.mid(start, i - start)));
        if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    // Text after the last line end is a line too; a file that ends with a line end adds no empty
    // line after it.
    if (start < n)
        lines.append(QString::fromLocal8Bit(bytes.mid(start)));
    return lines;
}

AppError writeLines(const QString &fileName, const QStringList &lines)
{
    return SafeFile::write(fileName, encodeLines(lines));
}

QStringList settingsLines(SessionState &state, const QString &historyBoxText)
{
    // Because this changes the state before anything is written, SaveDefaults saves defaultFolder
    // and puts it back when the write fails.
    if (!DrivePaths::isDriveRoot(state.defaultFolder))
        state.defaultFolder = DrivePaths::systemDriveRoot();
    return {QStringLiteral("&h0"), state.defaultFolder,
            historyBoxText,        state.slotFilePath[0],
            state.slotFileName[0], state.slotFilePath[1],
            state.slotFileName[1], QLatin1Char(' ') + QString::number(state.activeSlot) + QLatin1Char(' ')};
}

AppError SaveDefaults(SessionState &state, const QString &historyBoxText)
{
    const QString before = state.defaultFolder;
    const AppError e = writeLines(SettingsFileName, settingsLines(state, historyBoxText));
    // The drive-root rule reaches the state only with a written file: a file that cannot be
    // written leaves defaultFolder as it was.
    if (e.isError())
        state.defaultFolder = before;
    return e;
}

int activeSlotFromLine(const QString &line)
{
    // nearbyint rounds the parsed value first, so 0.9 or 1.4 selects slot 1, and every other
    // value, 2 and -1 included, selects 0.
    const double v = std::nearbyint(leadingNumberValue(line));
    // Only slots 0 and 1 are ever written; anything else would point outside the slots.
    return v == 1.0 ? 1 : 0;
}

AppError SettingsFileReader::open()
{
    // Opening again starts over at the first line and drops whatever an earlier open loaded.
    close();
    QByteArray bytes;
    const AppError e = readAll(SettingsFileName, bytes);
    if (e.isError())
        return e;
    // The whole file is decoded at once; after this, readLine only walks m_lines.
    m_lines = decodeLines(bytes);
    m_open = true;
    return AppError{};
}

AppError SettingsFileReader::readLine(QString &line)
{
    // A reader that was never opened, or whose open failed, answers exactly like one that has
    // reached the end of the file.
    if (!m_open || m_next >= m_lines.size())
        return AppError{InputPastEnd, QStringLiteral("Input past end of file")};
    line = m_lines.at(m_next++);
    return AppError{};
}

void SettingsFileReader::close()
{
    m_lines.clear();
    m_next = 0;
    m_open = false;
}

AppError readSettingsFile(SettingsFileContent &content)
{
    SettingsFileReader reader;
    AppError e = reader.open();
    QString lines[8];
    for (int i = 0; i < 8 && !e.isError(); ++i)
        e = reader.readLine(lines[i]);
    if (e.isError())
        return e;
    content.defaultFolder = lines[1];
    content.historyEntry = lines[2];
    content.slotFilePath[0] = lines[3];
    content.slotFileName[0] = lines[4];
    content.slotFilePath[1] = lines[5];
    content.slotFileName[1] = lines[6];
    content.activeSlot = activeSlotFromLine(lines[7]);
    return AppError{};
}

namespace {
// The reader rules: empty lines and a line equal to the one accepted just before are dropped;
// a 101st accepted line fails with code 9.
AppError readHistoryLines(QStringList &accepted, const std::function<void(const QString &)> &onAccepted)
{
    QByteArray bytes;
    const AppError e = readAll(HistoryFileName, bytes);
    if (e.isError())
        return e;
    // Only a repeat of the line accepted just before is dropped: a, a, b keeps a, b, but a, b, a
    // keeps all three.
    for (const QString &line : decodeLines(bytes)) {
        if (line.isEmpty() || (!accepted.isEmpty() && line == accepted.last()))
            continue;
        // The check comes before the append, so 100 lines are accepted and the next one fails;
        // lines accepted up to then stay in accepted.
        if (accepted.size() >= SessionState::HistoryCapacity)
            return makeError(SubscriptOutOfRange);
        accepted.append(line);
        if (onAccepted)
            onAccepted(line);
    }
    return AppError{};
}
} // namespace

AppError readHistoryFile(SessionState &state, const std::function<void(const QString &)> &onAccepted)
{
    // The count and the flag are reset before reading, so a failed read leaves the lines accepted
    // before the failure in folderHistory, with folderHistoryRead false.
    state.folderHistoryCount = 0;
    state.folderHistoryRead = false;
    QStringList accepted;
    const AppError e = readHistoryLines(accepted, [&](const QString &line) {
        // The pre-increment puts the first line at position 1; position 0 is not used by the
        // history.
        state.folderHistory[++state.folderHistoryCount] = line;
        if (onAccepted)
            onAccepted(line);
    });
    state.folderHistoryRead = !e.isError();
    return e;
}

AppError writeHistoryFile(SessionState &state, QStringList *written)
{
    const int count = std::min(state.folderHistoryCount, int(SessionState::HistoryCapacity));
    QStringList entries;
    if (!state.folderHistoryRead) {
        // The file was not read in this run (the start stopped before it, or it could not be
        // read): its lines join the folders added since, or nothing is written.
        const AppError e = readHistoryLines(entries, {});
        // A missing file counts as an empty history; any other read failure abandons the write and
        // leaves both the file and the state as they were.
        if (e.isError() && e.code != FileNotFound)
            return e;
    }
    for (int i = 1; i <= count; ++i)
        entries.append(state.folderHistory[i]);
    std::sort(entries.begin(), entries.end()); // by UTF-16 code units
    // Once sorted, equal entries sit next to each other, so comparing with the last kept one
    // removes every repeat: c, a, c and an empty entry sort to empty, a, c, c, and a, c is
    // written.
    QStringList lines;
    for (const QString &entry : entries)
        if (!entry.isEmpty() && (lines.isEmpty() || entry != lines.last()))
            lines.append(entry);
    // The file's lines merged with the session's can exceed the capacity; then nothing is written
    // and the state is unchanged.
    if (lines.size() > SessionState::HistoryCapacity)
        return makeError(SubscriptOutOfRange);

    const AppError e = writeLines(HistoryFileName, lines);
    if (e.isError())
        return e;
    // The state mirrors the file only after a successful write; positions from the new count up to
    // the old count are cleared so that no stale entry stays behind.
    for (int i = 0; i < lines.size(); ++i)
        state.folderHistory[i + 1] = lines.at(i);
    for (int i = int(lines.size()) + 1; i <= count; ++i)
        state.folderHistory[i].clear();
    state.folderHistoryCount = int(lines.size());
    state.folderHistoryRead = true;
    if (written)
        *written = lines;
    return AppError{};
}

AppError writeFreshHistory()
{
    return writeLines(HistoryFileName, {DrivePaths::systemDriveRoot()});
}

QString installMarkerLine(const QDateTime &when)
{
    // Month first, then day and a four-digit year, with a 24-hour clock.
    return kInstalledPrefix + when.toString(QStringLiteral("MM-dd-yyyy HH:mm:ss"));
}

AppError writeInstallMarker(const QDateTime &when)
{
    return writeLines(MarkerFileName, {installMarkerLine(when)});
}

namespace {
// The file is opened and closed again when file leaves scope; only the result of the open is
// returned.
AppError checkReadable(const QString &fileName)
{
    QFile file;
    return SafeFile::openForReading(file, fileName);
}
} // namespace

AppError checkInstallMarker()
{
    return checkReadable(MarkerFileName);
}

AppError checkHistoryFile()
{
    return checkReadable(HistoryFileName);
}

} // namespace SettingsFiles
