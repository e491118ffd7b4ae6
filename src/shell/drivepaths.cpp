/*
 * Drive and path helpers with two forms, chosen at compile time. On Windows they are string rules
 * on the first three characters ("X:\"). Elsewhere they look up the mounted volume through
 * QStorageInfo. Roots are compared in their nativePath form, so callers pass paths in that form.
 */
#include "drivepaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace DrivePaths {

QString systemDriveRoot()
{
    return QDir::toNativeSeparators(QDir::rootPath());
}

QString nativePath(const QString &path)
{
    if (path.isEmpty())
        return path;
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

bool isDriveRoot(const QString &path)
{
#ifdef Q_OS_WIN
    // Only the length is tested: any path of three characters counts as a root.
    return path.size() == 3;
#else
    if (path.isEmpty())
        return false;
    const QStorageInfo info(path);
    // The comparison is with the path exactly as given: "/" is a root, while a subfolder of a
    // volume is not.
    return info.isValid() && nativePath(info.rootPath()) == path;
#endif
}

QString driveRootOf(const QString &path)
{
#ifdef Q_OS_WIN
    return path.left(3);
#else
    if (path.isEmpty())
        return QString();
    const QStorageInfo info(path);
    return info.isValid() ? nativePath(info.rootPath()) : QString();
#endif
}

bool liesOnDrive(const QString &path, const QString &driveRoot)
{
#ifdef Q_OS_WIN
    return path.left(3) == driveRoot;
#else
    // The empty test matters: a path on no volume gives an empty root, and without it that empty
    // root would equal an empty driveRoot.
    return !driveRoot.isEmpty() && driveRootOf(path) == driveRoot;
#endif
}

bool sameDrive(const QString &a, const QString &b)
{
#ifdef Q_OS_WIN
    // Only the first letter is compared, with case ignored: "c:\" and "C:\data" count as the same
    // drive.
    return a.left(1).toUpper() == b.left(1).toUpper();
#else
    return a == b;
#endif
}

QString foldCase(const QString &path)
{
#ifdef Q_OS_WIN
    return path.toUpper();
#else
    return path;
#endif
}

QString joinPath(const QString &folder, const QString &fileName)
{
    // "C:\" and "a.txt" give "C:\a.txt", while "C:\data" gives "C:\data\a.txt". The separator is
    // the native one.
    if (folder.endsWith(QDir::separator()))
        return folder + fileName;
    return folder + QDir::separator() + fileName;
}

QString driveCaption(const QString &driveRoot)
{
    // "C:\" gives "Hard Drive = C:". A root of one character, such as "/", is kept whole.
    return QStringLiteral("Hard Drive = ") + driveRoot.left(2);
}

QStringList mountedDriveRoots()
{
    const QString system = systemDriveRoot();
    QStringList roots;
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid())
            continue;
        const QString root = nativePath(v.rootPath());
        if (root != system && !roots.contains(root))
            roots.append(root);
    }
    // The system root is left out of the loop and added after the sort, so it is first wherever it
    // would sort. Volumes that share a root appear once.
    roots.sort();
    roots.prepend(system);
    return roots;
}

AppError checkDrive(const QString &driveRoot)
{
    if (driveRoot.isEmpty() || !QFileInfo(driveRoot).isDir())
        return makeError(DeviceUnavailable);
    const QStorageInfo info(driveRoot);
    // A folder inside a volume fails here, because its volume's root differs from it. Both sides
    // go through nativePath, so a trailing separator does not matter.
    if (!info.isValid() || !info.isReady() || nativePath(info.rootPath()) != nativePath(driveRoot))
        return makeError(DiskNotReady);
    return AppError{};
}

AppError checkFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir())
        return makeError(PathNotFound);
    // Listing requires both read permission and execute (search) permission on the folder.
    if (!info.isReadable() || !info.isExecutable())
        return makeError(PermissionDenied);
    return AppError{};
}

} // namespace DrivePaths
