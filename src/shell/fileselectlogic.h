#pragma once

#include <QString>
#include <QStringList>

struct SessionState;

// The file selection window's rules that need no widget.
namespace FileSelectLogic {
// Looks for the folder among the history (compared as the file system compares names).
// Found: returns the empty text. Not found: stores it after the last entry, sets *added and
// returns the folder. A full history (100 folders) takes no more: the folder is returned
// but not stored, so the history file always stays readable.
QString recordFolder(SessionState &state, const QString &folder, bool *added);

// "*.txt" when the filter is ticked, else the pattern box's text without outer blanks, or
// "*.*" when that is empty.
QString filePattern(bool filterTicked, const QString &patternText);

// Wildcards "*" and "?", several patterns separated by ";", letter case ignored; "*.*"
// matches every name, as it does on the instrument's home platform.
bool matchesPattern(const QString &fileName, const QString &pattern);

// The names of the files of a folder that match the pattern, sorted.
QStringList listFiles(const QString &folder, const QString &pattern);

// The subfolders of a folder, sorted; hidden ones left out.
QStringList listFolders(const QString &folder);
} // namespace FileSelectLogic
