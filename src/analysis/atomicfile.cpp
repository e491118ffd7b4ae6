#include "atomicfile.h"

AtomicFile::AtomicFile(const QString &path) : m_path(path), m_file(path)
{
    // Writing straight into the file would lose it on a failure half-way.
    m_file.setDirectWriteFallback(false);
}

AtomicFile::~AtomicFile()
{
    cancel();
}

bool AtomicFile::fail()
{
    m_error = errorFromWrite(m_file);
    if (!m_error.isError())
        m_error = makeError(DeviceIOError);
    m_file.cancelWriting();
    return false;
}

bool AtomicFile::prepare(const QByteArray &bytes)
{
    m_error = AppError{};
    if (!m_file.open(QIODevice::WriteOnly))
        return fail();
    // The flush is where a full disk shows: the data sits in a buffer until then.
    if (m_file.write(bytes) != bytes.size() || !m_file.flush())
        return fail();
    return true;
}

bool AtomicFile::commit()
{
    if (!m_file.isOpen())
        return false;
    if (!m_file.commit()) {
        m_error = errorFromWrite(m_file);
        if (!m_error.isError())
            m_error = makeError(DeviceIOError);
        return false;
    }
    return true;
}

void AtomicFile::cancel()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

AppError AtomicFile::write(const QString &path, const QByteArray &bytes)
{
    AtomicFile file(path);
    if (file.prepare(bytes))
        file.commit();
    return file.error();
}
