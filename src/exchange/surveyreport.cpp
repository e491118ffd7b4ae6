/*
 * Builds the page content of a one-page survey report and keeps it in a ReportPage. content
 * gathers the title, the statistics and the survey picture, which SurveyPicture renders at 4
 * pixels a cell. It also adds the colour bar with the readings at its two ends and middle, a note
 * describing the value chain and the processing recipe as a list. When a second view is asked for,
 * it is added from a geo-referenced raster of the same grid.
 */
#include "surveyreport.h"

#include "numberconv.h"
#include "raster.h"
#include "surveygrid.h"
#include "surveystatistics.h"

#include <QPainter>

// The page is built once from the content; content asserts that the input has a grid.
SurveyReport::SurveyReport(const ReportInput &input) : m_page(content(input)) {}

ReportContent SurveyReport::content(const ReportInput &in)
{
    Q_ASSERT(in.grid);
    ReportContent c;
    c.kind = QStringLiteral("SURVEY REPORT");
    c.title = in.fileName;
    c.footer = QStringLiteral("survey report  \u00b7  ") + in.fileName;
    c.date = in.date;
    c.header = in.header;
    c.unit = in.geo.unit;
    c.stats = computeStatistics(*in.grid);
    c.subtitle = QStringLiteral("Slot %1  \u00b7  %2 in 128 \u00d7 128 positions")
                     .arg(in.slot)
                     .arg(ReportPage::readingsText(c.stats.count));
    if (!in.recipe.isEmpty())
        c.subtitle += QStringLiteral("  \u00b7  processed");

    PictureSettings settings = in.picture;
    // The report picture is always 4 pixels a cell, whatever the caller set; the bar and the note
    // below use in.picture, which pixelsPerCell does not affect.
    settings.pixelsPerCell = 4;
    c.picture = SurveyPicture::render(*in.grid, settings);
    c.columns = c.rows = Georeference::Positions;
    c.cellH = in.geo.cellH;
    c.cellV = in.geo.cellV;
    c.originEasting = in.geo.originEasting;
    c.originNorthing = in.geo.originNorthing;
    c.bearing = in.geo.bearing;
    c.epsg = in.geo.epsg;

    const auto bar = SurveyPicture::colourBar(in.picture);
    c.bar.assign(bar.begin(), bar.end());
    // Three labels: t = 0, 18.5 and 37, which are the low end, the middle and the high end of the
    // 37-band bar.
    c.barReadings = {SurveyPicture::readingAt(0, in.picture),
                     SurveyPicture::readingAt(SurveyPicture::Bands / 2.0, in.picture),
                     SurveyPicture::readingAt(double(SurveyPicture::Bands), in.picture)};
    const PictureSettings &p = in.picture;
    c.colourNote = p.clipped ? ReportPage::scaleName(p.scale) + QStringLiteral("\nover the 2nd to 98th\npercentile")
                             : ReportPage::scaleName(p.scale) + QStringLiteral("\ncorrection ") +
                                   numberText(leadingNumberValue(p.correctionText)) +
                                   (p.multiply ? QStringLiteral("\ntimes ") : QStringLiteral("\ndivided by ")) +
                                   QString::number(p.factor) +
                                   (p.subtract ? QStringLiteral("\nminus ") : QStringLiteral("\nplus ")) +
                                   QString::number(p.offset);
    if (p.magnetometer)
        c.colourNote += QStringLiteral("\nmagnetometer");
    // The closure keeps its own copy of the settings, so it stays usable after the input has gone.
    c.colours = [settings = in.picture](const std::vector<double> &readings) {
        return SurveyPicture::colours(readings, settings);
    };

    c.listTitle = QStringLiteral("Processing");
    // Blank lines are dropped; an empty recipe gives an empty list, and the page then shows
    // listEmpty.
    c.list = in.recipe.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    c.listEmpty = QStringLiteral("None: the readings as the instrument sent them.");
    c.listNoun = QStringLiteral("steps");
    c.listMonospace = true;

    // The second view works on a raster of the same grid, placed on the ground by the survey's
    // geotransform.
    if (in.view) {
        Raster raster = Raster::fromSurvey(*in.grid);
        raster.setGeoTransform(in.geo.geoTransform());
        ReportPage::addView(c, raster, *in.view);
    }
    return c;
}
