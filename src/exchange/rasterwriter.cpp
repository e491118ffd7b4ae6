#include "rasterwriter.h"

#include "coordinatesystem.h"
#include "errorcodes.h"
#include "gdalcontext.h"
#include "numberconv.h"
#include "stagedoutput.h"

#include <QFile>
#include <QFileInfo>

#include <cpl_string.h>
#include <gdal.h>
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

// The GDAL driver of each format written through GDAL.
const char *driverName(ExportFormat format)
{
    switch (format) {
    case ExportFormat::GeoTiff:
    case ExportFormat::PictureTiff:
        return "GTiff";
    case ExportFormat::AsciiGrid:
        return "AAIGrid";
    case ExportFormat::SurferText:
        return "GSAG";
    case ExportFormat::SurferBinary:
        return "GS7BG";
    case ExportFormat::Xyz:
        return "XYZ";
    case ExportFormat::Png:
        return "PNG";
    case ExportFormat::Csv:
        break;
    }
    return nullptr;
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
bool placeDataset(GDALDatasetH ds, std::array<double, 6> transform, const CoordinateSystem *crs)
{
    if (GDALSetGeoTransform(ds, transform.data()) != CE_None)
        return false;
    return !crs || GDALSetSpatialRef(ds, static_cast<OGRSpatialReferenceH>(crs->handle())) == CE_None;
}

// Runs one write into a staged copy of path: the output appears whole or not at all.
bool stagedWrite(
    int epsg, const QString &path, QString &error,
    const std::function<bool(const QString &staged, StagedOutput &, const CoordinateSystem *)> &write)
{
    // A code GDAL does not know is refused whatever the format, so that a mistake shows at once.
    std::unique_ptr<CoordinateSystem> crs;
    if (epsg > 0) {
        crs = std::make_unique<CoordinateSystem>(epsg);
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
} // namespace

QString RasterWriter::tooLargeProblem(const RasterData &data)
{
    // A GeoTIFF band is Float32 and a Surfer grid blanks what lies beyond it; rather than an
    // infinity or a hole in one format, every format refuses the same readings.
    constexpr double largest = std::numeric_limits<float>::max();
    const std::size_t count = std::size_t(data.width) * std::size_t(data.height);
    std::size_t tooLarge = 0, first = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (!(std::fabs(data.values[i]) <= largest) && tooLarge++ == 0)
            first = i;
    if (tooLarge == 0)
        return QString();
    const QString where = numberText(data.values[first]) + QStringLiteral(" at V %1, H %2")
                                                               .arg(first / std::size_t(data.width))
                                                               .arg(first % std::size_t(data.width));
    const QString head = tooLarge == 1
                             ? QStringLiteral("The readings hold one too large to export: ")
                             : QStringLiteral("The readings hold %1 too large to export, the first ").arg(tooLarge);
    return head + where + QStringLiteral(". An export takes readings up to ") + numberText(largest) +
           QLatin1Char('.');
}

bool RasterWriter::writeGrid(const RasterData &data, ExportFormat format, const QString &path)
{
    Q_ASSERT(!isPicture(format));
    m_error.clear();
    m_warnings.clear();
    m_error = tooLargeProblem(data);
    if (!m_error.isEmpty())
        return false;
    return stagedWrite(data.epsg, path, m_error,
                       [&](const QString &staged, StagedOutput &, const CoordinateSystem *crs) {
                           return format == ExportFormat::Csv ? csv(data, staged)
                                                              : gridThroughGdal(data, format, staged, crs);
                       });
}

bool RasterWriter::writePicture(const PictureData &picture, ExportFormat format, const QString &path)
{
    Q_ASSERT(isPicture(format));
    m_error.clear();
    m_warnings.clear();
    return stagedWrite(picture.epsg, path, m_error,
                       [&](const QString &staged, StagedOutput &out, const CoordinateSystem *crs) {
                           if (format == ExportFormat::Png)
                               return pictureThroughGdal(picture, format, staged, nullptr,
                                                         out.sidePath(QStringLiteral("pgw")));
                           return pictureThroughGdal(picture, format, staged, crs, QString());
                       });
}

bool RasterWriter::gridThroughGdal(const RasterData &data, ExportFormat format, const QString &path,
                                   const CoordinateSystem *crs)
{
    GdalContext gdal;
    const int w = data.width;
    const int h = data.height;

    // GeoTIFF keeps Float32 as GIS users expect; the ESRI and Surfer grids get the readings as
    // the survey file writes them (GDAL's XYZ writer narrows them to single precision itself).
    const bool tiff = format == ExportFormat::GeoTiff;
    Dataset mem(
        GDALCreate(GDALGetDriverByName("MEM"), "", w, h, 1, tiff ? GDT_Float32 : GDT_Float64, nullptr));
    if (!mem) {
        m_error = gdal.lastFailure(QStringLiteral("GDAL cannot make the grid"));
        return false;
    }
    GDALRasterBandH band = GDALGetRasterBand(mem.get(), 1);
    // Row by row, so that a site needs no second copy of all its readings.
    std::vector<double> line(std::size_t(std::max(w, 0)));
    bool ok = true;
    for (int row = 0; ok && row < h; ++row) {
        const double *in = data.values + std::size_t(row) * std::size_t(w);
        std::transform(in, in + w, line.begin(), [](double x) { return x == 0 ? NoData : x; });
        ok = GDALRasterIO(band, GF_Write, 0, row, w, 1, line.data(), w, 1, GDT_Float64, 0, 0) == CE_None;
    }
    if (!ok || GDALSetRasterNoDataValue(band, NoData) != CE_None ||
        !placeDataset(mem.get(), data.geoTransform, crs)) {
        m_error = gdal.lastFailure(QStringLiteral("GDAL cannot make the grid"));
        return false;
    }
    Options options;
    if (tiff && !data.description.isEmpty())
        GDALSetMetadataItem(mem.get(), "TIFFTAG_IMAGEDESCRIPTION", data.description.toUtf8().constData(),
                            nullptr);
    if (format == ExportFormat::AsciiGrid || format == ExportFormat::Xyz)
        options.set("SIGNIFICANT_DIGITS", "15"); // as many as the survey file and the coordinates hold

    Dataset copy(GDALCreateCopy(GDALGetDriverByName(driverName(format)), QFile::encodeName(path).constData(),
                                mem.get(), FALSE, options.list, nullptr, nullptr));
    ok = copy && gdal.failureCount() == 0;
    copy.reset(); // closing writes the rest; a failure there shows in the context too
    m_warnings = gdal.warnings();
    if (!ok || gdal.failureCount() > 0) {
        m_error = gdal.lastFailure(QStringLiteral("GDAL could not write the file"));
        return false;
    }
    return true;
}

bool RasterWriter::pictureThroughGdal(const PictureData &picture, ExportFormat format, const QString &path,
                                      const CoordinateSystem *crs, const QString &worldFile)
{
    GdalContext gdal;
    const bool tiff = format == ExportFormat::PictureTiff;
    const QImage image = picture.image.convertToFormat(QImage::Format_RGBA8888);
    const int w = image.width();
    const int h = image.height();
    Dataset mem(GDALCreate(GDALGetDriverByName("MEM"), "", w, h, 4, GDT_Byte, nullptr));
    if (!mem) {
        m_error = gdal.lastFailure(QStringLiteral("GDAL cannot make the picture"));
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
        m_error = gdal.lastFailure(QStringLiteral("GDAL cannot make the picture"));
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
    Dataset copy(GDALCreateCopy(GDALGetDriverByName(driverName(format)), QFile::encodeName(path).constData(),
                                mem.get(), FALSE, options.list, nullptr, nullptr));
    bool ok = copy && gdal.failureCount() == 0;
    copy.reset();
    if (ok && !worldFile.isEmpty()) {
        std::array<double, 6> transform = picture.geoTransform;
        const QString extension = QFileInfo(worldFile).suffix();
        ok = GDALWriteWorldFile(QFile::encodeName(path).constData(), extension.toLatin1().constData(),
                                transform.data()) != FALSE;
    }
    m_warnings = gdal.warnings();
    if (!ok || gdal.failureCount() > 0) {
        m_error = gdal.lastFailure(QStringLiteral("GDAL could not write the file"));
        return false;
    }
    return true;
}

bool RasterWriter::csv(const RasterData &data, const QString &path)
{
    const std::array<double, 6> &t = data.geoTransform;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = errorFromWrite(file).description;
        return false;
    }
    // Written in pieces, so that a site's text never needs to be held whole.
    QByteArray text = "easting,northing,h,v,reading\r\n";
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
            *end++ = ',';
            end = appendNumber(end, t[3] + (h + 0.5) * t[4] + (v + 0.5) * t[5]);
            *end++ = ',';
            end = std::to_chars(end, end + 32, h).ptr;
            *end++ = ',';
            end = std::to_chars(end, end + 32, v).ptr;
            *end++ = ',';
            end = appendNumber(end, reading);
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
        m_error = errorFromWrite(file).description;
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        m_error = errorFromWrite(file).description;
        return false;
    }
    return true;
}
