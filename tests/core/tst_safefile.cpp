/*
 * Checks SafeFile's reads and writes against the file system. Reads open only regular files, links
 * to them included, and only up to a size limit. Writes replace a regular file whole, or return an
 * error code and leave the folder as it was. QtTest calls init() before each test and each data
 * row, so every case starts in an empty working folder and makes its own special files, links or
 * tmpfs mounts there. TmpfsMount gives a disk that can be filled or made read-only, and one Linux
 * test writes as another user through setfsuid. Each test skips where the system cannot make what
 * it needs.
 */
#include "safefile.h"
#include "testenv.h"
#include "tmpfsmount.h"

#include <QTest>

#ifdef Q_OS_LINUX
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // A file that cannot be read gives "<missing>", which no written content equals, so a test can
    // expect the file to be absent.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writePlain(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // QVERIFY and QCOMPARE return only from this helper, so the calling test goes on after a
    // failed write, with the failure recorded.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Every name in folder, hidden ones and the tmpfs filler aside.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

// A device that never ends: reading it gives zeros for ever.
QString endlessDevice()
{
    // Neither device ends when read; the first one present is taken.
    for (const char *device : {"/dev/zero", "/dev/full"})
        if (QFileInfo::exists(QLatin1String(device)))
            return QLatin1String(device);
    return QString();
}

// A special file of the kind named in the working folder (or the device itself); empty when
// this system cannot make it.
QString makeSpecial(const QString &kind)
{
    const QString path = QDir::current().filePath(QStringLiteral("special"));
    // Any old entry of this name is removed first, since mkfifo and link fail on a name that
    // exists.
    QFile::remove(path);
#ifdef Q_OS_LINUX
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(native.constData(), 0600) == 0 ? path : QString();
    if (kind == QLatin1String("endless device"))
        return endlessDevice();
    if (kind == QLatin1String("link to an endless device"))
        return !endlessDevice().isEmpty() && QFile::link(endlessDevice(), path) ? path : QString();
    if (kind == QLatin1String("link to a fifo")) {
        const QString fifo = QDir::current().filePath(QStringLiteral("special.fifo"));
        QFile::remove(fifo);
        // The link is a link, and only its target is the fifo, so code that checks the path
        // without following links would miss it.
        return ::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 && QFile::link(fifo, path)
                   ? path
                   : QString();
    }
#endif
    // Only this kind works on every platform; elsewhere the other kinds give an empty path, and
    // the test skips.
    if (kind == QLatin1String("folder"))
        return QDir::current().mkpath(QStringLiteral("special")) ? path : QString();
    return QString();
}
} // namespace

class tst_SafeFile : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QDir dir;
        // QDir::System also lists fifos and broken links. A link to a folder is removed with
        // QFile::remove, because isDir() is true for such a link as well.
        for (const QString &name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
            QFileInfo(name).isDir() && !QFileInfo(name).isSymLink() ? QDir(name).removeRecursively()
                                                                    : QFile::remove(name);
    }

    void readingRefusesAnythingButARegularFileAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        // A FIFO without a writer would hang the open; a device or a link to one would be read
        // without end.
        for (const char *kind :
             {"fifo", "endless device", "link to an endless device", "link to a fifo", "folder"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void readingRefusesAnythingButARegularFileAtOnce()
    {
        QFETCH(QString, kind);
        const QString path = makeSpecial(kind);
        if (path.isEmpty())
            QSKIP("cannot make one here");
        QFile file;
        const AppError e = SafeFile::openForReading(file, path);
        // The open and the whole read must both refuse with the same code, leaving no file open
        // and no bytes read.
        QCOMPARE(e.code, int(PathFileAccessError));
        QVERIFY(!file.isOpen());
        QByteArray bytes;
        QCOMPARE(SafeFile::readAll(path, bytes, 1024).code, int(PathFileAccessError));
        QVERIFY(bytes.isEmpty());
    }

    void readingARegularFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("code");
        // The limit is inclusive: five bytes pass a limit of 5 and fail a limit of 4, and then no
        // bytes are returned.
        QTest::newRow("within the limit") << "f.txt" << qint64(5) << int(NoError);
        QTest::newRow("over the limit") << "f.txt" << qint64(4) << int(PathFileAccessError);
        QTest::newRow("through a link") << "link" << qint64(5) << int(NoError);
        // A missing file and a missing folder on the path give different codes; a regular file
        // used as a folder counts as a missing path.
        QTest::newRow("missing") << "nothere.txt" << qint64(5) << int(FileNotFound);
        QTest::newRow("missing folder") << "gone/f.txt" << qint64(5) << int(PathNotFound);
        QTest::newRow("a file as a folder") << "f.txt/x" << qint64(5) << int(PathNotFound);
    }

    void readingARegularFile()
    {
        QFETCH(QString, path);
        QFETCH(qint64, limit);
        QFETCH(int, code);
        writePlain("f.txt", "12345");
        // The link holds an absolute target, so it resolves from any working folder.
        QFile::link(QDir::current().filePath("f.txt"), "link");
        QByteArray bytes;
        const AppError e = SafeFile::readAll(path, bytes, limit);
        QCOMPARE(e.code, code);
        QCOMPARE(bytes, code == NoError ? QByteArray("12345") : QByteArray());
    }

    void writingReplacesAWholeRegularFileOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::newRow("new file") << QString() << int(NoError);
        QTest::newRow("old file") << "old" << int(NoError);
        QTest::newRow("link to a file") << "link" << int(NoError);
        QTest::newRow("folder") << "folder" << int(PathFileAccessError);
        QTest::newRow("fifo") << "fifo" << int(PathFileAccessError);
        QTest::newRow("link to an endless device") << "link to an endless device" << int(PathFileAccessError);
        QTest::newRow("missing folder") << "gone" << int(PathNotFound);
    }

    void writingReplacesAWholeRegularFileOnly()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QString path = QStringLiteral("target.txt");
        if (kind == QLatin1String("old")) {
            writePlain(path, "old bytes");
        } else if (kind == QLatin1String("link")) {
            writePlain("real.txt", "old bytes");
            QVERIFY(QFile::link(QDir::current().filePath("real.txt"), path));
        } else if (kind == QLatin1String("gone")) {
            path = QStringLiteral("gone/target.txt");
        } else if (!kind.isEmpty()) {
            path = makeSpecial(kind);
            if (path.isEmpty())
                QSKIP("cannot make one here");
        }
        const QFileInfo before(path);
        // The names are taken before the write, so a failed write can be checked for files it left
        // behind.
        const QStringList namesBefore = namesIn(".");

        const AppError e = SafeFile::write(path, "new\r\n");
        QCOMPARE(e.code, code);
        if (code == NoError) {
            QCOMPARE(bytesOf(path), QByteArray("new\r\n"));
            // Through a link, the file it names is replaced and the link stays.
            QCOMPARE(QFileInfo(path).isSymLink(), kind == QLatin1String("link"));
            return;
        }
        // Nothing replaced, nothing left behind.
        QCOMPARE(namesIn("."), namesBefore);
        QCOMPARE(QFileInfo(path).isSymLink(), before.isSymLink());
        QCOMPARE(QFileInfo(path).isDir(), before.isDir());
#ifdef Q_OS_LINUX
        if (kind == QLatin1String("fifo")) {
            struct stat st;
            // lstat() looks at the name itself, so this shows that the fifo was not swapped for
            // something else.
            QVERIFY(::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        }
#endif
    }

    void aFullDiskLeavesTheOldFileAsItWas_data()
    {
        QTest::addColumn<bool>("existed");
        QTest::addColumn<int>("size");
        QTest::newRow("old file, a few bytes") << true << 40;
        // 100000 bytes take more than one write, so part of the new content could reach the disk
        // before the failure.
        QTest::newRow("old file, more than a write buffer") << true << 100000;
        QTest::newRow("no old file") << false << 40;
    }

    void aFullDiskLeavesTheOldFileAsItWas()
    {
        QFETCH(bool, existed);
        QFETCH(int, size);
        TmpfsMount disk(QDir::current().filePath("disk"));
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.skipReason()));
        const QString path = disk.path() + QStringLiteral("/target.txt");
        if (existed)
            writePlain(path, "old\r\n");
        // The disk is filled after the old file is written, so the old file keeps its bytes and
        // there is no room for new ones.
        QVERIFY(disk.fill());

        const AppError e = SafeFile::write(path, QByteArray(size, 'n'));
        QCOMPARE(e.code, int(DeviceIOError));
        QCOMPARE(e.description, QStringLiteral("Disk full"));
        QCOMPARE(bytesOf(path), existed ? QByteArray("old\r\n") : QByteArray("<missing>"));
        // No temporary or partial file is left beside the target.
        QCOMPARE(namesIn(disk.path()), existed ? QStringList{"target.txt"} : QStringList());

        disk.unfill();
        // Once room is freed, the same path can be written again.
        QVERIFY(!SafeFile::write(path, "new\r\n").isError());
        QCOMPARE(bytesOf(path), QByteArray("new\r\n"));
    }

    // The code of a refused write, with words that say the disk is read-only: no change of
    // permissions would help.
    void aReadOnlyDiskSaysSo()
    {
        TmpfsMount disk(QDir::current().filePath("disk"));
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.skipReason()));
        const QString path = disk.path() + QStringLiteral("/target.txt");
        writePlain(path, "old\r\n");
        QVERIFY(disk.setReadOnly(true));
        // Replacing an existing file and making a new one must fail the same way.
        for (const QString &target : {path, disk.path() + QStringLiteral("/other.txt")}) {
            const AppError e = SafeFile::write(target, "new\r\n");
            QCOMPARE(e.code, int(PermissionDenied));
            QCOMPARE(e.description, QStringLiteral("The disk is read-only"));
        }
        QCOMPARE(bytesOf(path), QByteArray("old\r\n"));
        QCOMPARE(namesIn(disk.path()), QStringList{"target.txt"});
    }

    void aFileWeMayWriteInAFolderWeMayNotIsWrittenInPlace_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("room") << false;
        QTest::newRow("full disk") << true;
    }

    void aFileWeMayWriteInAFolderWeMayNotIsWrittenInPlace()
    {
#ifndef Q_OS_LINUX
        QSKIP("acts as another user through setfsuid");
#else
        QFETCH(bool, full);
        // A place the other user can reach (the working folder is its owner's only).
        QTemporaryDir base;
        const auto passable =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ExeOther;
        // Others can pass through the temporary folder but cannot list it or write to it.
        QVERIFY(QFile::setPermissions(base.path(), passable));
        const QString folder = base.path() + QStringLiteral("/disk");
        QVERIFY(QDir().mkpath(folder));
        TmpfsMount disk(folder);
        // Without a mount, the room case still runs in the plain folder; only the full case needs
        // tmpfs.
        if (full && !disk.isMounted())
            QSKIP(qPrintable(disk.skipReason()));
        const QString path = folder + QStringLiteral("/target.txt");
        // The old file holds 3000 bytes: fewer than the 9000 written next, more than the 5 written
        // after.
        const QByteArray old(3000, 'o');
        writePlain(path, old);
        // The folder takes no new file (root aside); the file may be written by all.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions(0x6666)));
        if (full)
            QVERIFY(disk.fill());
        // Longer than the old file: on a full disk the new bytes cannot all get in.
        const QByteArray longer(9000, 'n');
        const QByteArray shorter("new\r\n");

        // Root may create files anywhere: act as an ordinary user (and group).
        const bool root = ::geteuid() == 0;
        // setfsgid and setfsuid return the previous identity, which is kept for switching back.
        const int previousGroup = root ? ::setfsgid(65534) : -1;
        const int previous = root ? ::setfsuid(65534) : -1;
        // A call with −1 changes nothing and returns the current value, so this checks that the
        // switch took effect.
        if (root && (::setfsuid(uid_t(-1)) != 65534 || ::setfsgid(gid_t(-1)) != 65534)) {
            ::setfsuid(uid_t(previous));
            ::setfsgid(gid_t(previousGroup));
            QSKIP("running as root and cannot act as another user");
        }
        // This user may not create files in the folder, so both writes have to go into the
        // existing file in place.
        const AppError longWrite = SafeFile::write(path, longer);
        const QByteArray afterLong = bytesOf(path);
        const AppError shortWrite = SafeFile::write(path, shorter);
        // The identity and the folder's permissions are restored before any QCOMPARE, since a
        // failing one returns at once and would leave them changed for cleanup and for later
        // tests.
        if (root) {
            ::setfsuid(uid_t(previous));
            ::setfsgid(gid_t(previousGroup));
        }
        QFile::setPermissions(folder, passable);

        // On the full disk the long write fails with DeviceIOError and the old 3000 bytes stay
        // whole; with room, the 9000 bytes go in.
        QCOMPARE(longWrite.code, full ? int(DeviceIOError) : int(NoError));
        QCOMPARE(afterLong, full ? old : longer);
        // The five-byte write succeeds even on the full disk, since it needs no more room than the
        // old file took, and the file is cut to those five bytes.
        QCOMPARE(shortWrite.code, int(NoError));
        QCOMPARE(bytesOf(path), shorter);
#endif
    }
};

QUORVANE_TEST_MAIN_CORE(tst_SafeFile)
#include "tst_safefile.moc"
