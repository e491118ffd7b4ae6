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

void SettingsStore::sync()
{
    settings().sync();
}
