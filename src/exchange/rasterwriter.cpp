#include "rasterwriter.h"

#include "gisbackend.h"

bool RasterWriter::writeGrid(const RasterData &data, ExportFormat format, const QString &path)
{
    Q_ASSERT(!isPicture(format));
    m_warnings.clear();
    m_notes.clear();
    m_error = tooLargeProblem(data);
    if (!m_error.isEmpty())
        return false;
    GisReport report;
    GisBackend *gis = GisBackend::instance(&report.error);
    const bool written = gis && gis->writeGrid(data, format, path, report);
    m_error = report.error;
    m_warnings = report.warnings;
    m_notes = report.notes;
    return written;
}

bool RasterWriter::writePicture(const PictureData &picture, ExportFormat format, const QString &path)
{
    Q_ASSERT(isPicture(format));
    GisReport report;
    GisBackend *gis = GisBackend::instance(&report.error);
    const bool written = gis && gis->writePicture(picture, format, path, report);
    m_error = report.error;
    m_warnings = report.warnings;
    m_notes = report.notes;
    return written;
}
