#include "settingsfiles.h"

#include "drivepaths.h"
#include "numberconv.h"
#include "sessionstate.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace SettingsFiles {

namespace {
const QString kInstalledPrefix = QStringLiteral("Quorvane installed ");

AppError readAll(const QString &fileName, QByteArray &bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return errorFromFile(file);
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return errorFromFile(file);
    return AppError{};
}
} // namespace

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
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(QString::fromLocal8Bit(bytes.mid(start, i - start)));
        if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(QString::fromLocal8Bit(bytes.mid(start)));
    return lines;
}

namespace {
bool openForWriting(QSaveFile &file)
{
    // A folder we may not create files in can still hold a file we may overwrite.
    file.setDirectWriteFallback(true);
    return file.open(QIODevice::WriteOnly);
}

AppError writeOpened(QSaveFile &file, const QStringList &lines)
{
    const QByteArray bytes = encodeLines(lines);
    if (file.write(bytes) != bytes.size()) {
        const AppError e = errorFromWrite(file);
        file.cancelWriting();
        return e;
    }
    if (!file.commit())
        return errorFromWrite(file);
    return AppError{};
}
} // namespace

AppError writeLines(const QString &fileName, const QStringList &lines)
{
    QSaveFile file(fileName);
    if (!openForWriting(file))
        return errorFromWrite(file);
    return writeOpened(file, lines);
}

QStringList settingsLines(SessionState &state, const QString &historyBoxText)
{
    if (!DrivePaths::isDriveRoot(state.defaultFolder))
        state.defaultFolder = DrivePaths::systemDriveRoot();
    return {QStringLiteral("&h0"), state.defaultFolder,
            historyBoxText,        state.slotFilePath[0],
            state.slotFileName[0], state.slotFilePath[1],
            state.slotFileName[1], QLatin1Char(' ') + QString::number(state.activeSlot) + QLatin1Char(' ')};
}

AppError SaveDefaults(SessionState &state, const QString &historyBoxText)
{
    // The drive-root rule applies only once the file is open: a file that cannot be
    // created leaves defaultFolder as it was.
    QSaveFile file(SettingsFileName);
    if (!openForWriting(file))
        return errorFromWrite(file);
    return writeOpened(file, settingsLines(state, historyBoxText));
}

int activeSlotFromLine(const QString &line)
{
    const double v = std::nearbyint(leadingNumberValue(line));
    // Only slots 0 and 1 are ever written; anything else would point outside the slots.
    return v == 1.0 ? 1 : 0;
}

AppError SettingsFileReader::open()
{
    close();
    QByteArray bytes;
    const AppError e = readAll(SettingsFileName, bytes);
    if (e.isError())
        return e;
    m_lines = decodeLines(bytes);
    m_open = true;
    return AppError{};
}

AppError SettingsFileReader::readLine(QString &line)
{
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

AppError readHistoryFile(SessionState &state, const std::function<void(const QString &)> &onAccepted)
{
    state.folderHistoryCount = 0;
    QByteArray bytes;
    const AppError e = readAll(HistoryFileName, bytes);
    if (e.isError())
        return e;
    QString last;
    for (const QString &line : decodeLines(bytes)) {
        if (line.isEmpty() || line == last)
            continue;
        if (state.folderHistoryCount >= SessionState::HistoryCapacity)
            return makeError(SubscriptOutOfRange);
        state.folderHistory[++state.folderHistoryCount] = line;
        last = line;
        if (onAccepted)
            onAccepted(line);
    }
    return AppError{};
}

AppError writeHistoryFile(SessionState &state, QStringList *written)
{
    const int count = std::min(state.folderHistoryCount, int(SessionState::HistoryCapacity));
    QStringList entries;
    for (int i = 1; i <= count; ++i)
        entries.append(state.folderHistory[i]);
    std::sort(entries.begin(), entries.end()); // by UTF-16 code units
    QStringList lines;
    for (const QString &entry : entries)
        if (!entry.isEmpty() && (lines.isEmpty() || entry != lines.last()))
            lines.append(entry);

    const AppError e = writeLines(HistoryFileName, lines);
    if (e.isError())
        return e;
    for (int i = 0; i < lines.size(); ++i)
        state.folderHistory[i + 1] = lines.at(i);
    for (int i = lines.size() + 1; i <= count; ++i)
        state.folderHistory[i].clear();
    state.folderHistoryCount = int(lines.size());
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
    return kInstalledPrefix + when.toString(QStringLiteral("MM-dd-yyyy HH:mm:ss"));
}

AppError writeInstallMarker(const QDateTime &when)
{
    return writeLines(MarkerFileName, {installMarkerLine(when)});
}

namespace {
AppError checkReadable(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return errorFromFile(file);
    return AppError{};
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
