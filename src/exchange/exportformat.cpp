/*
 * Maps export formats to GDAL driver names and answers format questions for RasterWriter.
 * tooLargeProblem() checks every reading against the Float32 range, so all formats refuse the same
 * grid.
 */
#include "exportformat.h"

#include "numberconv.h"

#include <cmath>
#include <limits>

// The GDAL driver of each format written through GDAL.
const char *gdalDriverName(ExportFormat format)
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
    case ExportFormat::Kmz:
        return "KMLSUPEROVERLAY";
    case ExportFormat::Csv:
        // CSV has no driver and falls through to null, which formatName() turns into "CSV".
        break;
    }
    return nullptr;
}

QString RasterWriter::tooLargeProblem(const RasterData &data)
{
    // A GeoTIFF band is Float32 and a Surfer grid blanks what lies beyond it; rather than an
    // infinity or a hole in one format, every format refuses the same readings.
    constexpr double largest = std::numeric_limits<float>::max();
    // The product is taken in size_t so a large width times height does not overflow int; values
    // must hold that many readings.
    const std::size_t count = std::size_t(data.width) * std::size_t(data.height);
    std::size_t tooLarge = 0, first = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (!(std::fabs(data.values[i]) <= largest) && tooLarge++ == 0)
            first = i;
    if (tooLarge == 0)
        return QString();
    // The flat index is split by the width into row and column: with width 129, index 260 gives V
    // 2, H 2.
    const QString where = numberText(data.values[first]) + QStringLiteral(" at V %1, H %2")
                                                               .arg(first / std::size_t(data.width))
                                                               .arg(first % std::size_t(data.width));
    const QString head =
        tooLarge == 1 ? QStringLiteral("The readings hold one too large to export: ")
                      : QStringLiteral("The readings hold %1 too large to export, the first ").arg(tooLarge);
    return head + where + QStringLiteral(". An export takes readings up to ") + numberText(largest) +
           QLatin1Char('.');
}

bool RasterWriter::holdsRotation(ExportFormat format)
{
    // Only GeoTIFF, CSV and picture formats answer true; every other format gives false.
    return format == ExportFormat::GeoTiff || format == ExportFormat::Csv || isPicture(format);
}

QString RasterWriter::formatName(ExportFormat format)
{
    const char *name = gdalDriverName(format);
    return name ? QString::fromLatin1(name) : QStringLiteral("CSV");
}
