#include "errorcodes.h"

#include <QFileInfo>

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
    return QStringLiteral("Error %1").arg(code);
}

AppError makeError(int code)
{
    return AppError{code, errorDescription(code)};
}

AppError errorFromErrno(int err)
{
    switch (err) {
    case 0:
        return makeError(PathFileAccessError);
    case ENOENT:
        return makeError(FileNotFound);
    case ENOTDIR:
        return makeError(PathNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
        return makeError(PermissionDenied);
    case EISDIR:
        return makeError(PathFileAccessError);
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        return makeError(DiskNotReady);
    case EIO:
    case ENOSPC:
        return makeError(DeviceIOError);
    case EBUSY:
        return makeError(DeviceUnavailable);
    }
    return makeError(PathFileAccessError);
}

AppError errorFromFile(const QFileDevice &file)
{
    const QString path = file.fileName();
    const QFileInfo info(path);
    if (file.error() == QFileDevice::OpenError || file.error() == QFileDevice::ResourceError
        || file.error() == QFileDevice::PermissionsError) {
        if (!info.exists()) {
            const QFileInfo parent(info.absolutePath());
            return makeError(parent.isDir() ? FileNotFound : PathNotFound);
        }
        if (info.isDir())
            return makeError(PathFileAccessError);
    }
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        return makeError(PermissionDenied);
    case QFileDevice::ReadError:
    case QFileDevice::WriteError:
        return makeError(DeviceIOError);
    default:
        break;
    }
    return errorFromErrno(errno);
}

bool isDriveNotReady(int code)
{
    return code == DeviceUnavailable || code == DiskNotReady || code == PathNotFound;
}
