#pragma once

#include <QString>
#include <QStringList>

// Every use of GDAL runs inside one of these: it registers GDAL's drivers once per process
// and, while it lives, takes what GDAL reports on this thread instead of letting GDAL print
// it to standard error, so that the caller can pass GDAL's own words on.
class GdalContext
{
public:
    GdalContext();
    ~GdalContext();

    GdalContext(const GdalContext &) = delete;
    GdalContext &operator=(const GdalContext &) = delete;

    // Failures reported since the context began (or since the last clear()).
    int failureCount() const { return m_failures.size(); }
    QStringList failures() const { return m_failures; }
    QStringList warnings() const { return m_warnings; }
    // The last failure, or fallback when GDAL said nothing.
    QString lastFailure(const QString &fallback = QString()) const;
    void clear();

    // Called by the handler on GDAL's side.
    static void record(GdalContext *context, int level, const char *message);

private:
    QStringList m_failures;
    QStringList m_warnings;
};
