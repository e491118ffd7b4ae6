#pragma once

#include "gisbackend.h"

#include <QString>
#include <QStringList>

// Every use of GDAL in the plugin runs inside one of these: it registers GDAL's drivers once
// per process and, while it lives, takes what GDAL reports on this thread instead of letting
// GDAL print it to standard error, so that the caller can pass GDAL's own words on.
class GdalCapture
{
public:
    GdalCapture();
    ~GdalCapture();

    GdalCapture(const GdalCapture &) = delete;
    GdalCapture &operator=(const GdalCapture &) = delete;

    int failureCount() const { return m_failures.size(); }
    QStringList warnings() const { return m_warnings; }
    // The last failure, or fallback when GDAL said nothing.
    QString lastFailure(const QString &fallback = QString()) const
    {
        return m_failures.isEmpty() ? fallback : m_failures.last();
    }

private:
    static void record(void *capture, int level, const char *message);

    QStringList m_failures;
    QStringList m_warnings;
};

// The handler stack under GdalCapture, also serving the exchange layer's GdalContext.
void beginGdalCapture(GisBackend::Recorder record, void *context);
void endGdalCapture();
