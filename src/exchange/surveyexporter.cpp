/*
 * Chooses export formats by name or by extension, and writes a survey's readings,
 * Georeference::Positions a side, or its picture, through RasterWriter. write() checks the
 * georeference first. It then builds either PictureData from SurveyPicture or RasterData from the
 * grid copied row by row, and takes the writer's error, warnings and notes as its own.
 * description() gives the text that both kinds carry.
 */
#include "surveyexporter.h"

#include "georeferencecheck.h"
#include "surveygrid.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {
constexpr int N = Georeference::Positions;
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
        {"png", ExportFormat::Png},         {"kmz", ExportFormat::Kmz},
    };
    // Names are compared after lowering, so GTiff, GTIFF and gtiff all match.
    const QString lower = name.toLower();
    for (const auto &n : names)
        if (lower == QLatin1String(n.name))
            return n.format;
    // "picture" is the only name that needs the path: .png gives Png, .tif or .tiff gives
    // PictureTiff, and any other extension gives no format.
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
    // Only the last suffix counts, so map.old.tif is a GeoTIFF and a path without a suffix has no
    // format. No suffix maps to SurferBinary, which is reached only by name.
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
    if (suffix == QLatin1String("kmz"))
        return ExportFormat::Kmz;
    return std::nullopt;
}

QString SurveyExporter::description(const ExportSource &source)
{
    QString text = QStringLiteral("Survey %1").arg(source.sourceName);
    if (!source.geo.unit.isEmpty())
        text += QStringLiteral("\nReadings in ") + source.geo.unit;
    if (!source.recipe.isEmpty())
        text += QStringLiteral("\nProcessed by the recipe:\n") + source.recipe.trimmed();
    return text;
}

bool SurveyExporter::write(const ExportSource &source, ExportFormat format, const QString &path)
{
    Q_ASSERT(source.grid);
    m_notes.clear();
    m_warnings.clear();
    // A georeference with a problem is refused before anything is drawn or written.
    m_error = GeoreferenceCheck(source.geo).problem();
    if (!m_error.isEmpty())
        return false;
    RasterWriter writer;
    bool written = false;
    if (isPicture(format)) {
        PictureData picture;
        picture.image = SurveyPicture::render(*source.grid, source.picture);
        // The pixels a position are the picture's width over Positions; a picture 4 × Positions
        // wide gives a geotransform for pixels a quarter of a position across.
        picture.geoTransform = source.geo.geoTransform(picture.image.width() / SurveyPicture::Positions);
        picture.epsg = source.geo.epsg;
        picture.description = description(source);
        written = writer.writePicture(picture, format, path);
    } else {
        // Copied row by row, with v as the row and h as the column, into one contiguous array. The
        // vector outlives writeGrid, which gets only its pointer.
        std::vector<double> values(std::size_t(N) * N);
        for (int v = 0; v < N; ++v)
            for (int h = 0; h < N; ++h)
                values[std::size_t(v) * N + h] = source.grid->at(v, h);
        RasterData data;
        data.width = N;
        data.height = N;
        data.values = values.data();
        data.geoTransform = source.geo.geoTransform();
        data.epsg = source.geo.epsg;
        data.description = description(source);
        written = writer.writeGrid(data, format, path);
    }
    m_error = writer.error();
    m_warnings = writer.warnings();
    m_notes = writer.notes();
    return written;
}
