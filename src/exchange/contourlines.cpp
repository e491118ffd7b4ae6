#include "contourlines.h"

#include "coordinatesystem.h"
#include "gdalcontext.h"
#include "memraster.h"
#include "raster.h"
#include "rasterwriter.h"
#include "stagedoutput.h"

#include <QFile>
#include <QFileInfo>

#include <cpl_string.h>
#include <gdal_alg.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <cmath>
#include <memory>

namespace {
struct Closer
{
    void operator()(void *ds) const { GDALClose(static_cast<GDALDatasetH>(ds)); }
};
using Dataset = std::unique_ptr<void, Closer>;

bool sensible(const ContourSettings &s, QString &error)
{
    if (!(s.interval > 0) || !std::isfinite(s.interval) || !std::isfinite(s.base)) {
        error = QStringLiteral("The contour interval must be a number above 0.");
        return false;
    }
    return true;
}

// A layer as gdal_contour makes it: ID and the level, lines in 2-D.
OGRLayerH contourLayer(GDALDatasetH ds, OGRSpatialReferenceH srs)
{
    OGRLayerH layer = GDALDatasetCreateLayer(ds, "contour", srs, wkbLineString, nullptr);
    if (!layer)
        return nullptr;
    OGRFieldDefnH id = OGR_Fld_Create("ID", OFTInteger);
    OGR_Fld_SetWidth(id, 8);
    OGRFieldDefnH level = OGR_Fld_Create("level", OFTReal);
    OGR_Fld_SetWidth(level, 12);
    OGR_Fld_SetPrecision(level, 3);
    const bool ok = OGR_L_CreateField(layer, id, FALSE) == OGRERR_NONE &&
                    OGR_L_CreateField(layer, level, FALSE) == OGRERR_NONE;
    OGR_Fld_Destroy(id);
    OGR_Fld_Destroy(level);
    return ok ? layer : nullptr;
}

bool contourInto(GDALRasterBandH band, const ContourSettings &s, OGRLayerH layer)
{
    char **options = nullptr;
    options = CSLSetNameValue(options, "LEVEL_INTERVAL", QByteArray::number(s.interval, 'g', 17).constData());
    options = CSLSetNameValue(options, "LEVEL_BASE", QByteArray::number(s.base, 'g', 17).constData());
    options =
        CSLSetNameValue(options, "NODATA", QByteArray::number(RasterWriter::NoData, 'g', 17).constData());
    options = CSLSetNameValue(options, "ID_FIELD", "0");
    options = CSLSetNameValue(options, "ELEV_FIELD", "1");
    const CPLErr result = GDALContourGenerateEx(band, layer, options, nullptr, nullptr);
    CSLDestroy(options);
    return result == CE_None;
}
} // namespace

bool ContourLines::generate(const Raster &raster, const ContourSettings &settings,
                            std::vector<ContourLine> &lines)
{
    m_error.clear();
    lines.clear();
    if (!sensible(settings, m_error))
        return false;
    if (raster.isEmpty())
        return true;
    GdalContext gdal;
    MemRaster source(raster, false);
    Dataset memory(GDALCreate(GDALGetDriverByName("Memory"), "", 0, 0, 0, GDT_Unknown, nullptr));
    OGRLayerH layer = memory ? contourLayer(memory.get(), nullptr) : nullptr;
    if (!source.isValid() || !layer || !contourInto(source.band(), settings, layer)) {
        m_error = gdal.lastFailure(QStringLiteral("GDAL could not draw the contours"));
        return false;
    }
    OGR_L_ResetReading(layer);
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        ContourLine line;
        line.level = OGR_F_GetFieldAsDouble(feature, 1);
        if (OGRGeometryH g = OGR_F_GetGeometryRef(feature)) {
            const int n = OGR_G_GetPointCount(g);
            line.points.reserve(std::size_t(n));
            // Unplaced, GDAL gives pixel and line units: what we draw in.
            for (int i = 0; i < n; ++i)
                line.points.emplace_back(OGR_G_GetX(g, i), OGR_G_GetY(g, i));
        }
        OGR_F_Destroy(feature);
        lines.push_back(std::move(line));
    }
    return true;
}

QString ContourLines::driverFor(const QString &path)
{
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
    std::unique_ptr<CoordinateSystem> crs;
    if (raster.epsg() > 0) {
        crs = std::make_unique<CoordinateSystem>(raster.epsg());
        if (!crs->isValid()) {
            m_error = crs->error();
            return false;
        }
    }
    StagedOutput out(path);
    if (!out.isValid()) {
        m_error = out.error();
        return false;
    }
    {
        GdalContext gdal;
        MemRaster source(raster, true);
        GDALDriverH driver = GDALGetDriverByName(driverName.toLatin1().constData());
        Dataset file(driver ? GDALCreate(driver, QFile::encodeName(out.path()).constData(), 0, 0, 0,
                                         GDT_Unknown, nullptr)
                            : nullptr);
        OGRLayerH layer =
            file ? contourLayer(file.get(), crs ? static_cast<OGRSpatialReferenceH>(crs->handle()) : nullptr)
                 : nullptr;
        bool ok = source.isValid() && layer && contourInto(source.band(), settings, layer);
        file.reset(); // closing writes the rest
        m_warnings = gdal.warnings();
        if (!ok || gdal.failureCount() > 0) {
            m_error = gdal.lastFailure(QStringLiteral("GDAL could not write the contours"));
            m_error.replace(out.path(), QFileInfo(path).absoluteFilePath());
            return false;
        }
    }
    if (!out.commit()) {
        m_error = out.error();
        return false;
    }
    return true;
}
