#include "settingsstore.h"

#include "safefile.h"
#include "sessionstate.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <limits>
#include <utility>
#include <vector>

namespace {
// Room a write of the store needs beside the old file, with a good margin: the file holds a
// few dozen short values.
constexpr qint64 kSyncRoom = 64 * 1024;

// QSettings writes by itself whenever the event loop runs after a change; every write must
// pass the checks of sync() instead.
class CheckedWrites final : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return false;
        SettingsStore::sync(); // a failure shows again at the shutdown's sync
        return true;
    }
};

// Never destroyed: a destructor would write without the checks of sync(). An object whose
// status holds an error is retired (kept, unused) and a fresh one tells the next sync apart.
QSettings *g_settings = nullptr;
bool g_statusSpent = false;
bool g_standIn = false; // g_settings is not the user's store (see settings())
std::vector<QSettings *> g_retired;

// The store's file, as QSettings names it for the program's user scope.
QString g_storePath;

// The user's store files that QSettings reads: the program's own, then the organisation's.
QStringList userStoreFiles()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return {base + QLatin1Char('/') + kProgramTitle + QLatin1Char('/') + kProgramTitle +
                QStringLiteral(".conf"),
            base + QLatin1Char('/') + kProgramTitle + QStringLiteral(".conf")};
}

// QSettings reads those files as soon as it is made: a FIFO in their place would block the
// start for ever, a link to an endless device would fill the memory.
bool userStoreFilesAreRegular()
{
    for (const QString &path : userStoreFiles()) {
        const QFileInfo file(path);
        if (file.exists() && !file.isFile())
            return false;
    }
    return true;
}

QObject *checkedWrites()
{
    static CheckedWrites filter;
    return &filter;
}

QSettings &settings()
{
    if (!g_settings) {
        if (userStoreFilesAreRegular()) {
            g_settings = new QSettings(kProgramTitle, kProgramTitle);
            g_storePath = g_settings->fileName();
        } else {
            // The run goes on with the defaults, kept in a stand-in store of its own; sync()
            // checks the real file and reports that it cannot be written.
            static QTemporaryDir standIn;
            g_storePath = userStoreFiles().constFirst();
            g_settings = new QSettings(standIn.filePath(QStringLiteral("store.conf")), QSettings::IniFormat);
            g_standIn = true;
        }
        g_settings->installEventFilter(checkedWrites());
    }
    return *g_settings;
}

// The folder the store's file goes into, or the nearest one that exists (QSettings makes the
// missing ones).
QString existingFolderOf(const QString &path)
{
    QDir dir = QFileInfo(path).absoluteDir();
    while (!dir.exists() && !dir.isRoot())
        dir.setPath(QFileInfo(dir.absolutePath()).absolutePath());
    return dir.absolutePath();
}

QString fullKey(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}
} // namespace

QString SettingsStore::read(const QString &section, const QString &key, const QString &defaultValue)
{
    return settings().value(fullKey(section, key), defaultValue).toString();
}

void SettingsStore::store(const QString &section, const QString &key, const QString &value)
{
    settings().setValue(fullKey(section, key), value);
}

qint16 SettingsStore::readInt16(const QString &section, const QString &key, qint16 defaultValue)
{
    bool ok = false;
    const int v = read(section, key, QString::number(defaultValue)).trimmed().toInt(&ok);
    if (!ok || v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        return defaultValue;
    return qint16(v);
}

qint32 SettingsStore::readInt32(const QString &section, const QString &key, qint32 defaultValue)
{
    bool ok = false;
    const qint32 v = read(section, key, QString::number(defaultValue)).trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

QString SettingsStore::read(const StoredKey &key)
{
    return read(QLatin1String(key.section), QLatin1String(key.key), QLatin1String(key.defaultValue));
}

namespace {
template <typename Int> Int readChecked(const StoredKey &key, QString *problem)
{
    const Int fallback = Int(QByteArray(key.defaultValue).toLongLong());
    const QString stored = SettingsStore::read(key);
    bool ok = false;
    const qlonglong v = stored.trimmed().toLongLong(&ok);
    if (ok && v >= std::numeric_limits<Int>::min() && v <= std::numeric_limits<Int>::max())
        return Int(v);
    if (problem)
        *problem = SettingsStore::unusableValueNote(key, stored, QString::number(fallback));
    return fallback;
}
} // namespace

qint16 SettingsStore::readInt16(const StoredKey &key, QString *problem)
{
    return readChecked<qint16>(key, problem);
}

qint32 SettingsStore::readInt32(const StoredKey &key, QString *problem)
{
    return readChecked<qint32>(key, problem);
}

void SettingsStore::store(const StoredKey &key, const QString &value)
{
    store(QLatin1String(key.section), QLatin1String(key.key), value);
}

QString SettingsStore::unusableValueNote(const StoredKey &key, const QString &stored, const QString &used)
{
    return QStringLiteral("The stored setting %1/%2 holds \"%3\", which cannot be used; %4 is used instead.")
        .arg(QLatin1String(key.section), QLatin1String(key.key), stored, used);
}

QString SettingsStore::fileName()
{
    settings();
    return g_storePath;
}

AppError SettingsStore::sync()
{
    const QString path = fileName();
    const QFileInfo file(path);
    // QSettings would read a FIFO for ever and replace a device, through a link too.
    if ((file.exists() && !file.isFile()) || !userStoreFilesAreRegular())
        return SafeFile::notRegularFile();
    const QString folder = existingFolderOf(path);
    if (!QFileInfo(folder).isWritable() || (file.exists() && !file.isWritable()))
        return makeError(PermissionDenied);
    // QSettings writes through QSaveFile, whose commit() in Qt 6.4 renames an empty file over
    // the store when the final flush fails on a full disk, and reports success: it is not
    // let write without room for the whole file.
    const QStorageInfo volume(folder);
    if (volume.isValid() && volume.bytesAvailable() < file.size() + kSyncRoom)
        return errorFromErrno(ENOSPC);

    if (g_statusSpent) {
        // What was stored and not written lives on in the file's state that QSettings shares
        // between its objects: the fresh object writes it.
        g_retired.push_back(std::exchange(g_settings, nullptr));
        g_statusSpent = false;
    }
    if (g_standIn && userStoreFilesAreRegular()) {
        // The special file is gone: what this run stored goes into the user's store now.
        QSettings *standIn = std::exchange(g_settings, nullptr);
        g_standIn = false;
        QSettings &store = settings();
        const QStringList keys = standIn->allKeys();
        for (const QString &key : keys)
            store.setValue(key, standIn->value(key));
        g_retired.push_back(standIn);
    }
    settings().sync();
    if (settings().status() != QSettings::AccessError)
        return AppError{};
    g_statusSpent = true;
    return makeError(PathFileAccessError);
}
