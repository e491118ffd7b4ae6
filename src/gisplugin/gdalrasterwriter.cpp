#include "gdalbackend.h"

#include "errorcodes.h"
#include "exportformat.h"
#include "gdalcapture.h"
#include "numberconv.h"
#include "spatialreference.h"
#include "stagedoutput.h"

#include <QFile>
#include <QFileInfo>

#include <cpl_string.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {
struct DatasetCloser
{
    void operator()(void *ds) const { GDALClose(static_cast<GDALDatasetH>(ds)); }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

struct Options
{
    char **list = nullptr;
    ~Options() { CSLDestroy(list); }
    void set(const char *key, const char *value) { list = CSLSetNameValue(list, key, value); }
};

// The size of a cell along H and along V, whatever the bearing.
std::pair<double, double> cellSizes(const std::array<double, 6> &t)
{
    return {std::hypot(t[1], t[4]), std::hypot(t[2], t[5])};
}

// A copy of ds made by GDAL's warper (nearest neighbour): north-up in cells of dh by dv, or,
// without them, in the coordinate system of targetEpsg at GDAL's own resolution. Null with
// the context's failure.
Dataset warped(GDALDatasetH ds, const QStringList &words)
{
    Options argv;
    for (const QString &w : QStringList{QStringLiteral("-of"), QStringLiteral("MEM"), QStringLiteral("-r"),
                                        QStringLiteral("near")} +
                                words)
        argv.list = CSLAddString(argv.list, w.toUtf8().constData());
    GDALWarpAppOptions *options = GDALWarpAppOptionsNew(argv.list, nullptr);
    if (!options)
        return nullptr;
    int usageError = FALSE;
    GDALDatasetH sources[] = {ds};
    Dataset out(GDALWarp("", nullptr, 1, sources, options, &usageError));
    GDALWarpAppOptionsFree(options);
    return out;
}

bool writeText(const QString &path, const QByteArray &text, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush()) {
        error = errorFromWrite(file).description;
        return false;
    }
    return true;
}

// The coordinate system of a picture placed by a world file: a .prj in the ESRI form that
// GIS programs look for beside it, and the NAME.png.aux.xml that GDAL, and so QGIS, reads.
bool writeCoordinateSystem(const QString &picture, const QString &prj, const SpatialReference &crs,
                           QString &error)
{
    GdalCapture gdal;
    const auto srs = crs.handle();
    char *esri = nullptr, *wkt = nullptr;
    const char *const esriForm[] = {"FORMAT=WKT1_ESRI", nullptr};
    const bool ok = OSRExportToWktEx(srs, &esri, esriForm) == OGRERR_NONE && esri &&
                    OSRExportToWktEx(srs, &wkt, nullptr) == OGRERR_NONE && wkt;
    const QByteArray esriText(ok ? esri : ""), wktText(ok ? wkt : "");
    CPLFree(esri);
    CPLFree(wkt);
    if (!ok) {
        error = gdal.lastFailure(QStringLiteral("GDAL cannot write the coordinate system"));
        return false;
    }
    const QByteArray aux = "<PAMDataset>\n  <SRS dataAxisToSRSAxisMapping=\"1,2\">" +
                           QString::fromUtf8(wktText).toHtmlEscaped().toUtf8() + "</SRS>\n</PAMDataset>\n";
    return writeText(prj, esriText, error) && writeText(picture + QStringLiteral(".aux.xml"), aux, error);
}

// Anything but columns eastwards and rows southwards.
bool notNorthUp(const std::array<double, 6> &t)
{
    return !(t[2] == 0 && t[4] == 0 && t[1] > 0 && t[5] < 0);
}

QString number(double value)
{
    return QString::number(value, 'g', 17);
}

// The number as numberText() writes it (15 significant digits, shortest form, "E" exponents,
// never "-0"), without its allocations: a CSV of a site holds millions of them.
char *appendNumber(char *out, double value)
{
    if (value == 0) {
        *out = '0';
        return out + 1;
    }
    char *end = std::to_chars(out, out + 32, value, std::chars_format::general, 15).ptr;
    std::replace(out, end, 'e', 'E');
    return end;
}

// The georeference (and coordinate system) of an in-memory dataset about to be copied out.
bool placeDataset(GDALDatasetH ds, std::array<double, 6> transform, const SpatialReference *crs)
{
    if (GDALSetGeoTransform(ds, transform.data()) != CE_None)
        return false;
    return !crs || GDALSetSpatialRef(ds, crs->handle()) == CE_None;
}

// Runs one write into a staged copy of path: the output appears whole or not at all.
bool stagedWrite(
    int epsg, const QString &path, QString &error,
    const std::function<bool(const QString &staged, StagedOutput &, const SpatialReference *)> &write)
{
    // A code GDAL does not know is refused whatever the format, so that a mistake shows at once.
    std::unique_ptr<SpatialReference> crs;
    if (epsg > 0) {
        crs = std::make_unique<SpatialReference>(epsg);
        if (!crs->isValid()) {
            error = crs->error();
            return false;
        }
    }
    StagedOutput out(path);
    if (!out.isValid()) {
        error = out.error();
        return false;
    }
    if (!write(out.path(), out, crs.get())) {
        // GDAL names the file it was writing: name the one the user asked for instead.
        const QString target = QFileInfo(path).absoluteFilePath();
        error.replace(out.path(), target);
        if (!error.contains(target))
            error = QStringLiteral("%1: %2").arg(path, error);
        return false;
    }
    if (!out.commit()) {
        error = out.error();
        return false;
    }
    return true;
}

// CSV (with a header, every column) or XYZ (x y reading); positions without a reading are
// left out of both.
bool pointText(const RasterData &data, const QString &path, bool csvColumns, QString &error)
{
    const std::array<double, 6> &t = data.geoTransform;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = errorFromWrite(file).description;
        return false;
    }
    // Written in pieces, so that a site's text never needs to be held whole.
    QByteArray text = csvColumns ? "easting,northing,h,v,reading\r\n" : "";
    const char separator = csvColumns ? ',' : ' ';
    constexpr int Piece = 1 << 20;
    text.reserve(Piece + 256);
    char line[5 * 32 + 8]; // five fields of at most 32 characters and their separators
    bool ok = true;
    for (int v = 0; ok && v < data.height; ++v) {
        const double *row = data.values + std::size_t(v) * std::size_t(data.width);
        for (int h = 0; h < data.width; ++h) {
            const double reading = row[h];
            if (reading == 0)
                continue;
            char *end = line;
            end = appendNumber(end, t[0] + (h + 0.5) * t[1] + (v + 0.5) * t[2]);
            *end++ = separator;
            end = appendNumber(end, t[3] + (h + 0.5) * t[4] + (v + 0.5) * t[5]);
            *end++ = separator;
            if (csvColumns) {
                end = std::to_chars(end, end + 32, h).ptr;
                *end++ = ',';
                end = std::to_chars(end, end + 32, v).ptr;
                *end++ = ',';
            }
            end = appendNumber(end, reading);
            if (csvColumns)
                *end++ = '\r';
            *end++ = '\n';
            text.append(line, end - line);
        }
        if (text.size() >= Piece) {
            ok = file.write(text) == text.size();
            text.clear();
        }
    }
    if (!ok || file.write(text) != text.size() || !file.flush()) {
        error = errorFromWrite(file).description;
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        error = errorFromWrite(file).description;
        return false;
    }
    return true;
}

bool gridThroughGdal(const RasterData &data, ExportFormat format, const QString &path,
                     const SpatialReference *crs, GisReport &report)
{
    GdalCapture gdal;
    const int w = data.width;
    const int h = data.height;

    // GeoTIFF keeps Float32 as GIS users expect; the ESRI and Surfer grids get the readings as
    // the survey file writes them (GDAL's XYZ writer narrows them to single precision itself).
    const bool tiff = format == ExportFormat::GeoTiff;
    Dataset mem(
        GDALCreate(GDALGetDriverByName("MEM"), "", w, h, 1, tiff ? GDT_Float32 : GDT_Float64, nullptr));
    if (!mem) {
        report.error = gdal.lastFailure(QStringLiteral("GDAL cannot make the grid"));
        return false;
    }
    GDALRasterBandH band = GDALGetRasterBand(mem.get(), 1);
    // Row by row, so that a site needs no second copy of all its readings.
    std::vector<double> line(std::size_t(std::max(w, 0)));
    bool ok = true;
    for (int row = 0; ok && row < h; ++row) {
        const double *in = data.values + std::size_t(row) * std::size_t(w);
        std::transform(in, in + w, line.begin(), [](double x) { return x == 0 ? RasterWriter::NoData : x; });
        ok = GDALRasterIO(band, GF_Write, 0, row, w, 1, line.data(), w, 1, GDT_Float64, 0, 0) == CE_None;
    }
    if (!ok || GDALSetRasterNoDataValue(band, RasterWriter::NoData) != CE_None ||
        !placeDataset(mem.get(), data.geoTransform, crs)) {
        report.error = gdal.lastFailure(QStringLiteral("GDAL cannot make the grid"));
        return false;
    }
    Dataset source = std::move(mem);
    const bool rotated = notNorthUp(data.geoTransform);
    if (rotated && !RasterWriter::holdsRotation(format)) {
        // The format has no room for a bearing: the readings go north-up, each cell taking
        // the reading whose cell holds its centre.
        const auto [dh, dv] = cellSizes(data.geoTransform);
        const QString noData = number(RasterWriter::NoData);
        source =
            warped(source.get(), {QStringLiteral("-tr"), number(dh), number(dv), QStringLiteral("-srcnodata"),
                                  noData, QStringLiteral("-dstnodata"), noData});
        if (!source) {
            report.error = gdal.lastFailure(QStringLiteral("GDAL's warper cannot turn the grid north-up"));
            return false;
        }
        report.notes << QStringLiteral("%1 cannot hold the grid bearing: the readings were written north-up "
                                       "through GDAL's warper (nearest neighbour, cells of %2 by %3).")
                            .arg(RasterWriter::formatName(format), numberText(dh), numberText(dv));
    }
    if (format == ExportFormat::Xyz) {
        // GDAL's XYZ writer fills every cell; ours leaves the empty ones out, as the CSV does.
        RasterData north = data;
        north.width = GDALGetRasterXSize(source.get());
        north.height = GDALGetRasterYSize(source.get());
        std::vector<double> values(std::size_t(north.width) * std::size_t(north.height));
        if (GDALGetGeoTransform(source.get(), north.geoTransform.data()) != CE_None ||
            GDALRasterIO(GDALGetRasterBand(source.get(), 1), GF_Read, 0, 0, north.width, north.height,
                         values.data(), north.width, north.height, GDT_Float64, 0, 0) != CE_None) {
            report.error = gdal.lastFailure(QStringLiteral("GDAL cannot read the north-up grid"));
            return false;
        }
        std::replace(values.begin(), values.end(), RasterWriter::NoData, 0.0);
        north.values = values.data();
        return pointText(north, path, false, report.error);
    }

    Options options;
    if (tiff && !data.description.isEmpty())
        GDALSetMetadataItem(source.get(), "TIFFTAG_IMAGEDESCRIPTION", data.description.toUtf8().constData(),
                            nullptr);
    if (format == ExportFormat::AsciiGrid)
        options.set("SIGNIFICANT_DIGITS", "15"); // as many as the survey file and the coordinates hold

    Dataset copy(GDALCreateCopy(GDALGetDriverByName(gdalDriverName(format)),
                                QFile::encodeName(path).constData(), source.get(), FALSE, options.list,
                                nullptr, nullptr));
    ok = copy && gdal.failureCount() == 0;
    copy.reset(); // closing writes the rest; a failure there shows in the context too
    report.warnings = gdal.warnings();
    if (!ok || gdal.failureCount() > 0) {
        report.error = gdal.lastFailure(QStringLiteral("GDAL could not write the file"));
        return false;
    }
    return true;
}

bool pictureThroughGdal(const PictureData &picture, ExportFormat format, const QString &path,
                        const SpatialReference *crs, const QString &worldFile, GisReport &report)
{
    GdalCapture gdal;
    const bool tiff = format == ExportFormat::PictureTiff;
    const QImage image = picture.image.convertToFormat(QImage::Format_RGBA8888);
    const int w = image.width();
    const int h = image.height();
    Dataset mem(GDALCreate(GDALGetDriverByName("MEM"), "", w, h, 4, GDT_Byte, nullptr));
    if (!mem) {
        report.error = gdal.lastFailure(QStringLiteral("GDAL cannot make the picture"));
        return false;
    }
    // The image's bytes are R, G, B, A per pixel: one interleaved write fills the four bands.
    const CPLErr io =
        GDALDatasetRasterIO(mem.get(), GF_Write, 0, 0, w, h, const_cast<uchar *>(image.constBits()), w, h,
                            GDT_Byte, 4, nullptr, 4, image.bytesPerLine(), 1);
    const GDALColorInterp roles[] = {GCI_RedBand, GCI_GreenBand, GCI_BlueBand, GCI_AlphaBand};
    for (int b = 0; b < 4; ++b)
        GDALSetRasterColorInterpretation(GDALGetRasterBand(mem.get(), b + 1), roles[b]);
    if (io != CE_None || !placeDataset(mem.get(), picture.geoTransform, crs)) {
        report.error = gdal.lastFailure(QStringLiteral("GDAL cannot make the picture"));
        return false;
    }
    Options options;
    if (tiff) {
        if (!picture.description.isEmpty())
            GDALSetMetadataItem(mem.get(), "TIFFTAG_IMAGEDESCRIPTION",
                                picture.description.toUtf8().constData(), nullptr);
        options.set("PHOTOMETRIC", "RGB");
        options.set("ALPHA", "NON-PREMULTIPLIED");
        options.set("COMPRESS", "DEFLATE");
    }
    Dataset source = std::move(mem);
    if (format == ExportFormat::Kmz) {
        // Google Earth lays a super-overlay out in latitude and longitude: the picture is
        // reprojected first, its transparency kept.
        source = warped(source.get(), {QStringLiteral("-t_srs"), QStringLiteral("EPSG:4326"),
                                       QStringLiteral("-srcalpha"), QStringLiteral("-dstalpha")});
        if (!source) {
            report.error =
                gdal.lastFailure(QStringLiteral("GDAL's warper cannot reproject the picture to WGS 84"));
            return false;
        }
        options.set("FORMAT", "PNG");
    }
    Dataset copy(GDALCreateCopy(GDALGetDriverByName(gdalDriverName(format)),
                                QFile::encodeName(path).constData(), source.get(), FALSE, options.list,
                                nullptr, nullptr));
    bool ok = copy && gdal.failureCount() == 0;
    copy.reset();
    if (ok && !worldFile.isEmpty()) {
        std::array<double, 6> transform = picture.geoTransform;
        const QString extension = QFileInfo(worldFile).suffix();
        ok = GDALWriteWorldFile(QFile::encodeName(path).constData(), extension.toLatin1().constData(),
                                transform.data()) != FALSE;
    }
    report.warnings = gdal.warnings();
    if (!ok || gdal.failureCount() > 0) {
        report.error = gdal.lastFailure(QStringLiteral("GDAL could not write the file"));
        return false;
    }
    return true;
}

} // namespace

bool gdalWriteGrid(const RasterData &data, ExportFormat format, const QString &path, GisReport &report)
{
    // The readings were checked against the formats' largest number before they came here.
    const auto [dh, dv] = cellSizes(data.geoTransform);
    if (format == ExportFormat::AsciiGrid && std::fabs(dh - dv) > 1e-9 * std::max(dh, dv)) {
        report.error =
            QStringLiteral("An ESRI ASCII grid holds square cells only, and these are %1 by %2: "
                           "export as GTiff or a Surfer grid (GSAG, GS7BG), which keep both sizes.")
                .arg(numberText(dh), numberText(dv));
        return false;
    }
    const bool rotated = notNorthUp(data.geoTransform);
    return stagedWrite(data.epsg, path, report.error,
                       [&](const QString &staged, StagedOutput &, const SpatialReference *crs) {
                           if (format == ExportFormat::Csv || (format == ExportFormat::Xyz && !rotated))
                               return pointText(data, staged, format == ExportFormat::Csv, report.error);
                           return gridThroughGdal(data, format, staged, crs, report);
                       });
}

bool gdalWritePicture(const PictureData &picture, ExportFormat format, const QString &path, GisReport &report)
{
    if (format == ExportFormat::Kmz && picture.epsg <= 0) {
        report.error =
            QStringLiteral("A KMZ is placed by WGS 84 coordinates: give the survey a coordinate system "
                           "(an EPSG code) to export it as KMZ.");
        return false;
    }
    return stagedWrite(picture.epsg, path, report.error,
                       [&](const QString &staged, StagedOutput &out, const SpatialReference *crs) {
                           if (format != ExportFormat::Png)
                               return pictureThroughGdal(picture, format, staged, crs, QString(), report);
                           if (!pictureThroughGdal(picture, format, staged, crs,
                                                   out.sidePath(QStringLiteral("pgw")), report))
                               return false;
                           return !crs || writeCoordinateSystem(staged, out.sidePath(QStringLiteral("prj")),
                                                                *crs, report.error);
                       });
}
