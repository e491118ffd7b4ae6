/*
 * Sends both kinds of export through the GIS plugin. After each call, throughPlugin overwrites the
 * writer's error, warnings and notes with the plugin's report, so they describe the last write.
 */
#include "rasterwriter.h"

#include "gisbackend.h"

namespace {
// Runs one write in the GIS plugin and takes its report.
template <typename Write>
bool throughPlugin(QString &error, QStringList &warnings, QStringList &notes, const Write &write)
{
    GisReport report;
    // If the plugin cannot be loaded, instance() fills report.error and the write is never called,
    // so the result is false with the loader's message.
    GisBackend *gis = GisBackend::instance(&report.error);
    const bool written = gis && write(*gis, report);
    error = report.error;
    warnings = report.warnings;
    notes = report.notes;
    return written;
}
} // namespace

bool RasterWriter::writeGrid(const RasterData &data, ExportFormat format, const QString &path)
{
    Q_ASSERT(!isPicture(format));
    m_warnings.clear();
    m_notes.clear();
    // Readings that are too large are refused before the plugin is loaded at all.
    m_error = tooLargeProblem(data);
    if (!m_error.isEmpty())
        return false;
    return throughPlugin(m_error, m_warnings, m_notes, [&](GisBackend &gis, GisReport &report) {
        return gis.writeGrid(data, format, path, report);
    });
}

bool RasterWriter::writePicture(const PictureData &picture, ExportFormat format, const QString &path)
{
    Q_ASSERT(isPicture(format));
    return throughPlugin(m_error, m_warnings, m_notes, [&](GisBackend &gis, GisReport &report) {
        return gis.writePicture(picture, format, path, report);
    });
}
