/*
 * Turns an assembled site into an export through RasterWriter, either as a grid of its readings or
 * as a picture drawn by SitePicture. write() refuses in the program's own words, before the writer
 * is built, an empty site, a georeference whose cells would be in degrees, and a picture beyond
 * SitePicture::MaxPixels. Every path sets error(), and warnings and notes are cleared first, so
 * all three describe the last call of write() alone.
 */
#include "siteexporter.h"

#include "coordinatesystem.h"
#include "gdalcontext.h"
#include "georeferencecheck.h"
#include "raster.h"

#include <algorithm>

QString SiteExporter::description(const QString &siteName, const QString &unit, const QString &recipe)
{
    QString text = QStringLiteral("Site %1").arg(siteName);
    // As a survey's exports say it.
    if (!unit.isEmpty())
        text += QStringLiteral("\nReadings in ") + unit;
    if (!recipe.trimmed().isEmpty())
        text += QStringLiteral("\nProcessed by the recipe:\n") + recipe.trimmed();
    return text;
}

QString SiteExporter::pictureRefusal(int width, int height, int pixelsPerCell, const QString &path)
{
    // Computed in double so that width × height × n² cannot overflow an int. A 4096 × 4096 site at
    // 2 pixels a position makes exactly MaxPixels and passes; at 3 it makes 150 994 944 and is
    // refused.
    const double pixels = double(width) * pixelsPerCell * double(height) * pixelsPerCell;
    if (pixels <= double(SitePicture::MaxPixels))
        return QString();
    return QStringLiteral("%1: the picture would be %2 by %3 pixels, %4 in all; a picture may have at most "
                          "%5. Choose fewer pixels per position.")
        .arg(path)
        .arg(qint64(width) * pixelsPerCell)
        .arg(qint64(height) * pixelsPerCell)
        .arg(pixels, 0, 'f', 0)
        .arg(SitePicture::MaxPixels);
}

bool SiteExporter::write(const Raster &raster, const QString &siteName, const SitePictureSettings &picture,
                         ExportFormat format, const QString &path, const QString &unit, const QString &recipe)
{
    m_warnings.clear();
    m_notes.clear();
    // Refused here with the program's own words rather than GDAL's, before anything is made.
    if (raster.isEmpty()) {
        m_error = QStringLiteral("%1: the site has no tiles, so there is nothing to write.").arg(path);
        return false;
    }
    // Only a site with an EPSG code is checked, and the GdalContext lives across both the
    // coordinate system's lookup and the check.
    if (raster.epsg() > 0) {
        // Cells in degrees make no sense of a site's cell size: refused as for a survey.
        GdalContext gdal;
        const CoordinateSystem crs(raster.epsg());
        m_error = GeoreferenceCheck::degreesProblem(crs, raster.geoTransform()[0], raster.geoTransform()[3]);
        if (!m_error.isEmpty())
            return false;
    }
    // A pixelsPerCell of 0 or less draws one pixel a position, and pictureRefusal is given the
    // same count.
    const int n = std::max(1, picture.pixelsPerCell);
    if (RasterWriter::isPicture(format)) {
        m_error = pictureRefusal(raster.width(), raster.height(), n, path);
        if (!m_error.isEmpty())
            return false;
    }
    RasterWriter writer;
    bool written = false;
    if (RasterWriter::isPicture(format)) {
        const ClipRange clip = SitePicture::clipRange(raster, picture.lowPercentile, picture.highPercentile);
        PictureData data;
        data.image = SitePicture::render(raster, clip, picture.scale, picture.reversed, n);
        data.geoTransform = raster.geoTransform();
        // Each cell becomes n × n pixels, so the pixel size and rotation terms shrink by n while
        // the origin (entries 0 and 3) stays; 0.5 m cells at n = 4 give 0.125 m pixels.
        for (int i : {1, 2, 4, 5})
            data.geoTransform[std::size_t(i)] /= n;
        data.epsg = raster.epsg();
        data.description = description(siteName, unit, recipe);
        written = writer.writePicture(data, format, path);
    } else {
        RasterData data;
        data.width = raster.width();
        data.height = raster.height();
        // Points into the raster's own readings, not a copy, so they must stay unchanged until
        // writeGrid returns.
        data.values = raster.values().data();
        data.geoTransform = raster.geoTransform();
        data.epsg = raster.epsg();
        data.description = description(siteName, unit, recipe);
        written = writer.writeGrid(data, format, path);
    }
    m_error = writer.error();
    m_warnings = writer.warnings();
    m_notes = writer.notes();
    return written;
}
