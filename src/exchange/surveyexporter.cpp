#include "surveyexporter.h"

#include "coordinatesystem.h"
#include "errorcodes.h"
#include "gdalcontext.h"
#include "numberconv.h"
#include "stagedoutput.h"
#include "surveygrid.h"

#include <QFile>
#include <QFileInfo>

#include <cpl_string.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <vector>

namespace {
constexpr int N = Georeference::Positions;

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
// never "-0"), without its allocations: a CSV holds some fifty thousand of them.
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
bool placeDataset(GDALDatasetH ds, const Georeference &geo, int pixelsPerCell, const CoordinateSystem *crs)
{
    std::array<double, 6> transform = geo.geoTransform(pixelsPerCell);
    if (GDALSetGeoTransform(ds, transform.data()) != CE_None)
        return false;
    return !crs || GDALSetSpatialRef(ds, static_cast<OGRSpatialReferenceH>(crs->handle())) == CE_None;
}
} // namespace

std::optional<ExportFormat> SurveyExporter::formatNamed(const QString &name, const QString &path)
{
    static const struct
    {
        const char *name;
        ExportFormat format;
    } names[] = {
        {"gtiff", ExportFormat::GeoTiff},   {"aaigrid", ExportFormat::AsciiGrid},
        {"gsag", ExportFormat::SurferText}, {"gs7bg", ExportFormat::SurferBinary},
        {"xyz", ExportFormat::Xyz},         {"csv", ExportFormat::Csv},
        {"png", ExportFormat::Png},
    };
    const QString lower = name.toLower();
    for (const auto &n : names)
        if (lower == QLatin1String(n.name))
            return n.format;
    if (lower == QLatin1String("picture")) {
        const std::optional<ExportFormat> byPath = formatForPath(path);
        if (byPath == ExportFormat::Png)
            return ExportFormat::Png;
        if (byPath == ExportFormat::GeoTiff)
            return ExportFormat::PictureTiff;
    }
    return std::nullopt;
}

std::optional<ExportFormat> SurveyExporter::formatForPath(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return ExportFormat::GeoTiff;
    if (suffix == QLatin1String("asc"))
        return ExportFormat::AsciiGrid;
    if (suffix == QLatin1String("grd"))
        return ExportFormat::SurferText;
    if (suffix == QLatin1String("xyz"))
        return ExportFormat::Xyz;
    if (suffix == QLatin1String("csv"))
        return ExportFormat::Csv;
    if (suffix == QLatin1String("png"))
        return ExportFormat::Png;
    return std::nullopt;
}

QString SurveyExporter::description(const ExportSource &source)
{
    QString text = QStringLiteral("Survey %1").arg(source.sourceName);
    if (!source.recipe.isEmpty())
        text += QStringLiteral("\nProcessed by the recipe:\n") + source.recipe.trimmed();
    return text;
}

bool SurveyExporter::write(const ExportSource &source, ExportFormat format, const QString &path)
{
    Q_ASSERT(source.grid);
    m_error.clear();
    m_warnings.clear();
    // A code GDAL does not know is refused whatever the format, so that a mistake shows at once.
    std::unique_ptr<CoordinateSystem> crs;
    if (source.geo.epsg > 0) {
        crs = std::make_unique<CoordinateSystem>(source.geo.epsg);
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
    bool written = false;
    switch (format) {
    case ExportFormat::Csv:
        written = writeCsv(source, out.path());
        break;
    case ExportFormat::Png:
        written = writePicture(source, format, out.path(), nullptr, out.sidePath(QStringLiteral("pgw")));
        break;
    case ExportFormat::PictureTiff:
        written = writePicture(source, format, out.path(), crs.get(), QString());
        break;
    default:
        written = writeGrid(source, format, out.path(), crs.get());
        break;
    }
    if (!written) {
        // GDAL names the file it was writing: name the one the user asked for instead.
        const QString target = QFileInfo(path).absoluteFilePath();
        m_error.replace(out.path(), target);
        if (!m_error.contains(target))
            m_error = QStringLiteral("%1: %2").arg(path, m_error);
        return false;
    }
    if (!out.commit()) {
        m_error = out.error();
        return false;
    }
    return true;
}

bool SurveyExporter::writeGrid(const ExportSource &source, ExportFormat format, const QString &path,
                               const CoordinateSystem *crs)
{
    GdalContext gdal;

    // GeoTIFF keeps Float32 as GIS users expect; the ESRI and Surfer grids get the readings as
    // the survey file writes them (GDAL's XYZ writer narrows them to single precision itself).
    const bool tiff = format == ExportFormat::GeoTiff;
    Dataset mem(
        GDALCreate(GDALGetDriverByName("MEM"), "", N, N, 1, tiff ? GDT_Float32 : GDT_Float64, nullptr));
    if (!mem) {
        m_error = gdal.lastFailure(QStringLiteral("GDAL cannot make the grid"));
        return false;
    }
    std::vector<double> values(size_t(N) * N);
    for (int v = 0; v < N; ++v)
        for (int h = 0; h < N; ++h) {
            const double reading = source.grid->at(v, h);
            values[size_t(v) * N + h] = reading == 0 ? NoData : reading;
        }
    GDALRasterBandH band = GDALGetRasterBand(mem.get(), 1);
    if (GDALRasterIO(band, GF_Write, 0, 0, N, N, values.data(), N, N, GDT_Float64, 0, 0) != CE_None ||
        GDALSetRasterNoDataValue(band, NoData) != CE_None || !placeDataset(mem.get(), source.geo, 1, crs)) {
        m_error = gdal.lastFailure(QStringLiteral("GDAL cannot make the grid"));
        return false;
    }
    Options options;
    if (tiff)
        GDALSetMetadataItem(mem.get(), "TIFFTAG_IMAGEDESCRIPTION", description(source).toUtf8().constData(),
                            nullptr);
    if (format == ExportFormat::AsciiGrid || format == ExportFormat::Xyz)
        options.set("SIGNIFICANT_DIGITS", "15"); // as many as the survey file and the coordinates hold

    Dataset copy(GDALCreateCopy(GDALGetDriverByName(driverName(format)), QFile::encodeName(path).constData(),
                                mem.get(), FALSE, options.list, nullptr, nullptr));
    const bool ok = copy && gdal.failureCount() == 0;
    copy.reset(); // closing writes the rest; a failure there shows in the context too
    m_warnings = gdal.warnings();
    if (!ok || gdal.failureCount() > 0) {
        m_error = gdal.lastFailure(QStringLiteral("GDAL could not write the file"));
        return false;
    }
    return true;
}

bool SurveyExporter::writePicture(const ExportSource &source, ExportFormat format, const QString &path,
                                  const CoordinateSystem *crs, const QString &worldFile)
{
    GdalContext gdal;
    const bool tiff = format == ExportFormat::PictureTiff;
    const QImage image =
        SurveyPicture::render(*source.grid, source.picture).convertToFormat(QImage::Format_RGBA8888);
    const int size = image.width();
    const int pixelsPerCell = size / SurveyPicture::Positions;
    Dataset mem(GDALCreate(GDALGetDriverByName("MEM"), "", size, size, 4, GDT_Byte, nullptr));
    if (!mem) {
        m_error = gdal.lastFailure(QStringLiteral("GDAL cannot make the picture"));
        return false;
    }
    // The image's bytes are R, G, B, A per pixel: one interleaved write fills the four bands.
    const CPLErr io =
        GDALDatasetRasterIO(mem.get(), GF_Write, 0, 0, size, size, const_cast<uchar *>(image.constBits()),
                            size, size, GDT_Byte, 4, nullptr, 4, image.bytesPerLine(), 1);
    const GDALColorInterp roles[] = {GCI_RedBand, GCI_GreenBand, GCI_BlueBand, GCI_AlphaBand};
    for (int b = 0; b < 4; ++b)
        GDALSetRasterColorInterpretation(GDALGetRasterBand(mem.get(), b + 1), roles[b]);
    if (io != CE_None || !placeDataset(mem.get(), source.geo, pixelsPerCell, crs)) {
        m_error = gdal.lastFailure(QStringLiteral("GDAL cannot make the picture"));
        return false;
    }
    Options options;
    if (tiff) {
        GDALSetMetadataItem(mem.get(), "TIFFTAG_IMAGEDESCRIPTION", description(source).toUtf8().constData(),
                            nullptr);
        options.set("PHOTOMETRIC", "RGB");
        options.set("ALPHA", "NON-PREMULTIPLIED");
        options.set("COMPRESS", "DEFLATE");
    }
    Dataset copy(GDALCreateCopy(GDALGetDriverByName(driverName(format)), QFile::encodeName(path).constData(),
                                mem.get(), FALSE, options.list, nullptr, nullptr));
    bool ok = copy && gdal.failureCount() == 0;
    copy.reset();
    if (ok && !worldFile.isEmpty()) {
        std::array<double, 6> transform = source.geo.geoTransform(pixelsPerCell);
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

bool SurveyExporter::writeCsv(const ExportSource &source, const QString &path)
{
    const Georeference &geo = source.geo;
    QByteArray text = "easting,northing,h,v,reading\r\n";
    text.reserve(N * N * 48);
    char line[5 * 32 + 8]; // five fields of at most 32 characters and their separators
    for (int v = 0; v < N; ++v)
        for (int h = 0; h < N; ++h) {
            const double reading = source.grid->at(v, h);
            if (reading == 0)
                continue;
            char *end = line;
            end = appendNumber(end, geo.easting(h + 0.5));
            *end++ = ',';
            end = appendNumber(end, geo.northing(v + 0.5));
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
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush()) {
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
