#pragma once

#include "errorcodes.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// A file written in full or not at all: the bytes go to a temporary file beside it, which
// replaces the file only once every write, the flush and the commit to disk succeeded. Any
// failure keeps the file that was there.
class AtomicFile
{
public:
    explicit AtomicFile(const QString &path);
    ~AtomicFile(); // drops the temporary file unless committed

    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Opens the temporary file, writes the bytes and flushes them; false on any failure.
    bool prepare(const QByteArray &bytes);
    // Puts the prepared file in place.
    bool commit();
    void cancel();

    const AppError &error() const { return m_error; }
    QString path() const { return m_path; }

    // prepare() and commit() in one.
    static AppError write(const QString &path, const QByteArray &bytes);

private:
    bool fail();

    QString m_path;
    QSaveFile m_file;
    AppError m_error;
};
