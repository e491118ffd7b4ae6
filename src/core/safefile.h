#pragma once

#include "errorcodes.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// Opening and replacing the program's files without ever hanging, running away or leaving a
// file half written. Every file the program reads or writes by name goes through here.
namespace SafeFile {

// The failure for a path that names a FIFO, a device or a socket: code 75 as for a folder.
AppError notRegularFile();

// Opens path for reading when it names a regular file (links followed). A folder, a FIFO or
// a device fails at once with code 75: nothing here ever waits for a writer or reads an
// endless device. extraMode is added to ReadOnly (Unbuffered, say).
AppError openForReading(QFile &file, const QString &path, QIODevice::OpenMode extraMode = QIODevice::NotOpen);

// Reads a whole regular file of at most maxBytes bytes; a longer file is a failure (75), so
// that a file that was never ours cannot take all memory.
AppError readAll(const QString &path, QByteArray &bytes, qint64 maxBytes);

// Replaces path with bytes, or leaves it exactly as it was. The bytes go to a temporary file
// beside it, are flushed to the disk and checked (a full disk included) before the temporary
// file is renamed over the old one. A path naming anything but a regular file (through a link
// too) is never written: replacing a device or a FIFO is not ours to do.
AppError write(const QString &path, const QByteArray &bytes);

// Renames from over to, replacing what is there, as one atomic step where the system has one
// (both in the same folder); false with errno set on a failure.
bool renameOver(const QString &from, const QString &to);

} // namespace SafeFile
