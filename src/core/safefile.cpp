#include "safefile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace SafeFile {

namespace {
AppError tooLarge()
{
    return AppError{PathFileAccessError, QStringLiteral("Path/File access error (the file is too large)")};
}

// Our files are small; a file written in place is read back whole first.
constexpr qint64 kInPlaceLimit = 16 * 1024 * 1024;

#ifdef Q_OS_UNIX
AppError openFailure(const QString &path, int err)
{
    if (err == ENOENT)
        return makeError(QFileInfo(QFileInfo(path).absolutePath()).isDir() ? FileNotFound : PathNotFound);
    return errorFromErrno(err);
}
#endif

// Flushing only hands the bytes to the system; a full or failing disk may still refuse them.
bool syncToDisk(QFileDevice &file)
{
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#else
    Q_UNUSED(file);
    return true;
#endif
}

// The folder takes no new file but this one may be written (a user's own choice of
// permissions): write over it without cutting it short first, and put the old bytes back
// when the new ones do not all get in.
AppError writeInPlace(const QString &path, const QByteArray &bytes)
{
    QByteArray old;
    const AppError e = readAll(path, old, kInPlaceLimit);
    if (e.isError())
        return e;
    QFile file(path);
    // Unbuffered: a failed write must not linger in a buffer and come back later.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return errorFromWrite(file);
    if (file.write(bytes) == bytes.size() && syncToDisk(file) && file.resize(bytes.size()))
        return AppError{};
    const AppError failure = errorFromWrite(file);
    // The old bytes fit where they were.
    file.unsetError();
    if (file.seek(0))
        file.write(old);
    file.resize(old.size());
    return failure;
}
} // namespace

AppError notRegularFile()
{
    return AppError{PathFileAccessError, QStringLiteral("Path/File access error (not a regular file)")};
}

AppError openForReading(QFile &file, const QString &path, QIODevice::OpenMode extraMode)
{
    if (file.isOpen())
        file.close();
    file.setFileName(path);
    if (path.isEmpty())
        return makeError(PathFileAccessError);
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    // A device is not even opened: opening one can have effects of its own.
    struct stat st;
    if (::stat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? makeError(PathFileAccessError) : notRegularFile();
    // Never waits, even for a FIFO put in the file's place meanwhile; what was opened is
    // checked again.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return openFailure(path, errno);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        return folder ? makeError(PathFileAccessError) : notRegularFile();
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly | extraMode, QFileDevice::AutoCloseHandle)) {
        const AppError e = errorFromFile(file);
        ::close(fd);
        return e;
    }
    return AppError{};
#else
    const QFileInfo info(path);
    if (info.isDir())
        return makeError(PathFileAccessError);
    if (info.exists() && !info.isFile())
        return notRegularFile();
    if (!file.open(QIODevice::ReadOnly | extraMode))
        return errorFromFile(file);
    return AppError{};
#endif
}

AppError readAll(const QString &path, QByteArray &bytes, qint64 maxBytes)
{
    QFile file;
    const AppError e = openForReading(file, path);
    if (e.isError())
        return e;
    if (file.size() > maxBytes)
        return tooLarge();
    // One byte more than the size shows a file that grew meanwhile.
    bytes = file.read(file.size() + 1);
    if (file.error() != QFileDevice::NoError)
        return errorFromFile(file);
    if (bytes.size() > maxBytes)
        return tooLarge();
    return AppError{};
}

bool renameOver(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    // No replacing rename there: clear the way first.
    if (QFileInfo::exists(to) && !QFile::remove(to))
        return false;
#endif
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

AppError write(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    if (info.isDir())
        return makeError(PathFileAccessError);
    if (info.exists() && !info.isFile())
        return notRegularFile();

    QSaveFile file(path);
    // Writing straight into the old file would cut it short before the new one is complete.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        const int err = errno;
#ifdef Q_OS_UNIX
        if (err == EACCES && info.exists() && info.isWritable())
            return writeInPlace(path, bytes);
#endif
        return errorFromWrite(file, err);
    }
    // QSaveFile::commit() of Qt 6.4 ignores a failure of its own final flush and renames a
    // short or empty file over the old one: flush and check here first.
    if (file.write(bytes) != bytes.size() || !file.flush() || !syncToDisk(file)) {
        const AppError e = errorFromWrite(file);
        file.cancelWriting();
        return e;
    }
    if (!file.commit())
        return errorFromWrite(file);
    return AppError{};
}

} // namespace SafeFile
