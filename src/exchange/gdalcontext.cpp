/*
 * Collects the backend's messages while an object lives. The constructor registers record() with
 * this object as its context, the destructor ends the capture, and record() sorts each message by
 * level. Without a backend nothing is registered.
 */
#include "gdalcontext.h"

#include "gisbackend.h"

// Without the plugin nothing reaches GDAL, so there is nothing to capture.
GdalContext::GdalContext()
{
    if (GisBackend *gis = GisBackend::instance())
        gis->beginCapture(
            [](void *context, int level, const char *message) {
                record(static_cast<GdalContext *>(context), level, message);
            },
            this);
}

GdalContext::~GdalContext()
{
    if (GisBackend *gis = GisBackend::instance())
        gis->endCapture();
}

void GdalContext::record(GdalContext *context, int level, const char *message)
{
    const QString text = QString::fromUtf8(message).trimmed();
    // Levels at or above Failure go to failures, and only exactly Warning is kept as a warning;
    // any lower level is dropped.
    if (level >= GisBackend::Failure)
        context->m_failures.append(text);
    else if (level == GisBackend::Warning)
        context->m_warnings.append(text);
}

QString GdalContext::lastFailure(const QString &fallback) const
{
    return m_failures.isEmpty() ? fallback : m_failures.last();
}

void GdalContext::clear()
{
    m_failures.clear();
    m_warnings.clear();
}
