#pragma once

#include <QFileDevice>
#include <QString>

#include <cerrno>

// The failure codes the error window distinguishes.
enum ErrorCode : int {
    NoError = 0,
    Overflow = 6,
    SubscriptOutOfRange = 9,
    FileNotFound = 53,
    DeviceIOError = 57,
    DeviceUnavailable = 68,
    PermissionDenied = 70,
    DiskNotReady = 71,
    PathFileAccessError = 75,
    PathNotFound = 76,
};

struct AppError
{
    int code = NoError;
    QString description;

    bool isError() const { return code != NoError; }
};

// Our own wording for each code.
QString errorDescription(int code);
AppError makeError(int code);

// Maps a failed open/read/write of a QFile to our codes, looking at errno and the path:
// a missing file is 53, a missing folder on the way 76, a folder given as a file 75, no
// permission 70, a device or disk failure 57/68/71. Call it right after the failed
// operation: err defaults to errno at the call.
AppError errorFromFile(const QFileDevice &file, int err = errno);
// The same for a file being written: a folder we may not write in is 70 whatever errno
// says (writing through a temporary file leaves errno to the last step that failed).
AppError errorFromWrite(const QFileDevice &file, int err = errno);
AppError errorFromErrno(int err);
// A write refused because the file system is mounted read-only.
AppError readOnlyDisk();

// True for the codes that offer Retry/Cancel as "drive not ready".
bool isDriveNotReady(int code);
