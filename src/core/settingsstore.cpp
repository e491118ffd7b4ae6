#include "settingsstore.h"

#include "sessionstate.h"

#include <QSettings>

#include <limits>

namespace {
QSettings &settings()
{
    static QSettings s(kProgramTitle, kProgramTitle);
    return s;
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

void SettingsStore::sync()
{
    settings().sync();
}
