#pragma once

#include <QString>

// The per-user store of named text values: QSettings("Quorvane", "Quorvane"), one group per
// section. Numbers are stored as decimal text and read back at the key's width; a value
// that is not a number reads as the default.
class SettingsStore
{
public:
    static QString read(const QString &section, const QString &key, const QString &defaultValue);
    static void store(const QString &section, const QString &key, const QString &value);
    static qint16 readInt16(const QString &section, const QString &key, qint16 defaultValue);
    static qint32 readInt32(const QString &section, const QString &key, qint32 defaultValue);
    // QSettings writes lazily; the shutdown calls this before the program ends.
    static void sync();
};
