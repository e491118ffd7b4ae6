/*
 * Translates failures into the program's numbered codes and their wording. errorFromWrite checks
 * the path first and then defers to errorFromFile. errorFromFile looks at Qt's error kind and the
 * path before falling back to errorFromErrno for the raw errno. Each code's text comes from
 * errorDescription, except the read-only and disk-full cases, which carry their own words.
 */
#include "errorcodes.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

QString errorDescription(int code)
{
    switch (code) {
    case NoError:
        return QString();
    case Overflow:
        return QStringLiteral("Overflow");
    case SubscriptOutOfRange:
        return QStringLiteral("Subscript out of range");
    case FileNotFound:
        return QStringLiteral("File not found");
    case DeviceIOError:
        return QStringLiteral("Device I/O error");
    case DeviceUnavailable:
        return QStringLiteral("Device unavailable");
    case PermissionDenied:
        return QStringLiteral("Permission denied");
    case DiskNotReady:
        return QStringLiteral("Disk not ready");
    case PathFileAccessError:
        return QStringLiteral("Path/File access error");
    case PathNotFound:
        return QStringLiteral("Path not found");
    }
    // A code with no case here, such as 42, becomes "Error 42".
    return QStringLiteral("Error %1").arg(code);
}

AppError makeError(int code)
{
    return AppError{code, errorDescription(code)};
}

AppError readOnlyDisk()
{
    // The same code as any refused write; only the words say why, which no permission fixes.
    return AppError{PermissionDenied, QStringLiteral("The disk is read-only")};
}

AppError errorFromErrno(int err)
{
    // An errno of 0 and any value not listed here both end as 75, the path/file access error.
    switch (err) {
    case 0:
        return makeError(PathFileAccessError);
    case ENOENT:
        return makeError(FileNotFound);
    case ENOTDIR:
        return makeError(PathNotFound);
    case EACCES:
    case EPERM:
        return makeError(PermissionDenied);
    case EROFS:
        return readOnlyDisk();
    case EISDIR:
        return makeError(PathFileAccessError);
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        return makeError(DiskNotReady);
    case ENOSPC:
    case EDQUOT:
        // No code of our own for it; the description says what happened.
        return AppError{DeviceIOError, QStringLiteral("Disk full")};
    case EIO:
        return makeError(DeviceIOError);
    case EBUSY:
        return makeError(DeviceUnavailable);
    }
    return makeError(PathFileAccessError);
}

AppError errorFromFile(const QFileDevice &file, int err)
{
    const QFileInfo info(file.fileName());
    switch (file.error()) {
    case QFileDevice::OpenError:
    case QFileDevice::ResourceError:
    case QFileDevice::PermissionsError:
        // Opening a folder succeeds at the system level and is refused by Qt, so errno
        // says nothing about it.
        if (info.isDir())
            return makeError(PathFileAccessError);
        // A missing file is told apart from a missing folder by its parent: with /a/b.txt absent,
        // an existing /a gives 53 and an absent /a gives 76.
        if (err == ENOENT || (err == 0 && !info.exists())) {
            const QFileInfo parent(info.absolutePath());
            return makeError(parent.isDir() ? FileNotFound : PathNotFound);
        }
        // When errno is 0, Qt's own permissions error is the only sign that access was refused.
        if (err == 0 && file.error() == QFileDevice::PermissionsError)
            return makeError(PermissionDenied);
        return errorFromErrno(err);
    case QFileDevice::ReadError:
    case QFileDevice::WriteError:
        // On a read or write, only errno values that name a device, a refusal or a full disk keep
        // their own mapping; every other value counts as device I/O error 57.
        switch (err) {
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
        case EBUSY:
        case EACCES:
        case EROFS:
        case ENOSPC:
        case EDQUOT:
            return errorFromErrno(err);
        default:
            return makeError(DeviceIOError);
        }
    default:
        break;
    }
    return errorFromErrno(err);
}

AppError errorFromWrite(const QFileDevice &file, int err)
{
    const QFileInfo info(file.fileName());
    const QFileInfo folder(info.absolutePath());
    // A missing folder is checked first, so it yields 76 whatever errno says.
    if (!folder.isDir())
        return makeError(PathNotFound);
    // A safe write only fails at its final rename when a folder holds the name.
    if (info.isDir())
        return makeError(PathFileAccessError);
    if (file.error() == QFileDevice::OpenError || file.error() == QFileDevice::ResourceError
        || file.error() == QFileDevice::PermissionsError) {
        // Writability is tested on the file when it exists, and otherwise on the folder where it
        // would be made; a read-only mount then reports the disk rather than a permission.
        if (info.exists() ? !info.isWritable() : !folder.isWritable())
            return err == EROFS || QStorageInfo(folder.absoluteFilePath()).isReadOnly()
                       ? readOnlyDisk()
                       : makeError(PermissionDenied);
    }
    return errorFromFile(file, err);
}

bool isDriveNotReady(int code)
{
    return code == DeviceUnavailable || code == DiskNotReady || code == PathNotFound;
}
