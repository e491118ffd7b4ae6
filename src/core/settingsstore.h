#pragma once

#include "errorcodes.h"
#include "storedkeys.h"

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
    // The same for a key of the table. A stored text that is no number of the key's width
    // reads as the key's default, and *problem (when given) gets a line saying so.
    static QString read(const StoredKey &key);
    static qint16 readInt16(const StoredKey &key, QString *problem = nullptr);
    static qint32 readInt32(const StoredKey &key, QString *problem = nullptr);
    static void store(const StoredKey &key, const QString &value);
    // The line a user is shown about a stored value that cannot be used.
    static QString unusableValueNote(const StoredKey &key, const QString &stored, const QString &used);

    // Writes what was stored to the disk; QSettings writes lazily, and the shutdown calls this
    // before the program ends. A store that cannot be written (a read-only or full folder, or
    // something other than a regular file in its place) fails, leaving the file on disk as it
    // was and the stored values pending for a later sync.
    static AppError sync();
    // The store's file.
    static QString fileName();
};
