#pragma once

#include "errorcodes.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QDateTime;
struct SessionState;

// The program's own files in the working directory: the settings file, the folder history
// and the install marker. Each line ends with CR LF; texts are in the locale's encoding so
// that any path comes back as it was written. Nothing here shows a message: failures are
// returned to the caller, which decides.
namespace SettingsFiles {
inline const QString SettingsFileName = QStringLiteral("ImagingSettings.txt");
inline const QString HistoryFileName = QStringLiteral("ImagingHistory.txt");
inline const QString MarkerFileName = QStringLiteral("ClearImaging.txt");

// Reading past the last line of a file.
inline constexpr int InputPastEnd = 62;

QByteArray encodeLines(const QStringList &lines);
// Lines end at CR LF, CR or LF; a last line without an end still counts.
QStringList decodeLines(const QByteArray &bytes);

// Writes the whole file, replacing the old one only once the new one is complete; on a
// failure the old file stays exactly as it was.
AppError writeLines(const QString &fileName, const QStringList &lines);

// The eight lines of the settings file. A defaultFolder that is not a drive root becomes
// the system drive root first (in the state too).
QStringList settingsLines(SessionState &state, const QString &historyBoxText);
// Writes the settings file; line 3 is the history box's text.
AppError SaveDefaults(SessionState &state, const QString &historyBoxText);

// Line 8: the leading number of the line; empty or no number gives 0.
int activeSlotFromLine(const QString &line);

// Reads the settings file one line at a time, for the start-up's step-by-step reading.
class SettingsFileReader
{
public:
    AppError open();
    // Fails with InputPastEnd after the last line, or when the file is not open.
    AppError readLine(QString &line);
    void close();
    bool isOpen() const { return m_open; }

private:
    QStringList m_lines;
    int m_next = 0;
    bool m_open = false;
};

// The fields the settings file gives, read in one go.
struct SettingsFileContent
{
    QString defaultFolder;
    QString historyEntry;
    std::array<QString, 2> slotFilePath;
    std::array<QString, 2> slotFileName;
    int activeSlot = 0;
};
// Lines after the eighth are ignored; fewer than eight lines is a failure.
AppError readSettingsFile(SettingsFileContent &content);

// Reads the history into folderHistory (positions 1..100) and folderHistoryCount, dropping
// empty lines and a line equal to the one accepted just before. Each accepted line is also
// handed to onAccepted. A 101st accepted line fails with code 9. Sets folderHistoryRead when
// the whole file was read.
AppError readHistoryFile(SessionState &state, const std::function<void(const QString &)> &onAccepted = {});

// Writes the history sorted by character codes without repeats; folderHistory and
// folderHistoryCount then hold what was written, which is also returned in written (the
// caller refills its history box from it and keeps the box's text). A history that was not
// read in this run is never written as it stands: the file's lines are read first and kept
// (a file that cannot be read fails the write and stays as it is).
AppError writeHistoryFile(SessionState &state, QStringList *written = nullptr);

// A history of the single line naming the system drive root.
AppError writeFreshHistory();

// "Quorvane installed " and the date and time as mm-dd-yyyy hh:mm:ss.
QString installMarkerLine(const QDateTime &when);
AppError writeInstallMarker(const QDateTime &when);
// Only whether the marker can be opened for reading matters.
AppError checkInstallMarker();
// Whether the history file can be opened for reading.
AppError checkHistoryFile();
} // namespace SettingsFiles
