/*
 * Turns a raster's readings into contour lines through GDAL's contour generator, either collected
 * in memory as point lists or written to a vector file of the named driver. Both paths wrap the
 * raster as a MemRaster band, make a layer with an integer ID field and a real level field through
 * contourLayer, and fill it with contourInto. A GdalCapture is held throughout, so a failure
 * carries GDAL's own message. The file path writes to a StagedOutput's path and commits only after
 * the dataset has closed with no failure reported.
 */
#include "gdalbackend.h"

#include "gdalcapture.h"
#include "memraster.h"
#include "raster.h"
#include "rasterwriter.h"
#include "spatialreference.h"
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
// Deleter for the Dataset handle, so that GDALClose runs on every return path.
struct Closer
{
    void operator()(void *ds) const { GDALClose(static_cast<GDALDatasetH>(ds)); }
};
using Dataset = std::unique_ptr<void, Closer>;

// A layer as gdal_contour makes it: ID and the level, lines in 2-D.
OGRLayerH contourLayer(GDALDatasetH ds, OGRSpatialReferenceH srs)
{
    OGRLayerH layer = GDALDatasetCreateLayer(ds, "contour", srs, wkbLineString, nullptr);
    if (!layer)
        return nullptr;
    // OGR_L_CreateField copies the definition into the layer, so both definitions are destroyed
    // whatever the outcome.
    OGRFieldDefnH id = OGR_Fld_Create("ID", OFTInteger);
    OGR_Fld_SetWidth(id, 8);
    OGRFieldDefnH level = OGR_Fld_Create("level", OFTReal);
    OGR_Fld_SetWidth(level, 12);
    OGR_Fld_SetPrecision(level, 3);
    // The && stops at the first refusal, so the level field is not added when the ID field fails.
    const bool ok = OGR_L_CreateField(layer, id, FALSE) == OGRERR_NONE &&
                    OGR_L_CreateField(layer, level, FALSE) == OGRERR_NONE;
    OGR_Fld_Destroy(id);
    OGR_Fld_Destroy(level);
    return ok ? layer : nullptr;
}

bool contourInto(GDALRasterBandH band, const ContourSettings &s, OGRLayerH layer)
{
    char **options = nullptr;
    // Seventeen significant digits carry each double through the text option list unchanged, e.g.
    // an interval of 0.1 is written as 0.10000000000000001.
    options = CSLSetNameValue(options, "LEVEL_INTERVAL", QByteArray::number(s.interval, 'g', 17).constData());
    options = CSLSetNameValue(options, "LEVEL_BASE", QByteArray::number(s.base, 'g', 17).constData());
    options =
        CSLSetNameValue(options, "NODATA", QByteArray::number(RasterWriter::NoData, 'g', 17).constData());
    // These are field indexes, in the order contourLayer created the fields, which is why
    // gdalContourLines reads the level from field 1.
    options = CSLSetNameValue(options, "ID_FIELD", "0");
    options = CSLSetNameValue(options, "ELEV_FIELD", "1");
    const CPLErr result = GDALContourGenerateEx(band, layer, options, nullptr, nullptr);
    CSLDestroy(options);
    return result == CE_None;
}
} // namespace

bool gdalContourLines(const Raster &raster, const ContourSettings &settings, std::vector<ContourLine> &lines,
                      QString &error)
{
    // Declared first, so it is destroyed last and still catches what GDAL reports while the memory
    // dataset closes.
    GdalCapture gdal;
    MemRaster source(raster, false);
    Dataset memory(GDALCreate(GDALGetDriverByName("Memory"), "", 0, 0, 0, GDT_Unknown, nullptr));
    // No spatial reference: these lines stay in pixel and line units.
    OGRLayerH layer = memory ? contourLayer(memory.get(), nullptr) : nullptr;
    if (!source.isValid() || !layer || !contourInto(source.band(), settings, layer)) {
        error = gdal.lastFailure(QStringLiteral("GDAL could not draw the contours"));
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
        // Each feature fetched is the caller's to destroy.
        OGR_F_Destroy(feature);
        lines.push_back(std::move(line));
    }
    return true;
}

bool gdalWriteContours(const Raster &raster, const ContourSettings &settings, const QString &driverName,
                       const QString &path, GisReport &report)
{
    // An EPSG code GDAL does not know is refused before any file is staged.
    std::unique_ptr<SpatialReference> crs;
    if (raster.epsg() > 0) {
        crs = std::make_unique<SpatialReference>(raster.epsg());
        if (!crs->isValid()) {
            report.error = crs->error();
            return false;
        }
    }
    StagedOutput out(path);
    if (!out.isValid()) {
        report.error = out.error();
        return false;
    }
    {
        GdalCapture gdal;
        MemRaster source(raster, true);
        GDALDriverH driver = GDALGetDriverByName(driverName.toLatin1().constData());
        Dataset file(driver ? GDALCreate(driver, QFile::encodeName(out.path()).constData(), 0, 0, 0,
                                         GDT_Unknown, nullptr)
                            : nullptr);
        OGRLayerH layer = file ? contourLayer(file.get(), crs ? crs->handle() : nullptr) : nullptr;
        bool ok = source.isValid() && layer && contourInto(source.band(), settings, layer);
        // Errors raised while closing land in the capture, which is why failureCount is checked as
        // well as ok.
        file.reset(); // closing writes the rest
        report.warnings = gdal.warnings();
        if (!ok || gdal.failureCount() > 0) {
            report.error = gdal.lastFailure(QStringLiteral("GDAL could not write the contours"));
            // GDAL names the staged file; the message names the path the caller asked for instead.
            report.error.replace(out.path(), QFileInfo(path).absoluteFilePath());
            return false;
        }
    }
    if (!out.commit()) {
        report.error = out.error();
        return false;
    }
    return true;
}
