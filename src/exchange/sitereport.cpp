/*
 * Builds the ReportContent of a site report from an assembled raster and its Site, and hands it to
 * ReportPage, which lays out and writes the PDF. The picture, the colour bar and the histogram's
 * colours all come from one clip range and one set of band colours, so they agree with one
 * another. The georeference fields are taken apart from the raster's geotransform. The closing
 * list holds the recipe's steps first, then one line a tile.
 */
#include "sitereport.h"

#include "numberconv.h"
#include "raster.h"
#include "surveystatistics.h"

#include <algorithm>
#include <cmath>

namespace {
// The picture's longer side on the page, in pixels: sharp cells without a page of megabytes.
constexpr int PicturePixels = 512;
// Any longer side is shrunk to this after drawing, so a very large site does not make a very large
// page.
constexpr int MostPicturePixels = 4096;

QString tileLine(const SiteTile &t)
{
    // Tiles for which isForeign() holds show their kind name instead of row and column. Only a
    // positive offset gets a written plus sign.
    QString text = t.isForeign() ? QStringLiteral("%1  %2").arg(t.kindName(), t.file)
                                 : QStringLiteral("%1, %2  %3").arg(t.row).arg(t.column).arg(t.file);
    if (t.rotate)
        text += QStringLiteral("  %1\u00b0").arg(t.rotate);
    if (t.mirror)
        text += QStringLiteral("  mirrored");
    if (t.offset != 0)
        text += QStringLiteral("  %1%2").arg(t.offset > 0 ? QStringLiteral("+") : QString(),
                                             numberText(t.offset));
    return text;
}
} // namespace

// The raster is read only while the content is built; the page keeps the content alone.
SiteReport::SiteReport(const SiteReportInput &input) : m_page(content(input)) {}

ReportContent SiteReport::content(const SiteReportInput &in)
{
    Q_ASSERT(in.raster);
    const Raster &raster = *in.raster;
    const Site &site = in.site;
    ReportContent c;
    c.kind = QStringLiteral("SITE REPORT");
    // The footer takes the substituted title, but the header keeps the site's name as it is, even
    // when empty.
    c.title = site.name.isEmpty() ? QStringLiteral("Unnamed site") : site.name;
    c.footer = QStringLiteral("site report  \u00b7  ") + c.title;
    c.date = in.date;
    c.header = site.header;
    c.header.siteName = site.name;
    c.unit = site.georeference.unit;
    c.stats = computeStatistics(raster);
    const int tiles = int(site.tiles.size());
    // For example, 3 tiles on a 60 by 40 raster read "3 tiles · … in 60 × 40 positions"; only
    // exactly 1 tile is singular, so 0 reads "tiles".
    c.subtitle = QStringLiteral("%1 %2  \u00b7  %3 in %4 \u00d7 %5 positions")
                     .arg(tiles)
                     .arg(tiles == 1 ? QStringLiteral("tile") : QStringLiteral("tiles"))
                     .arg(ReportPage::readingsText(c.stats.count))
                     .arg(raster.width())
                     .arg(raster.height());
    if (!site.recipe.isEmpty())
        c.subtitle += QStringLiteral("  \u00b7  processed");

    const SitePictureSettings &p = in.picture;
    const ClipRange clip = SitePicture::clipRange(raster, p.lowPercentile, p.highPercentile);
    const int longer = std::max(1, std::max(raster.width(), raster.height()));
    // The pixels a position are 512 divided by the longer side, held to 1..4: a 100-position side
    // gives 4, 200 gives 2, and 600 gives 1.
    c.picture = SitePicture::render(raster, clip, p.scale, p.reversed, std::clamp(PicturePixels / longer, 1, 4));
    // Example: an 8000 × 2000 raster, drawn at 1 pixel a position, is brought down to 4096 × 1024.
    if (longer > MostPicturePixels)
        c.picture = c.picture.scaled(c.picture.size().scaled(MostPicturePixels, MostPicturePixels,
                                                             Qt::KeepAspectRatio),
                                     Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const Raster::GeoTransform &t = raster.geoTransform();
    c.columns = raster.width();
    c.rows = raster.height();
    // The cell sizes are the lengths of the column and row steps, so they also hold for a turned
    // grid. The bearing is 0 when a column step runs due east (t[4] = 0), and 90 when t[1] = 0 and
    // t[4] = −1.
    c.cellH = std::hypot(t[1], t[4]);
    c.cellV = std::hypot(t[2], t[5]);
    c.originEasting = t[0];
    c.originNorthing = t[3];
    c.bearing = -std::atan2(t[4], t[1]) * 180 / M_PI;
    c.epsg = raster.epsg();

    const auto bar = SitePicture::colours(p.scale, p.reversed);
    c.bar.assign(bar.begin(), bar.end());
    c.barReadings = {clip.low, (clip.low + clip.high) / 2, clip.high};
    c.colourNote = ReportPage::scaleName(p.scale) +
                   QStringLiteral("\nover the %1 to %2\npercentile")
                       .arg(ReportPage::ordinal(p.lowPercentile), ReportPage::ordinal(p.highPercentile));
    if (p.reversed)
        c.colourNote += QStringLiteral("\nreversed");
    // Captures copies of the bands and the clip, so the histogram's bars take the picture's
    // colours even after this function returns.
    c.colours = [bar, clip](const std::vector<double> &readings) {
        std::vector<QRgb> out;
        out.reserve(readings.size());
        for (double x : readings)
            out.push_back(bar[std::size_t(SitePicture::band(x, clip))]);
        return out;
    };

    c.listTitle = QStringLiteral("Tiles: row, column, survey");
    // The steps come first, so that a long list of tiles cannot push them off the page.
    if (!site.recipe.isEmpty()) {
        c.listTitle = QStringLiteral("Processing steps, then tiles: row, column, survey");
        for (const ProcessingStep &step : site.recipe.steps())
            c.list << QStringLiteral("step: ") + step.text();
    }
    for (const SiteTile &tile : site.tiles)
        c.list << tileLine(tile);
    c.listEmpty = QStringLiteral("None.");
    c.listNoun = QStringLiteral("tiles");
    // A failure of addView is recorded in c.problem, which goes with the content.
    if (in.view)
        ReportPage::addView(c, raster, *in.view);
    return c;
}
