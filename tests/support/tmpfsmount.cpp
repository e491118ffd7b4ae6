/*
 * Mounts a size-limited tmpfs over a folder so tests can make it full or read-only, and lazily
 * unmounts it when the object is destroyed. Before the first mount the process moves, once, into a
 * private mount namespace; each later TmpfsMount reuses that outcome. fill() takes the free space
 * with one filler file and unfill() deletes it; setReadOnly() remounts with or without the
 * read-only flag. Off Linux every call fails and only the reason is set.
 */
#include "tmpfsmount.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace {
const char kFiller[] = ".filler";

#ifdef Q_OS_LINUX
// Once per program: every later mount stays inside this program.
bool enterOwnMountNamespace(QString *reason)
{
    // Kept across calls so the namespace is entered at most once per process; a failure is
    // remembered with its reason and handed to every later caller.
    static int state = 0; // 0 not tried, 1 done, -1 failed
    static QString failure;
    if (state == 0) {
        if (::geteuid() != 0) {
            failure = QStringLiteral("mounting a small file system needs root (CI runs as root)");
            state = -1;
        } else if (::unshare(CLONE_NEWNS) != 0 ||
                   ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            failure = QStringLiteral("no mount namespace of our own: %1")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
            state = -1;
        } else {
            // Reached only when unshare and making "/" recursively private both worked; the second
            // step stops mounts made from here on from propagating to the namespace left behind.
            state = 1;
        }
    }
    if (state < 0 && reason)
        *reason = failure;
    return state > 0;
}
#endif
} // namespace

TmpfsMount::TmpfsMount(const QString &folder, int sizeKiB) : m_folder(QDir(folder).absolutePath())
{
#ifdef Q_OS_LINUX
    if (!enterOwnMountNamespace(&m_reason))
        return;
    QDir().mkpath(m_folder);
    // For example sizeKiB 512 gives "size=512k,mode=0777"; mode 0777 lets any user write into the
    // mount's root.
    const QByteArray options = "size=" + QByteArray::number(sizeKiB) + "k,mode=0777";
    if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_reason = QStringLiteral("cannot mount a tmpfs on %1: %2")
                       .arg(m_folder, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
#else
    Q_UNUSED(sizeKiB);
    m_reason = QStringLiteral("mounting a small file system is done on Linux only");
#endif
}

TmpfsMount::~TmpfsMount()
{
#ifdef Q_OS_LINUX
    // MNT_DETACH unmounts lazily, so it succeeds even while a file in the folder is still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
#endif
}

bool TmpfsMount::fill(qint64 room)
{
#ifdef Q_OS_LINUX
    if (!m_mounted)
        return false;
    const QByteArray path = QFile::encodeName(QDir(m_folder).filePath(QLatin1String(kFiller)));
    // O_APPEND makes a second fill() add to the filler rather than overwrite it.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    static const QByteArray block(4096, 'f');
    // Whole blocks first, then single bytes, until the system says the disk is full.
    bool full = false;
    // Single bytes after whole blocks take up a last partial block that no 4096-byte write could
    // use.
    for (qsizetype size : {block.size(), qsizetype(1)}) {
        for (;;) {
            const ssize_t n = ::write(fd, block.constData(), size_t(size));
            if (n < 0) {
                // Only an ENOSPC on the final loop counts as full; any other error makes fill()
                // return false.
                full = errno == ENOSPC;
                break;
            }
        }
    }
    if (full && room > 0) {
        const off_t size = ::lseek(fd, 0, SEEK_END);
        // Shortening the filler by room bytes gives them back: room 100 on a 520000-byte filler
        // leaves 519900. The filler must be at least room bytes long.
        full = size >= room && ::ftruncate(fd, size - room) == 0;
    }
    ::close(fd);
    return full;
#else
    Q_UNUSED(room);
    return false;
#endif
}

void TmpfsMount::unfill()
{
    // Removing a filler that is not there is harmless, so unfill() may be called without fill().
    QFile::remove(QDir(m_folder).filePath(QLatin1String(kFiller)));
}

bool TmpfsMount::setReadOnly(bool readOnly)
{
#ifdef Q_OS_LINUX
    if (!m_mounted)
        return false;
    // Without MS_RDONLY the remount makes the mount writable again.
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", flags, nullptr) == 0;
#else
    Q_UNUSED(readOnly);
    return false;
#endif
}
