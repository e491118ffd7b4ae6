#include "siteexporter.h"

#include "atomicfile.h"
#include "coordinatesystem.h"
#include "gdalcontext.h"
#include "georeferencecheck.h"
#include "numberconv.h"
#include "raster.h"
#include "surveystatistics.h"
#include "writeguard.h"

#include <QBuffer>
#include <QDate>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

QString SiteExporter::description(const QString &siteName)
{
    return QStringLiteral("Site %1").arg(siteName);
}

QString SiteExporter::pictureRefusal(int width, int height, int pixelsPerCell, const QString &path)
{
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
                         ExportFormat format, const QString &path)
{
    m_warnings.clear();
    m_notes.clear();
    // Refused here with the program's own words rather than GDAL's, before anything is made.
    if (raster.isEmpty()) {
        m_error = QStringLiteral("%1: the site has no tiles, so there is nothing to write.").arg(path);
        return false;
    }
    if (raster.epsg() > 0) {
        // Cells in degrees make no sense of a site's cell size: refused as for a survey.
        GdalContext gdal;
        const CoordinateSystem crs(raster.epsg());
        m_error = GeoreferenceCheck::degreesProblem(crs, raster.geoTransform()[0], raster.geoTransform()[3]);
        if (!m_error.isEmpty())
            return false;
    }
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
        for (int i : {1, 2, 4, 5})
            data.geoTransform[std::size_t(i)] /= n;
        data.epsg = raster.epsg();
        data.description = description(siteName);
        written = writer.writePicture(data, format, path);
    } else {
        RasterData data;
        data.width = raster.width();
        data.height = raster.height();
        data.values = raster.values().data();
        data.geoTransform = raster.geoTransform();
        data.epsg = raster.epsg();
        data.description = description(siteName);
        written = writer.writeGrid(data, format, path);
    }
    m_error = writer.error();
    m_warnings = writer.warnings();
    m_notes = writer.notes();
    return written;
}

namespace {
// Page units: tenths of a millimetre.
constexpr int PageWidth = 2100;
constexpr int PageHeight = 2970;
constexpr int Resolution = 254; // dots per inch, so that a dot is a tenth of a millimetre
constexpr int Margin = 150;

QString figure(double x)
{
    return numberText(std::round(x * 100) / 100);
}
} // namespace

SiteReport::SiteReport(const Raster &raster, const QString &siteName, int tiles,
                       const SitePictureSettings &picture)
    : m_raster(raster), m_name(siteName), m_tiles(tiles), m_picture(picture)
{
}

bool SiteReport::write(const QString &path)
{
    m_error = WriteGuard::refusal(path, WriteGuard::Writes::Report);
    if (!m_error.isEmpty())
        return false;
    QString crsName;
    if (m_raster.epsg() > 0) {
        GdalContext gdal;
        const CoordinateSystem crs(m_raster.epsg());
        if (!crs.isValid()) {
            m_error = crs.error();
            return false;
        }
        crsName = crs.name();
    }
    const SurveyStatistics stats = computeStatistics(m_raster);
    const ClipRange clip =
        SitePicture::clipRange(m_raster, m_picture.lowPercentile, m_picture.highPercentile);
    const QImage image = SitePicture::render(m_raster, clip, m_picture.scale, m_picture.reversed);
    const Raster::GeoTransform &t = m_raster.geoTransform();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(Resolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        writer.setTitle(QStringLiteral("Site report: ") + m_name);
        writer.setCreator(QStringLiteral("Quorvane"));
        QPainter p(&writer);
        QFont font(QStringLiteral("Sans Serif"));
        font.setPixelSize(60);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(Margin, Margin, PageWidth - 2 * Margin, 80), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Site ") + m_name);
        font.setBold(false);
        font.setPixelSize(36);
        p.setFont(font);
        p.drawText(QRectF(Margin, Margin, PageWidth - 2 * Margin, 80), Qt::AlignRight | Qt::AlignVCenter,
                   QDate::currentDate().toString(Qt::ISODate));

        // The picture at ground scale, fitted into the page's width.
        const double groundW = m_raster.width() * std::hypot(t[1], t[4]);
        const double groundH = m_raster.height() * std::hypot(t[2], t[5]);
        const double box = PageWidth - 2 * Margin;
        const double scale = groundW > 0 && groundH > 0 ? std::min(box / groundW, 1500.0 / groundH) : 1;
        const QRectF area(Margin, Margin + 120, groundW * scale, groundH * scale);
        if (!image.isNull())
            p.drawImage(area, image);
        p.setPen(QPen(Qt::black, 3));
        p.drawRect(area);

        // Scale bar: a round length near a quarter of the picture's width.
        double length = std::pow(10.0, std::floor(std::log10(std::max(groundW / 4, 1e-9))));
        for (double step : {2.0, 5.0})
            if (length * step <= groundW / 4)
                length = std::pow(10.0, std::floor(std::log10(std::max(groundW / 4, 1e-9)))) * step;
        const double barY = area.bottom() + 60;
        p.drawLine(QPointF(area.left(), barY), QPointF(area.left() + length * scale, barY));
        p.drawText(QRectF(area.left() + length * scale + 20, barY - 30, 600, 60),
                   Qt::AlignLeft | Qt::AlignVCenter, numberText(length) + QStringLiteral(" m"));

        // Colour bar with the readings at its ends.
        const auto colours = SitePicture::colours(m_picture.scale, m_picture.reversed);
        const double barTop = barY + 70;
        const double bandW = box / SitePicture::Bands;
        for (int k = 0; k < SitePicture::Bands; ++k)
            p.fillRect(QRectF(Margin + k * bandW, barTop, bandW + 0.5, 60), QColor(colours[std::size_t(k)]));
        p.drawText(QRectF(Margin, barTop + 65, 600, 50), Qt::AlignLeft | Qt::AlignTop, figure(clip.low));
        p.drawText(QRectF(PageWidth - Margin - 600, barTop + 65, 600, 50), Qt::AlignRight | Qt::AlignTop,
                   figure(clip.high));

        QStringList lines;
        lines << QStringLiteral("Tiles: %1, %2 by %3 positions")
                     .arg(m_tiles)
                     .arg(m_raster.width())
                     .arg(m_raster.height())
              << QStringLiteral("Readings: %1").arg(stats.count);
        if (stats.count > 0)
            lines << QStringLiteral("Minimum %1, maximum %2, mean %3, median %4, standard deviation %5")
                         .arg(figure(stats.minimum), figure(stats.maximum), figure(stats.mean),
                              figure(stats.median), figure(stats.standardDeviation));
        lines << QStringLiteral("Colours from the %1th to the %2th percentile")
                     .arg(numberText(m_picture.lowPercentile), numberText(m_picture.highPercentile))
              << QStringLiteral("Outer corner: easting %1, northing %2; cell %3 by %4 m")
                     .arg(numberText(t[0]), numberText(t[3]), numberText(std::hypot(t[1], t[4])),
                          numberText(std::hypot(t[2], t[5])))
              << (crsName.isEmpty()
                      ? QStringLiteral("Coordinate system: local grid")
                      : QStringLiteral("Coordinate system: EPSG %1, %2").arg(m_raster.epsg()).arg(crsName));
        double y = barTop + 150;
        for (const QString &line : lines) {
            p.drawText(QRectF(Margin, y, box, 50), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += 55;
        }
    }
    const AppError failure = AtomicFile::write(path, bytes);
    if (failure.isError())
        m_error = QStringLiteral("%1: %2").arg(path, failure.description);
    return !failure.isError();
}
