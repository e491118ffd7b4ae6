/*
 * Places a foreign tile, either a georeferenced raster or a CSV file of points, onto a window of
 * the site's grid, filling ForeignTileData with the window's cell bounds and a row-major list of
 * values, NaN where there is no reading. For a raster, a sampled outline is transformed into the
 * site's cells, bounded with cellRange, and warped into an in-memory window built by siteWindow.
 * For points, three chosen columns are parsed, moved into the site's frame and gridded with GDAL's
 * gridding algorithms. Both paths refuse a window larger than Site::MaxPositions, and gdalReadTile
 * picks the path from the tile's kind.
 */
#include "gdalbackend.h"

#include "gdalcapture.h"
#include "siteassembly.h"
#include "spatialreference.h"

#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <gdal_utils.h>
#include <gdalgrid.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {
struct DatasetCloser
{
    void operator()(void *ds) const { GDALClose(static_cast<GDALDatasetH>(ds)); }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

// The value of a cell without reading, used for the fill, the no-data value and the prefilled
// output.
constexpr double kNoReading = std::numeric_limits<double>::quiet_NaN();

// The site's cells, as fractions, of points given in the site's coordinates.
struct SiteCells
{
    // The inverse of the site's geotransform: site coordinates to fractional column and row.
    double inverse[6];

    explicit SiteCells(const Site &site)
    {
        const Raster::GeoTransform g = site.geoTransform();
        // Cells of no size (refused with the site) give no place.
        if (!GDALInvGeoTransform(const_cast<double *>(g.data()), inverse))
            std::fill(inverse, inverse + 6, kNoReading);
    }
    double column(double x, double y) const { return inverse[0] + x * inverse[1] + y * inverse[2]; }
    double row(double x, double y) const { return inverse[3] + x * inverse[4] + y * inverse[5]; }
};

// The whole cells from least to greatest, a cell's width short of the greatest's own cell
// only when it lies on a cell's edge; false when beyond what a site may hold.
bool cellRange(double least, double greatest, bool edges, int &from, int &to)
{
    // With it, a least of 2.9999999999 counts as cell 3 rather than cell 2.
    constexpr double slack = 1e-9; // rounding of coordinates that lie on a cell's edge
    // The 1e8 bound keeps the floored values within int.
    if (!std::isfinite(least) || !std::isfinite(greatest) || std::fabs(least) > 1e8 ||
        std::fabs(greatest) > 1e8)
        return false;
    from = int(std::floor(least + slack));
    // With edges, least 2.0 and greatest 5.0 give cells 2 to 4 (from 2, to 5); without, a point at
    // 5.0 gives to 6, so its own cell 5 is included.
    to = edges ? int(std::ceil(greatest - slack)) : int(std::floor(greatest)) + 1;
    return to > from;
}

bool fitsSite(const ForeignTileData &d)
{
    // The product is taken in double so that, e.g., 100000 by 100000 cells does not overflow int.
    return double(d.right - d.left) * double(d.bottom - d.top) <= double(Site::MaxPositions);
}

QString tooLarge(const ForeignTileData &d)
{
    return QStringLiteral("it covers %1 by %2 of the site's cells, more than %3 positions")
        .arg(d.right - d.left)
        .arg(d.bottom - d.top)
        .arg(Site::MaxPositions);
}

// An in-memory grid of the site's cells left..right-1, top..bottom-1, every cell without
// reading, in the site's coordinate system.
Dataset siteWindow(const Site &site, const SpatialReference &crs, const ForeignTileData &d)
{
    const int width = d.right - d.left;
    const int height = d.bottom - d.top;
    Dataset ds(GDALCreate(GDALGetDriverByName("MEM"), "", width, height, 1, GDT_Float64, nullptr));
    if (!ds)
        return ds;
    const Raster::GeoTransform g = site.geoTransform();
    // The window's origin is the site's, moved by left columns and top rows: with g = {1000, 2, 0,
    // 5000, 0, -2}, left 10 and top 4, it lies at (1020, 4992).
    double t[6] = {g[0] + d.left * g[1] + d.top * g[2], g[1], g[2],
                   g[3] + d.left * g[4] + d.top * g[5], g[4], g[5]};
    GDALRasterBandH band = GDALGetRasterBand(ds.get(), 1);
    // Any failure returns null; the caller reports the capture's last failure.
    if (GDALSetGeoTransform(ds.get(), t) != CE_None || GDALSetSpatialRef(ds.get(), crs.handle()) != CE_None ||
        GDALSetRasterNoDataValue(band, kNoReading) != CE_None ||
        GDALFillRaster(band, kNoReading, 0) != CE_None)
        ds.reset();
    return ds;
}
bool readRaster(const Site &site, const SiteTile &tile, const QString &path, ForeignTileData &data,
                QString &error)
{
    GdalCapture gdal;
    const SpatialReference crs(site.georeference.epsg);
    if (!crs.isValid()) {
        error = crs.error();
        return false;
    }
    Dataset src(
        GDALOpenEx(path.toUtf8().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!src || GDALGetRasterCount(src.get()) < 1) {
        error = QStringLiteral("GDAL cannot read it as a raster (%1)")
                    .arg(gdal.lastFailure(QStringLiteral("no format it knows")));
        return false;
    }
    // A raster placed only by ground control points, or not at all, has no geotransform and is
    // refused here.
    double t[6];
    if (GDALGetGeoTransform(src.get(), t) != CE_None) {
        error =
            QStringLiteral("it has no georeference of its own (a GeoTIFF's, or a world file beside it), so "
                           "its place on the site is not known");
        return false;
    }

    // Its corners and edges in the site's cells, through its own coordinate system where it has one.
    OGRSpatialReferenceH own = GDALGetSpatialRef(src.get());
    // A clone, so that setting its axis order leaves the dataset's own reference and the site's
    // untouched; a file without its own coordinate system is taken to be in the site's.
    OGRSpatialReferenceH from = OSRClone(own ? own : crs.handle());
    // Traditional GIS order puts easting or longitude first, matching how xs and ys are handed to
    // OCTTransformEx.
    OSRSetAxisMappingStrategy(from, OAMS_TRADITIONAL_GIS_ORDER);
    OGRCoordinateTransformationH ct = OCTNewCoordinateTransformation(from, crs.handle());
    OSRDestroySpatialReference(from);
    if (!ct) {
        error = QStringLiteral("GDAL cannot bring its coordinate system into %1 (%2)")
                    .arg(crs.authority(), gdal.lastFailure(QStringLiteral("no transformation known")));
        return false;
    }
    const double w = GDALGetRasterXSize(src.get());
    const double h = GDALGetRasterYSize(src.get());
    // Sixteen steps give 17 points on each of the four edges, corners included, so that an outline
    // bent by reprojection is still bounded.
    constexpr int steps = 16;
    std::vector<double> xs, ys;
    for (int k = 0; k <= steps; ++k) {
        const double f = double(k) / steps;
        for (const auto &[p, l] : {std::pair{f * w, 0.0}, {f * w, h}, {0.0, f * h}, {w, f * h}}) {
            xs.push_back(t[0] + p * t[1] + l * t[2]);
            ys.push_back(t[3] + p * t[4] + l * t[5]);
        }
    }
    std::vector<int> ok(xs.size());
    // Points that fail to transform are skipped; if the whole call fails, the loop does not run
    // and the bounds stay infinite, which cellRange refuses.
    const bool transformed = OCTTransformEx(ct, int(xs.size()), xs.data(), ys.data(), nullptr, ok.data());
    OCTDestroyCoordinateTransformation(ct);
    const SiteCells cells(site);
    double minC = HUGE_VAL, maxC = -HUGE_VAL, minR = HUGE_VAL, maxR = -HUGE_VAL;
    for (std::size_t i = 0; transformed && i < xs.size(); ++i) {
        if (!ok[i])
            continue;
        const double c = cells.column(xs[i], ys[i]), r = cells.row(xs[i], ys[i]);
        minC = std::min(minC, c);
        maxC = std::max(maxC, c);
        minR = std::min(minR, r);
        maxR = std::max(maxR, r);
    }
    // Edges is true because the outline sampled here runs along cell edges, not through cell
    // centres.
    if (!cellRange(minC, maxC, true, data.left, data.right) ||
        !cellRange(minR, maxR, true, data.top, data.bottom)) {
        error = QStringLiteral("its place cannot be brought onto the site's grid in %1").arg(crs.authority());
        return false;
    }
    if (!fitsSite(data)) {
        error = tooLarge(data);
        return false;
    }

    Dataset target = siteWindow(site, crs, data);
    if (!target) {
        error = gdal.lastFailure(QStringLiteral("no memory for its cells"));
        return false;
    }
    // The cells start without reading, as in a new file of gdalwarp's, so that the edges of
    // a bilinear tile are not blended with what the window held.
    QStringList words{QStringLiteral("-r"),
                      tile.resample == QLatin1String("bilinear") ? QStringLiteral("bilinear")
                                                                 : QStringLiteral("near"),
                      QStringLiteral("-dstnodata"),
                      QStringLiteral("nan"),
                      QStringLiteral("-wo"),
                      QStringLiteral("INIT_DEST=NO_DATA")};
    // With no coordinate system of its own, the warper is told the source is in the site's EPSG
    // code.
    if (!own) // read in the site's coordinate system
        words << QStringLiteral("-s_srs") << QStringLiteral("EPSG:%1").arg(site.georeference.epsg);
    char **argv = nullptr;
    for (const QString &word : words)
        argv = CSLAddString(argv, word.toUtf8().constData());
    GDALWarpAppOptions *options = GDALWarpAppOptionsNew(argv, nullptr);
    // The argument list can be freed at once: GDALWarpAppOptionsNew has already parsed it.
    CSLDestroy(argv);
    GDALDatasetH sources[] = {src.get()};
    int usageError = FALSE;
    // Given a destination dataset, GDALWarp writes into it and returns that handle, still owned by
    // target, so only its truth is kept.
    const bool warped = options && GDALWarp(nullptr, target.get(), 1, sources, options, &usageError);
    GDALWarpAppOptionsFree(options);
    // Prefilled with NaN; the read below covers the whole window, width right-left by height
    // bottom-top, row by row.
    data.values.assign(std::size_t(data.right - data.left) * std::size_t(data.bottom - data.top), kNoReading);
    if (!warped || GDALRasterIO(GDALGetRasterBand(target.get(), 1), GF_Read, 0, 0, data.right - data.left,
                                data.bottom - data.top, data.values.data(), data.right - data.left,
                                data.bottom - data.top, GDT_Float64, 0, 0) != CE_None) {
        error = QStringLiteral("GDAL's warper failed (%1)")
                    .arg(gdal.lastFailure(QStringLiteral("no reason given")));
        // No partial values are left behind on failure.
        data.values.clear();
        return false;
    }
    return true;
}

bool readPoints(const Site &site, const SiteTile &tile, const QString &path, ForeignTileData &data,
                QString &error)
{
    GdalCapture gdal;
    // The driver list and the "CSV:" prefix make GDAL read the file as CSV whatever its extension.
    const char *const drivers[] = {"CSV", nullptr};
    Dataset src(GDALOpenEx(("CSV:" + path).toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers,
                           nullptr, nullptr));
    OGRLayerH layer = src ? GDALDatasetGetLayer(src.get(), 0) : nullptr;
    if (!layer) {
        error = QStringLiteral("GDAL cannot read it as a CSV file of points (%1)")
                    .arg(gdal.lastFailure(QStringLiteral("no table found")));
        return false;
    }
    OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
    const int fieldCount = OGR_FD_GetFieldCount(definition);
    int fields[3];
    for (int i = 0; i < 3; ++i) {
        const QJsonValue column = tile.columns.at(i);
        // Columns name x, y and reading in that order: a string is a field name, a number a
        // field's position counted from 1, e.g. 3 selects field index 2.
        fields[i] = column.isString()
                        ? OGR_FD_GetFieldIndex(definition, column.toString().toUtf8().constData())
                        : int(column.toDouble()) - 1;
        if (fields[i] < 0 || fields[i] >= fieldCount) {
            QStringList names;
            for (int f = 0; f < fieldCount; ++f)
                names << QString::fromUtf8(OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(definition, f)));
            error = QStringLiteral("it has no column %1 (its columns: %2)")
                        .arg(column.isString() ? QStringLiteral("\"%1\"").arg(column.toString())
                                               : QString::number(column.toDouble()),
                             names.join(QStringLiteral(", ")));
            return false;
        }
    }

    // The points in the site's frame: along H and up the grid (against V), in the site's
    // units, so that distances are as on the ground whatever the bearing.
    const SiteCells cells(site);
    std::vector<double> xs, ys, zs;
    double minC = HUGE_VAL, maxC = -HUGE_VAL, minR = HUGE_VAL, maxR = -HUGE_VAL;
    OGR_L_ResetReading(layer);
    long long line = 0;
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        // Counts points from 1 for the error message; the header row is not a feature.
        ++line;
        double value[3];
        bool empty = false;
        QString bad;
        for (int i = 0; i < 3 && bad.isEmpty(); ++i) {
            // Each field is parsed from its text, so an empty field and a non-number can be told
            // apart.
            const QByteArray text = QByteArray(OGR_F_GetFieldAsString(feature, fields[i])).trimmed();
            bool isNumber = false;
            value[i] = text.toDouble(&isNumber);
            // An empty field marks the point as without reading, but a later field that is not a
            // number still fails the whole read.
            if (text.isEmpty())
                empty = true;
            else if (!isNumber || !std::isfinite(value[i]))
                bad = QString::fromUtf8(text.left(40));
        }
        OGR_F_Destroy(feature);
        if (!bad.isEmpty()) {
            error = QStringLiteral("point %1: \"%2\" is not a number").arg(line).arg(bad);
            return false;
        }
        if (empty) // a point without reading
            continue;
        const double c = cells.column(value[0], value[1]), r = cells.row(value[0], value[1]);
        // Column and row scaled to site units, with V negated so that y grows upward: column 3.5
        // and row 2 with cellH 0.5 and cellV 1 give (1.75, -2).
        xs.push_back(c * site.georeference.cellH);
        ys.push_back(-r * site.georeference.cellV);
        zs.push_back(value[2]);
        minC = std::min(minC, c);
        maxC = std::max(maxC, c);
        minR = std::min(minR, r);
        maxR = std::max(maxR, r);
    }
    if (zs.empty()) {
        error = QStringLiteral("it holds no point with a reading");
        return false;
    }
    // Edges is false because points lie inside cells, so the cell holding the greatest point is
    // kept.
    if (!cellRange(minC, maxC, false, data.left, data.right) ||
        !cellRange(minR, maxR, false, data.top, data.bottom)) {
        error = QStringLiteral("its points lie too far from the site's origin");
        return false;
    }
    if (!fitsSite(data)) {
        error = tooLarge(data);
        return false;
    }

    // Within a radius, the inverse distance goes through GDAL's variant that finds the points
    // in a quadtree: the same weights over the same points (every one in the circle), where
    // the plain one measures every point from every cell.
    const QString radius = QString::number(tile.radius, 'g', 17);
    const QString power = QString::number(tile.power, 'g', 17);
    // Nearest uses the radius for both axes of its search ellipse; invdistnn's max_points is the
    // number of points, so no point within the circle is dropped.
    const QString settings =
        tile.grid == QLatin1String("nearest") ? QStringLiteral("nearest:radius1=%1:radius2=%1").arg(radius)
        : tile.radius > 0
            ? QStringLiteral("invdistnn:power=%1:radius=%2:max_points=%3").arg(power, radius).arg(zs.size())
            : QStringLiteral("invdist:power=%1").arg(power);
    GDALGridAlgorithm algorithm{};
    void *options = nullptr;
    // ParseAlgorithmAndOptions allocates an options structure of the algorithm's own type, freed
    // with CPLFree after gridding.
    if (ParseAlgorithmAndOptions(settings.toUtf8().constData(), &algorithm, &options) != CE_None ||
        !options) {
        error = gdal.lastFailure(QStringLiteral("GDAL's gridding refused its settings"));
        return false;
    }
    // The no-data value is set in the structure matching the algorithm chosen above, so cells left
    // without a value read NaN as in the raster path.
    if (algorithm == GGA_NearestNeighbor)
        static_cast<GDALGridNearestNeighborOptions *>(options)->dfNoDataValue = kNoReading;
    else if (algorithm == GGA_InverseDistanceToAPowerNearestNeighbor)
        static_cast<GDALGridInverseDistanceToAPowerNearestNeighborOptions *>(options)->dfNoDataValue =
            kNoReading;
    else
        static_cast<GDALGridInverseDistanceToAPowerOptions *>(options)->dfNoDataValue = kNoReading;
    const int width = data.right - data.left;
    const int height = data.bottom - data.top;
    data.values.assign(std::size_t(width) * std::size_t(height), kNoReading);
    // Row 0 is the top: the northern edge of the frame first, as gdal_grid's -tye YMAX YMIN.
    const CPLErr gridded = GDALGridCreate(algorithm, options, GUInt32(zs.size()), xs.data(), ys.data(),
                                          zs.data(), data.left * site.georeference.cellH, data.right * site.georeference.cellH,
                                          -data.top * site.georeference.cellV, -data.bottom * site.georeference.cellV, GUInt32(width),
                                          GUInt32(height), GDT_Float64, data.values.data(), nullptr, nullptr);
    CPLFree(options);
    if (gridded != CE_None) {
        error = QStringLiteral("GDAL's gridding failed (%1)")
                    .arg(gdal.lastFailure(QStringLiteral("no reason given")));
        data.values.clear();
        return false;
    }
    return true;
}
} // namespace

// Any kind other than Raster is read as points.
bool gdalReadTile(const Site &site, const SiteTile &tile, const QString &path, ForeignTileData &data,
                  QString &error)
{
    return tile.kind == SiteTile::Kind::Raster ? readRaster(site, tile, path, data, error)
                                               : readPoints(site, tile, path, data, error);
}
