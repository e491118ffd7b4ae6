/*
 * Runs quorvane-cli mosaic. It parses its own options, then either writes the site's PDF report or
 * exports the assembled site as a grid or a picture. Both paths follow the same order: read the
 * steps from --recipe and --step, check OUT against the write rules and read the site file,
 * assemble the tiles, balance them if asked, apply the recipe, then write. Steps and the site-file
 * refusal are checked before any survey is read, and a picture's size limit is checked before
 * assembly.
 */
#include "commands.h"

#include "foreigntiles.h"
#include "numberconv.h"
#include "reportheaderoptions.h"
#include "siteassembly.h"
#include "sitebalance.h"
#include "siteexporter.h"
#include "sitereport.h"
#include "sitefile.h"
#include "surveyexporter.h"
#include "terminaltext.h"
#include "viewoptions.h"
#include "writeguard.h"

#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <cmath>
#include <optional>

const char kMosaicHelp[] =
    "Usage: quorvane-cli mosaic SITE -o OUT [--format NAME] [--balance] [--step \"TEXT\"]...\n"
    "                           [--recipe RECIPE] [OPTION]...\n"
    "Assemble the surveys of the site file SITE (.qvsite) into one grid and write it to OUT,\n"
    "placed by the site's origin, cell size and EPSG code. A missing survey is reported and\n"
    "its square left without readings.\n"
    "\n"
    "The format follows OUT's extension (.tif GeoTIFF, .asc, .grd, .xyz, .csv, .png picture)\n"
    "or --format NAME: GTiff, AAIGrid, GSAG, GS7BG, XYZ, csv, png, or picture (the coloured\n"
    "site as .png, or as an RGBA GeoTIFF .tif). No reading is written as -9999.\n"
    "Raster tiles ({\"raster\": FILE, \"resample\": \"nearest\"|\"bilinear\"}) are placed by their own\n"
    "georeference and resampled to the site's cells; point tiles ({\"points\": FILE.csv, \"columns\":\n"
    "[E, N, READING], \"grid\": \"invdist\"|\"nearest\", \"power\": P, \"radius\": R}) are gridded into\n"
    "them. Both need the site's epsg and origin; the site grows to cover them, and a later tile\n"
    "wins where tiles overlap.\n"
    "An OUT ending in .pdf (or --format report) is the site's one-page A4 report: the site\n"
    "coloured as the picture is, its colour bar, statistics, histogram, georeference and\n"
    "tiles, headed by the site's name and the header fields kept in the site file; --view\n"
    "relief or traces adds that view beside the map.\n"
    "\n"
    "Options:\n"
    "  --balance          level the tiles first: each tile's offset is set so that the\n"
    "                     readings agree across shared edges (the first tile kept fixed);\n"
    "                     the offsets are printed, one line per tile\n"
    "                     ('tile ROW COLUMN OFFSET FILE'); SITE itself is not changed\n"
    "  --recipe RECIPE    process the assembled site by the steps of the recipe file RECIPE\n"
    "                     (as quorvane-cli process reads it), after the site's own \"recipe\"\n"
    "  --step \"TEXT\"      then by this step (see quorvane-cli process --list-steps); may be\n"
    "                     given again. The steps work on the whole site as one grid, across\n"
    "                     tile borders, after any balancing; one report line is printed per\n"
    "                     step, and the exports and the report record the steps\n"
    "  --scale N          colour table of a picture: 0 grey ramp, 1 colour bands, 2 shade\n"
    "                     ramp (default 2)\n"
    "  --clip LOW HIGH    percentiles of the readings at the first and last colour\n"
    "                     (default 2 98)\n"
    "  --reverse          high readings take the first colour (magnetometer surveys)\n"
    "  --pixels N         pixels per position along each side of a picture, 1 to 16\n"
    "  --view VIEW        a picture as colour (default), relief (hill-shaded, grey),\n"
    "                     colour-relief (colours times the shade) or contours (lines over\n"
    "                     the colours); a report shows relief or traces beside the map,\n"
    "                     in their default settings\n" RELIEF_AND_CONTOUR_OPTIONS
    REPORT_HEADER_OPTIONS
    "\n"
    "Limits: a site may cover at most 16777216 positions (1,024 full surveys) in at most\n"
    "4096 tiles, and a picture may have at most 67108864 pixels; a larger one is refused\n"
    "before any survey is read, with the figure and the limit.\n"
    "\n"
    "Exit status: 0 when OUT was written; 2 on a usage error, a refused site file, an unknown\n"
    "format or EPSG code, or an OUT that cannot be written (nothing of it is left).\n";

namespace {

// Raster and point tiles are read through GDAL.
const GdalTileReader foreignTiles;

// Unlike the export command's fail, this passes the message through terminalText before writing
// it.
int fail(QTextStream &err, const QString &message)
{
    err << "quorvane-cli mosaic: " << terminalText(message) << "\n";
    err.flush();
    return 2;
}

struct MosaicOptions
{
    QString site;
    QString output;
    QString format;
    bool balance = false;
    QString recipePath;
    QStringList steps;
    SitePictureSettings picture;
    ReportHeaderOptions header;
    ViewOptions view{false};
    bool traces = false; // --view traces: only a report has them
    // What the report shows beside the map.
    std::optional<ViewMode> reportView;

    // True when OUT is to be the site report.
    bool report() const
    {
        // A given --format decides alone: --format report with OUT.png is still a report, while
        // OUT.pdf with --format GTiff is not.
        return format.isEmpty() ? output.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                                : format == QLatin1String("report");
    }

    std::optional<QString> parse(QStringList args)
    {
        // header.take may change args, which is why the list is taken by value rather than by
        // reference.
        if (std::optional<QString> problem = header.take(args))
            return problem;
        // Reads the next word as a finite number in lo..hi; i moves onto it only when a word
        // follows. Whole-number options then compare the result with its floor, so --pixels 2.5 is
        // refused.
        auto number = [&](int &i, const QString &name, double lo, double hi, double &into) -> bool {
            bool ok = false;
            const double value = i + 1 < args.size() ? args[++i].toDouble(&ok) : 0;
            if (!ok || !std::isfinite(value) || value < lo || value > hi)
                return false;
            into = value;
            Q_UNUSED(name);
            return true;
        };
        for (int i = 0; i < args.size(); ++i) {
            const QString &a = args[i];
            if (a == QLatin1String("-o")) {
                if (i + 1 >= args.size())
                    return QStringLiteral("-o needs a file name");
                output = args[++i];
            } else if (a == QLatin1String("--format")) {
                if (i + 1 >= args.size())
                    return QStringLiteral("--format needs a name");
                format = args[++i];
            } else if (a == QLatin1String("--balance")) {
                balance = true;
            } else if (a == QLatin1String("--step")) {
                if (i + 1 >= args.size())
                    return QStringLiteral("--step needs a step text");
                steps << args[++i];
            } else if (a == QLatin1String("--recipe")) {
                if (i + 1 >= args.size())
                    return QStringLiteral("--recipe needs a file name");
                if (!recipePath.isEmpty())
                    return QStringLiteral("--recipe given twice");
                recipePath = args[++i];
            } else if (a == QLatin1String("--reverse")) {
                picture.reversed = true;
            } else if (a == QLatin1String("--scale")) {
                double s = 0;
                if (!number(i, a, 0, 2, s) || s != std::floor(s))
                    return QStringLiteral("--scale takes 0, 1 or 2");
                picture.scale = int(s);
            } else if (a == QLatin1String("--pixels")) {
                double n = 0;
                if (!number(i, a, 1, 16, n) || n != std::floor(n))
                    return QStringLiteral("--pixels takes a whole number from 1 to 16");
                picture.pixelsPerCell = int(n);
            } else if (a == QLatin1String("--clip")) {
                // Two calls read LOW and then HIGH, each advancing i. For example, --clip 5 95
                // gives 5 and 95, while --clip 95 5 or --clip 50 50 is refused.
                if (!number(i, a, 0, 100, picture.lowPercentile) ||
                    !number(i, a, 0, 100, picture.highPercentile) ||
                    picture.lowPercentile >= picture.highPercentile)
                    return QStringLiteral("--clip takes two percentiles, LOW below HIGH, from 0 to 100");
            } else if (a == QLatin1String("--view") && i + 1 < args.size() &&
                       args[i + 1] == QLatin1String("traces")) {
                traces = true;
                ++i;
            } else if (QString problem; view.take(args, i, problem)) {
                if (!problem.isEmpty())
                    return problem;
            } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
                return QStringLiteral("unknown option %1").arg(a);
            } else if (site.isEmpty()) {
                site = a;
            } else {
                return QStringLiteral("only one site file, please");
            }
        }
        // These checks follow the loop, so a report's view rules are tested against the final -o
        // and --format, whatever their position among the words.
        if (site.isEmpty())
            return QStringLiteral("no site file given");
        if (output.isEmpty())
            return QStringLiteral("no output given (-o OUT)");
        if (report()) {
            // Beside the map there is room for a view that the colours do not already show.
            if (view.mode && *view.mode != ViewMode::Relief)
                return QStringLiteral("--view takes relief or traces for a report");
            // traces takes precedence; otherwise the report shows relief when --view relief was
            // given, or no second view when --view was absent.
            reportView = traces ? std::optional<ViewMode>(ViewMode::Traces) : view.mode;
        } else if (traces) {
            return QStringLiteral("--view takes colour, relief, colour-relief or contours");
        }
        return std::nullopt;
    }
};

// The site's tiles: those that may not be written over, besides the site file.
QStringList siteInputs(const QString &sitePath, const Site &site)
{
    // Tile paths are resolved by tileFilePath against the absolute folder of the site file.
    const QString folder = QFileInfo(sitePath).absolutePath();
    QStringList inputs{sitePath};
    for (const SiteTile &tile : site.tiles)
        inputs << tileFilePath(folder, tile.file);
    return inputs;
}

// The steps of --recipe and --step, read before anything else so that a bad one is refused
// before any survey is read; 0, or the exit status after the message.
int readSteps(const MosaicOptions &o, QTextStream &err, Recipe &recipe)
{
    // Steps from --recipe come first, and each --step is appended after them in command-line
    // order; the first file or step that fails stops the command with status 2.
    QString message;
    if (!o.recipePath.isEmpty()) {
        const std::optional<Recipe> loaded = Recipe::load(o.recipePath, &message);
        if (!loaded)
            return fail(err, message);
        recipe = *loaded;
    }
    for (const QString &text : o.steps) {
        const std::optional<ProcessingStep> step = ProcessingStep::parse(text, &message);
        if (!step)
            return fail(err, message);
        recipe.append(*step);
    }
    return 0;
}

// Processes the assembled site by its recipe followed by the steps given, and keeps them all
// as the site's recipe for the exports and the report; 0, or the exit status after the
// message (nothing is written then).
int processSite(Site &site, const Recipe &steps, SiteAssembly &assembly, QTextStream &out, QTextStream &err)
{
    // The site's own recipe runs first and the given steps follow it. The size check is made on
    // the combined list, so, for example, a site recipe of MaxSteps minus 1 steps plus two --step
    // words is refused.
    site.recipe.append(steps);
    if (site.recipe.size() > Recipe::MaxSteps)
        return fail(err, QStringLiteral("too many steps: %1 given, a recipe holds at most %2")
                             .arg(site.recipe.size())
                             .arg(Recipe::MaxSteps));
    // There is nothing to do for an empty recipe or an empty raster; the report path has already
    // refused an empty raster, while the export path passes it on.
    if (site.recipe.isEmpty() || assembly.raster.isEmpty())
        return 0;
    // Each step's report line is printed before success is tested, so the lines of the steps that
    // ran still appear when a later step fails; the raster is replaced only on success.
    RasterOutcome outcome = site.recipe.apply(assembly.raster);
    for (const QString &report : outcome.reports)
        out << terminalText(report) << "\n";
    out.flush();
    if (!outcome.ok())
        return fail(err, outcome.error);
    assembly.raster = std::move(outcome.raster);
    return 0;
}

// Balances the tiles' offsets and prints them, one line per tile.
void balance(Site &site, SiteAssembly &assembly, const QString &folder, QTextStream &out)
{
    // balanceSite gives one offset per tile, indexed as site.tiles is. The offsets are written
    // into this in-memory site only, never into the SITE file.
    const SiteBalance balance = balanceSite(site, assembly);
    for (std::size_t i = 0; i < site.tiles.size(); ++i) {
        SiteTile &tile = site.tiles[i];
        tile.offset = balance.offsets[i];
        out << "tile " << tile.row << ' ' << tile.column << ' ' << numberText(tile.offset) << ' '
            << terminalText(tile.file) << "\n";
    }
    out.flush();
    // The tiles are assembled again so that the new offsets take effect in the raster that the
    // later steps and the writer see.
    assembly = assembleSite(site, folder, &foreignTiles);
}

// Reads the site file once the write rule allows OUT; 0, or the exit status after the
// messages.
int readSite(const MosaicOptions &o, WriteGuard::Writes kind, QTextStream &err, Site &site)
{
    // The site's own tiles are surveys and so refused by their content, as the site file is.
    const QString refusal = WriteGuard::refusal(o.output, kind, {o.site});
    if (!refusal.isEmpty())
        return fail(err, refusal);
    const SiteReadResult read = readSiteFile(o.site);
    if (!read.ok()) {
        for (const QString &problem : read.problems)
            err << "quorvane-cli mosaic: " << terminalText(problem) << "\n";
        return 2;
    }
    site = read.site;
    // Nor one of its surveys, whatever it holds.
    QStringList inputs = siteInputs(o.site, site);
    if (!o.recipePath.isEmpty())
        inputs << o.recipePath;
    const QString tileRefusal = WriteGuard::refusal(o.output, kind, inputs);
    return tileRefusal.isEmpty() ? 0 : fail(err, tileRefusal);
}

int writeReport(const MosaicOptions &o, QTextStream &out, QTextStream &err)
{
    // reportApplication returns null when an application already exists; the cast then checks that
    // the existing one is a GUI application, since the report needs fonts.
    const std::unique_ptr<QGuiApplication> app = reportApplication();
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return fail(err, QStringLiteral("needs a GUI application object for its fonts"));
    Recipe steps;
    if (const int status = readSteps(o, err, steps))
        return status;
    Site site;
    if (const int status = readSite(o, WriteGuard::Writes::Report, err, site))
        return status;
    // The site name joins the header so the header options can change it; it is then moved back to
    // site.name and cleared from the header stored in site.
    ReportHeader header = site.header;
    header.siteName = site.name;
    header = o.header.applyTo(header);
    site.name = header.siteName;
    header.siteName.clear();
    site.header = header;

    const QString folder = QFileInfo(o.site).absolutePath();
    SiteAssembly assembly = assembleSite(site, folder, &foreignTiles);
    for (const QString &problem : assembly.problems)
        err << "quorvane-cli mosaic: " << terminalText(problem) << "\n";
    // The report path refuses an empty raster before any balancing or steps run.
    if (assembly.raster.isEmpty())
        return fail(err, QStringLiteral("%1: the site has no tiles, so there is nothing to report.").arg(o.output));
    if (o.balance)
        balance(site, assembly, folder, out);
    if (const int status = processSite(site, steps, assembly, out, err))
        return status;

    SiteReportInput input;
    // The report holds a pointer to assembly's raster, so assembly must outlive report, which it
    // does within this function.
    input.raster = &assembly.raster;
    input.site = site;
    input.picture = o.picture;
    input.date = QDate::currentDate();
    input.view = o.reportView;
    SiteReport report(input);
    if (!report.write(o.output))
        return fail(err, report.error());
    return 0;
}

} // namespace

int runMosaic(const QStringList &args)
{
    QTextStream out(stdout), err(stderr);
    MosaicOptions o;
    if (const std::optional<QString> problem = o.parse(args)) {
        err << "quorvane-cli mosaic: " << *problem << "\n\n" << kMosaicHelp;
        return 2;
    }
    // A report takes its own path, which creates a GUI application; the export path below needs
    // only a core application.
    if (o.report())
        return writeReport(o, out, err);
    // app is held to the end of the function so the application object lives while the export
    // runs; it is null when one already exists.
    const std::unique_ptr<QCoreApplication> app = coreApplication();
    const std::optional<ExportFormat> format = o.format.isEmpty()
                                                   ? SurveyExporter::formatForPath(o.output)
                                                   : SurveyExporter::formatNamed(o.format, o.output);
    if (!format)
        return fail(
            err,
            o.format.isEmpty()
                ? QStringLiteral("cannot tell the format from the name %1; give --format NAME").arg(o.output)
                : QStringLiteral("unknown format %1 for %2 (GTiff, AAIGrid, GSAG, GS7BG, XYZ, csv, png, "
                                 "picture with .png or .tif)")
                      .arg(o.format, o.output));

    // Colour is the default view, so only another mode takes the view-layers path, and those
    // layers can only be written as a picture.
    const bool view = o.view.mode && *o.view.mode != ViewMode::Colour;
    if (view && !RasterWriter::isPicture(*format))
        return fail(err, QStringLiteral("--view draws a picture: give OUT as .png, or --format picture"));

    Recipe steps;
    if (const int status = readSteps(o, err, steps))
        return status;
    Site site;
    if (const int status = readSite(o, WriteGuard::Writes::Export, err, site))
        return status;
    const QString folder = QFileInfo(o.site).absolutePath();

    // A picture beyond the limit is refused before any survey is read.
    if (RasterWriter::isPicture(*format)) {
        const QString refusal =
            SiteExporter::pictureRefusal(site.width(), site.height(), o.picture.pixelsPerCell, o.output);
        if (!refusal.isEmpty())
            return fail(err, refusal);
    }

    SiteAssembly assembly = assembleSite(site, folder, &foreignTiles);
    for (const QString &problem : assembly.problems)
        err << "quorvane-cli mosaic: " << terminalText(problem) << "\n";

    if (o.balance)
        balance(site, assembly, folder, out);
    if (const int status = processSite(site, steps, assembly, out, err))
        return status;

    if (view) {
        const Raster &raster = assembly.raster;
        // The colour picture is clipped to the given percentiles of the processed raster and
        // handed to SurveyView together with the view settings for that raster.
        const ClipRange clip =
            SitePicture::clipRange(raster, o.picture.lowPercentile, o.picture.highPercentile);
        ViewLayers layers;
        QString error;
        if (!SurveyView::compute(raster,
                                 SitePicture::render(raster, clip, o.picture.scale, o.picture.reversed),
                                 o.view.settingsFor(raster), layers, error))
            return fail(err, error);
        // Each cell becomes n by n pixels, so the pixel-size and rotation terms of the
        // geotransform are divided by n while the origin terms 0 and 3 stay; for example, a 0.5 m
        // cell at n 4 gives 0.125 m pixels. n is at least 1, so the division never uses 0.
        const int n = std::max(1, o.picture.pixelsPerCell);
        PictureData data;
        data.image = SurveyView::image(layers, n);
        data.geoTransform = raster.geoTransform();
        for (int i : {1, 2, 4, 5})
            data.geoTransform[std::size_t(i)] /= n;
        data.epsg = raster.epsg();
        data.description = SiteExporter::description(site.name, site.georeference.unit, site.recipe.text());
        RasterWriter writer;
        const bool written = writer.writePicture(data, *format, o.output);
        for (const QString &warning : writer.warnings())
            err << "quorvane-cli mosaic: GDAL: " << terminalText(warning) << "\n";
        return written ? 0 : fail(err, writer.error());
    }

    // Without a view, SiteExporter writes the raster as data or as the plain picture, with the
    // site's name, unit and recipe text.
    SiteExporter exporter;
    const bool written = exporter.write(assembly.raster, site.name, o.picture, *format, o.output, site.georeference.unit,
                                        site.recipe.text());
    for (const QString &warning : exporter.warnings())
        err << "quorvane-cli mosaic: GDAL: " << terminalText(warning) << "\n";
    for (const QString &note : exporter.notes())
        err << "quorvane-cli mosaic: " << terminalText(note) << "\n";
    if (!written)
        return fail(err, exporter.error());
    return 0;
}
