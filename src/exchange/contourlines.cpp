/*
 * Checks contour settings and hands the work of drawing and writing contours to the GIS backend,
 * keeping its error and warnings as strings on the object. generate() and write() both clear
 * earlier messages first, so error() and warnings() describe only the last call.
 */
#include "contourlines.h"

#include "gisbackend.h"
#include "raster.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {
bool sensible(const ContourSettings &s, QString &error)
{
    // The negated test also rejects a NaN interval; an infinite interval or a base that is not
    // finite is refused as well.
    if (!(s.interval > 0) || !std::isfinite(s.interval) || !std::isfinite(s.base)) {
        error = QStringLiteral("The contour interval must be a number above 0.");
        return false;
    }
    return true;
}
} // namespace

bool ContourLines::generate(const Raster &raster, const ContourSettings &settings,
                            std::vector<ContourLine> &lines)
{
    m_error.clear();
    // The lines are cleared before validation, so a failed call leaves the caller an empty vector.
    lines.clear();
    if (!sensible(settings, m_error))
        return false;
    // An empty raster succeeds with no lines, without asking for the backend.
    if (raster.isEmpty())
        return true;
    // With no backend, instance() returns null and the call fails with whatever instance() put in
    // m_error.
    GisBackend *gis = GisBackend::instance(&m_error);
    return gis && gis->contourLines(raster, settings, lines, m_error);
}

QString ContourLines::driverFor(const QString &path)
{
    // The suffix is lowered, so "Site.SHP" is a shapefile. No suffix, or one not listed, gives
    // empty, which write() refuses.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("geojson") || suffix == QLatin1String("json"))
        return QStringLiteral("GeoJSON");
    if (suffix == QLatin1String("gpkg"))
        return QStringLiteral("GPKG");
    if (suffix == QLatin1String("shp"))
        return QStringLiteral("ESRI Shapefile");
    return QString();
}

QStringList ContourLines::sideFiles(const QString &path)
{
    if (driverFor(path) != QLatin1String("ESRI Shapefile"))
        return {};
    const QFileInfo info(path);
    // The stem keeps the folder: /d/c.shp gives /d/c.shx, /d/c.dbf, /d/c.prj and /d/c.cpg.
    const QString stem = info.dir().filePath(info.completeBaseName());
    return {stem + QStringLiteral(".shx"), stem + QStringLiteral(".dbf"), stem + QStringLiteral(".prj"),
            stem + QStringLiteral(".cpg")};
}

bool ContourLines::write(const Raster &raster, const ContourSettings &settings, const QString &path)
{
    m_error.clear();
    m_warnings.clear();
    if (!sensible(settings, m_error))
        return false;
    const QString driverName = driverFor(path);
    if (driverName.isEmpty()) {
        m_error = QStringLiteral("%1: a contour file ends with .geojson, .gpkg or .shp").arg(path);
        return false;
    }
    GisReport report;
    GisBackend *gis = GisBackend::instance(&report.error);
    const bool written = gis && gis->writeContours(raster, settings, driverName, path, report);
    // The report's error and warnings are copied back whether or not the write succeeded.
    m_error = report.error;
    m_warnings = report.warnings;
    return written;
}
