// Writes the report of a made-up processed survey as a picture for the README:
//   build/tests/exchange/shot_report docs/images
// gives docs/images/report.png (and report.pdf beside it in the temporary folder).
#include "recipe.h"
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

    QTemporaryDir temporary;
    const QString pdf = temporary.filePath(QStringLiteral("report.pdf"));
    SurveyReport report(in);
    if (!report.write(pdf)) {
        std::fprintf(stderr, "%s\n", qPrintable(report.error()));
        return 1;
    }
    QPdfDocument document;
    document.load(pdf);
    const QImage page = document.render(0, (document.pagePointSize(0) * 110 / 72).toSize());
    QImage onWhite(page.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    QPainter(&onWhite).drawImage(0, 0, page);
    const QString png = QDir(folder).filePath(QStringLiteral("report.png"));
    if (!onWhite.save(png)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(png));
        return 1;
    }
    std::printf("%s\n", qPrintable(png));
    return 0;
}
