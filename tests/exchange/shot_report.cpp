// Writes the reports of a made-up processed survey and of a site as pictures for the README:
//   build/tests/exchange/shot_report docs/images
// gives docs/images/report.png and docs/images/site-report.png (the PDFs stay in a
// temporary folder).
#include "raster.h"
#include "recipe.h"
#include "sitereport.h"
#include "surveygrid.h"
#include "surveyreport.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfDocument>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <random>

namespace {
// A resistance survey of a field: a gentle trend, the walls of a two-roomed building, a ditch
// crossing the site, a pit, some rough readings and corners that were not walked.
SurveyGrid field()
{
    SurveyGrid grid;
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 0.8);
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h) {
            double x = 38 + 0.06 * h - 0.04 * v + 3 * std::sin(h * 0.05) * std::cos(v * 0.04);
            const bool insideV = v >= 40 && v <= 81, insideH = h >= 30 && h <= 71;
            if ((insideH && (v == 40 || v == 41 || v == 80 || v == 81)) ||
                (insideV && (h == 30 || h == 31 || h == 70 || h == 71)))
                x += 14;
            if (insideV && (h == 50 || h == 51))
                x += 10;
            const double ditch = std::abs((h - 95) - 0.3 * (v - 64));
            if (ditch < 3)
                x -= 10 * (1 - ditch / 3);
            if ((h - 100) * (h - 100) + (v - 20) * (v - 20) < 16)
                x -= 8;
            x += noise(random);
            if (h + v > 230 || (v >= 120 && h < 20))
                x = 0;
            grid.set(v, h, std::round(x * 10) / 10);
        }
    return grid;
}

// The first page of the PDF at path as a picture on white, saved as name in folder.
bool savePage(const QString &pdf, const QString &folder, const QString &name)
{
    QPdfDocument document;
    document.load(pdf);
    const QImage page = document.render(0, (document.pagePointSize(0) * 110 / 72).toSize());
    QImage onWhite(page.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    QPainter(&onWhite).drawImage(0, 0, page);
    const QString png = QDir(folder).filePath(name);
    if (!onWhite.save(png)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(png));
        return false;
    }
    std::printf("%s\n", qPrintable(png));
    return true;
}
} // namespace

int main(int argc, char *argv[])
{
    // Fonts need a GUI application; a display does not.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    const std::optional<Recipe> recipe = Recipe::parse(QStringLiteral("despike 1 3\nclip-percentile 0.5\n"));
    const RecipeOutcome processed = recipe->apply(field());
    if (!processed.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(processed.error));
        return 1;
    }

    ReportInput in;
    in.grid = &processed.grid;
    in.fileName = QStringLiteral("Imaging 25Dec26 14-03-59.txt");
    in.geo.originEasting = 523040;
    in.geo.originNorthing = 181320;
    in.geo.cellH = 0.5;
    in.geo.cellV = 0.5;
    in.geo.epsg = 27700;
    in.recipe = recipe->text();
    in.picture.scale = 1;
    in.picture.correctionText = QStringLiteral("26");
    in.date = QDate(2026, 12, 27);

    in.header.siteName = QStringLiteral("Home Farm, north field");
    in.header.client = QStringLiteral("County Archaeology Service");
    in.header.surveyor = QStringLiteral("J. Smith");
    in.header.surveyed = QDate(2026, 12, 25);
    in.header.notes = QStringLiteral("Ground wet after rain; the north-east corner was under a hedge.");

    QTemporaryDir temporary;
    const QString pdf = temporary.filePath(QStringLiteral("report.pdf"));
    SurveyReport report(in);
    if (!report.write(pdf)) {
        std::fprintf(stderr, "%s\n", qPrintable(report.error()));
        return 1;
    }
    if (!savePage(pdf, folder, QStringLiteral("report.png")))
        return 1;

    // The site: the field beside a second walk of it, turned over.
    const SurveyGrid a = field();
    Raster raster(256, 128);
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h) {
            raster.set(v, h, a.at(v, h));
            raster.set(v, 128 + h, a.at(127 - v, 127 - h) == 0 ? 0 : a.at(127 - v, 127 - h) + 1.5);
        }
    raster.setGeoTransform({523040, 0.5, 0, 181320, 0, -0.5});
    raster.setEpsg(27700);
    SiteReportInput site;
    site.raster = &raster;
    site.site.name = QStringLiteral("Home Farm, north field");
    site.site.header.client = in.header.client;
    site.site.header.surveyor = in.header.surveyor;
    site.site.header.surveyed = in.header.surveyed;
    site.site.georeference.unit = QStringLiteral("ohm");
    SiteTile west, east;
    west.file = QStringLiteral("Imaging 25Dec26 14-03-59.txt");
    east.file = QStringLiteral("Imaging 25Dec26 15-10-02.txt");
    east.column = 1;
    east.rotate = 180;
    east.offset = -1.5;
    site.site.tiles = {west, east};
    site.picture.scale = 1;
    site.date = in.date;
    const QString sitePdf = temporary.filePath(QStringLiteral("site.pdf"));
    SiteReport siteReport(site);
    if (!siteReport.write(sitePdf)) {
        std::fprintf(stderr, "%s\n", qPrintable(siteReport.error()));
        return 1;
    }
    return savePage(sitePdf, folder, QStringLiteral("site-report.png")) ? 0 : 1;
}
