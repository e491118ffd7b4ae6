#pragma once

#include "errorcodes.h"

#include <QString>
#include <QStringList>

// Drives, drive roots and the letter case of paths, as the file window and the settings
// file use them. On Windows the rules are the drive-letter ones; elsewhere a drive is a
// mounted volume, its root the volume's root path, and paths keep their case.
namespace DrivePaths {
// The system drive root: "C:\" on Windows, "/" elsewhere.
QString systemDriveRoot();

// Paths in the form the user sees (native separators, no trailing separator except on a root).
QString nativePath(const QString &path);

// Whether the path is the root of a drive (a three-character "X:\" on Windows, the root path
// of a mounted volume elsewhere).
bool isDriveRoot(const QString &path);

// The root of the drive that holds the path, empty when there is none.
QString driveRootOf(const QString &path);

// Whether the path lies on the drive whose root is driveRoot.
bool liesOnDrive(const QString &path, const QString &driveRoot);

// Whether two drive roots name the same drive (same letter on Windows).
bool sameDrive(const QString &a, const QString &b);

// Upper case where the file system ignores case; unchanged where case matters.
QString foldCase(const QString &path);

// The folder and a file name joined by one separator.
QString joinPath(const QString &folder, const QString &fileName);

// "Hard Drive = " and the first two characters of the root.
QString driveCaption(const QString &driveRoot);

// Roots of the mounted volumes, sorted, the system drive first.
QStringList mountedDriveRoots();

// Whether a drive root can be used now: 68 when it does not exist, 71 when it is no
// mounted volume or not ready.
AppError checkDrive(const QString &driveRoot);

// Whether a folder can be listed: 76 when it does not exist, 70 when it cannot be read.
AppError checkFolder(const QString &folder);
} // namespace DrivePaths
