/*
 * Gives each export a hidden staging folder beside its target, made by QTemporaryDir with the name
 * pattern that isStaleStaging recognises. The finished files are then moved out by renames. The
 * constructor checks the target with WriteGuard, requires the target's folder to exist, clears
 * stale staging folders there and makes its own; any failure leaves error() set and path() empty.
 * Callers write to path() and sidePath(), then call commit(), which checks every name again and
 * renames the main file last.
 */
#include "stagedoutput.h"

#include "errorcodes.h"
#include "safefile.h"
#include "writeguard.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include <cerrno>

namespace {
// A hidden folder that a killed run left behind: our name pattern, untouched for an hour
// (no write still running keeps it that long), holding files alone.
bool isStaleStaging(const QFileInfo &info, const QDateTime &now)
{
    // Six letters or digits, as QTemporaryDir puts in place of XXXXXX.
    static const QRegularExpression pattern(QStringLiteral("^\\.quorvane-[A-Za-z0-9]{6}$"));
    if (!info.isDir() || info.isSymLink() || !pattern.match(info.fileName()).hasMatch() ||
        info.lastModified().secsTo(now) < StagedOutput::StaleAfterSeconds)
        return false;
    const QFileInfoList entries =
        QDir(info.filePath())
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Anything but a plain file, such as a subfolder or a link, keeps the folder where it is.
    for (const QFileInfo &entry : entries)
        if (!entry.isFile() || entry.isSymLink())
            return false;
    return true;
}

void removeStaleStaging(const QDir &folder)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList candidates = folder.entryInfoList({QStringLiteral(".quorvane-*")},
                                                          QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : candidates) {
        if (!isStaleStaging(info, now))
            continue;
        QDir stale(info.filePath());
        // rmdir fails quietly when a file could not be removed, and the folder then stays for a
        // later run.
        for (const QString &name : stale.entryList(QDir::Files | QDir::Hidden | QDir::System))
            stale.remove(name);
        folder.rmdir(info.fileName());
    }
}
} // namespace

// Made absolute once, so later lookups of its folder do not depend on the working directory.
StagedOutput::StagedOutput(const QString &target) : m_target(QFileInfo(target).absoluteFilePath())
{
    const QFileInfo info(m_target);
    m_error = WriteGuard::refusal(target, WriteGuard::Writes::Export);
    if (!m_error.isEmpty())
        return;
    const QDir folder = info.dir();
    if (!folder.exists()) {
        m_error = QStringLiteral("%1: %2").arg(target, errorDescription(PathNotFound));
        return;
    }
    // Cleared before our own folder is made; that folder is new and so never old enough to match.
    removeStaleStaging(folder);
    m_dir = std::make_unique<QTemporaryDir>(folder.filePath(QStringLiteral(".quorvane-XXXXXX")));
    if (!m_dir->isValid()) {
        // Read straight away, before the QStorageInfo and QFileInfo calls below make system calls
        // of their own that may change errno.
        const int err = errno;
        // A read-only volume is named first. A writable folder that still failed reports the
        // system's error, and otherwise the folder's permissions are blamed.
        const AppError e = QStorageInfo(folder.path()).isReadOnly() ? readOnlyDisk()
                           : QFileInfo(folder.path()).isWritable() ? errorFromErrno(err)
                                                                   : makeError(PermissionDenied);
        m_error = QStringLiteral("%1: %2").arg(target, e.description);
    }
}

QString StagedOutput::path() const
{
    // Empty when the constructor stopped before making the folder.
    return m_dir ? m_dir->filePath(QFileInfo(m_target).fileName()) : QString();
}

QString StagedOutput::sidePath(const QString &suffix) const
{
    // Target map.png with suffix pgw gives map.pgw in the staging folder; completeBaseName keeps
    // inner dots, so a.b.png gives a.b.pgw.
    return m_dir ? m_dir->filePath(QFileInfo(m_target).completeBaseName() + QLatin1Char('.') + suffix)
                 : QString();
}

bool StagedOutput::commit()
{
    if (!isValid())
        return false;
    const QString mainName = QFileInfo(m_target).fileName();
    const QDir staging(m_dir->path());
    QStringList names = staging.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // Moving the main file to the end means it appears in the folder only after every side file is
    // in place, so a failure on a side file never leaves a new main file among old side files.
    if (!names.removeOne(mainName)) {
        m_error = QStringLiteral("%1: the output was not written").arg(m_target);
        return false;
    }
    names.append(mainName);

    const QDir folder = QFileInfo(m_target).dir();
    // The side files a format adds (a world file, a .prj, an .aux.xml) obey the same rule as
    // the output itself: none replaces a survey or any file not ours to replace.
    for (const QString &name : names) {
        // Every name is checked before any rename, so a refusal changes nothing in the folder.
        m_error = WriteGuard::refusal(folder.filePath(name), WriteGuard::Writes::Export);
        if (!m_error.isEmpty())
            return false;
    }
    QStringList moved;
    for (const QString &name : names) {
        if (!SafeFile::renameOver(staging.filePath(name), folder.filePath(name))) {
            m_error = QStringLiteral("%1: %2").arg(folder.filePath(name), errorFromErrno(errno).description);
            // A side file without its main file would mislead; the old files are gone already.
            for (const QString &done : moved)
                QFile::remove(folder.filePath(done));
            return false;
        }
        moved.append(name);
    }
    return true;
}
