/*
 * Implements three commands that read a survey and turn it into output. profile prints one row or
 * column of readings as text; plot draws an interpretation view to an image or document; contour
 * writes contour lines as a vector layer. plot and contour share one path: ViewOptions takes the
 * view options out of the arguments and ExchangeOptions parses the rest. WriteGuard then refuses a
 * protected output before anything is read, loadRaster reads and places the survey, and the view
 * or contour code writes the file. Failures go through fail, which prints to standard error and
 * yields status 2.
 */
#include "clisurveyfile.h"
#include "commands.h"
#include "exchangeoptions.h"
#include "viewoptions.h"

#include "contourlines.h"
#include "numberconv.h"
#include "raster.h"
#include "surveypicture.h"
#include "surveysource.h"
#include "terminaltext.h"
#include "writeguard.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

const char kProfileHelp[] =
    "Usage: quorvane-cli profile FILE (--row V | --column H) [--slot N]\n"
    "Print the readings of one row (V, along H) or one column (H, along V) of the survey FILE\n"
    "as the program reads them: 128 lines 'POSITION READING', POSITION from 0 to 127, with\n"
    "'-' where there is no reading.\n"
    "\n"
    "  --row V      the row V, 0 to 127\n"
    "  --column H   the column H, 0 to 127\n"
    "  --slot N     read FILE as into slot N, 0 to 3 (default 0), as read does\n"
    "\n"
    "Exit status: 0 when the profile was printed; 2 on a usage error or an unreadable survey.\n";

// Holds the georeference lines shared by the plot and contour help texts; the macro is pasted
// inside their string literals.
#define GEOREFERENCE_OPTIONS                                                                                 \
    "  --slot N          read FILE as into slot N, 0 to 3 (default 0), as read does\n"                       \
    "  --origin E N      easting and northing of the outer corner of V 0, H 0 (metres)\n"                    \
    "  --cell DH DV      cell size along H (east) and along V (south) in metres\n"                           \
    "  --epsg CODE       the coordinate system, by its EPSG code\n"                                          \
    "                    (these three win over the side file NAME.geo.txt beside FILE)\n"

const char kPlotHelp[] =
    "Usage: quorvane-cli plot FILE -o OUT.png|svg|pdf --view VIEW [OPTION]...\n"
    "Draw the survey FILE (positions 0 to 127 both ways) as one of the interpretation views:\n"
    "  colour         the colour map\n"
    "  relief         the readings hill-shaded as a height (GDAL's hillshade, Horn's method,\n"
    "                 edges from the neighbours there are) in grey, no reading transparent;\n"
    "                 with --pixels 1 one grey pixel per position, 1 to 255\n"
    "  colour-relief  the colour map multiplied by the relief's shade\n"
    "  traces         each row (or column) as a curve of its readings, on white\n"
    "  contours       contour lines (GDAL's contour generator) over the colour map\n"
    "SVG and PDF keep traces and contours as lines.\n"
    "\n" GEOREFERENCE_OPTIONS
    "  --scale 0|1|2, --correction TEXT, --multiply F | --divide F, --add N | --subtract N,\n"
    "  --magnetometer    the main map's colours, as for export\n"
    "  --pixels N        pixels along a position's side, 1 to 64 (default 4)\n" RELIEF_AND_CONTOUR_OPTIONS
    "  --direction rows|columns  traces along rows (default) or along columns\n"
    "  --every N         traces: every Nth row or column from 0, 1 to 128 (default 1)\n"
    "  --units-per-trace U  traces: a change of U readings moves a trace by one trace\n"
    "                    spacing (default: LOW..HIGH spans two spacings)\n"
    "  --clip LOW HIGH   traces: readings beyond LOW..HIGH are drawn at the nearer end; the\n"
    "                    middle of LOW..HIGH lies on a trace's line (default: the readings'\n"
    "                    2nd to 98th percentile)\n"
    "  --hidden          traces: a trace hides what lies behind the traces nearer the viewer\n"
    "                    (rows are seen from the south, columns from the west)\n"
    "\n"
    "OUT never replaces FILE or its side files, a survey, a processed survey, a recipe, site\n"
    "or georeference file, a folder, a FIFO, a device or a symbolic link.\n"
    "\n"
    "Exit status: 0 when OUT was written; 2 on a usage error, an unreadable survey or damaged\n"
    "NAME.geo.txt, a refused OUT, or an OUT that cannot be written (nothing of it is left).\n";

const char kContourHelp[] =
    "Usage: quorvane-cli contour FILE -o OUT.geojson|gpkg|shp --interval I [OPTION]...\n"
    "Write the contour lines of the survey FILE as a vector layer 'contour' with the fields\n"
    "ID and level, placed by the survey's georeference so that a GIS shows them over the\n"
    "exported GeoTIFF: the lines gdal_contour -a level -i I draws on that GeoTIFF. Positions\n"
    "without a reading stop the lines.\n"
    "\n"
    "  --interval I      the step between levels, above 0\n"
    "  --base B          a level that the others are I apart from (default 0)\n" GEOREFERENCE_OPTIONS "\n"
    "OUT and the files beside it (a shapefile's .shx, .dbf, .prj, .cpg) never replace FILE or\n"
    "its side files, a survey, a processed survey, a recipe, site or georeference file, a\n"
    "folder, a FIFO, a device or a symbolic link.\n"
    "\n"
    "Exit status: 0 when OUT was written; 2 on a usage error, an unreadable survey or damaged\n"
    "NAME.geo.txt, an unknown EPSG code, a refused OUT, or an OUT that cannot be written\n"
    "(nothing of it is left).\n";

namespace {

// The message passes through terminalText because it can hold file names or option words whose
// control characters would otherwise act on the terminal; the help text follows only when given.
int fail(const char *command, const QString &message, const char *help = nullptr)
{
    QTextStream err(stderr);
    err << "quorvane-cli " << command << ": " << terminalText(message) << "\n";
    if (help)
        err << "\n" << help;
    return 2;
}

// Reads FILE with its georeference (the options on top) into a placed raster.
bool loadRaster(const char *command, const ExchangeOptions &o, SurveySource &survey, Raster &raster)
{
    // A read error prints the survey's message and returns false; warnings are printed next but do
    // not stop the load.
    if (!survey.load(o.file, o.slot)) {
        fail(command, survey.error());
        return false;
    }
    for (const QString &warning : survey.warnings())
        fail(command, warning);
    // The origin, cell and EPSG options win over the survey's own georeference, and the raster
    // carries the result so the writers can place their output.
    const Georeference geo = o.georeference(survey.georeference());
    raster = Raster::fromSurvey(survey.grid());
    raster.setGeoTransform(geo.geoTransform());
    raster.setEpsg(geo.epsg);
    return true;
}

} // namespace

int runProfile(const QStringList &args)
{
    QString path;
    int slot = 0;
    // line stays -1 and given stays false until --row or --column is seen; the checks after the
    // loop rely on given, not on line.
    int line = -1;
    bool column = false, given = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--slot")) {
            // A --slot with no value becomes -1, so it takes the same error path as a value out of
            // range.
            slot = i + 1 < args.size() ? slotOption(args.at(++i)) : -1;
            if (slot < 0)
                return fail("profile", QStringLiteral("the slot is a number from 0 to 3"), kProfileHelp);
        } else if (a == QLatin1String("--row") || a == QLatin1String("--column")) {
            // A second --row or --column is refused, even when it repeats the first.
            if (given)
                return fail("profile", QStringLiteral("give one of --row and --column"), kProfileHelp);
            given = true;
            column = a == QLatin1String("--column");
            bool ok = false;
            // ok stays false when the value is missing or not a whole number, so those cases share
            // the range message; for example '--row 128' and '--row x' both fail.
            line = i + 1 < args.size() ? args.at(++i).toInt(&ok) : -1;
            if (!ok || line < 0 || line > 127)
                return fail("profile", QStringLiteral("%1 takes a number from 0 to 127").arg(a),
                            kProfileHelp);
        } else if (a.startsWith(QLatin1String("-")) && a.size() > 1) {
            // Any other word that starts with '-' and is longer than one character is unknown; a
            // lone '-' falls through and is taken as FILE.
            return fail("profile", QStringLiteral("unknown option '%1'").arg(a), kProfileHelp);
        } else if (path.isEmpty()) {
            path = a;
        } else {
            return fail("profile", QStringLiteral("unexpected argument '%1'").arg(a), kProfileHelp);
        }
    }
    if (path.isEmpty())
        return fail("profile", QStringLiteral("no FILE given"), kProfileHelp);
    if (!given)
        return fail("profile", QStringLiteral("give --row V or --column H"), kProfileHelp);

    SurveyGrid grid;
    QString message;
    if (!readSurveyFile(path, slot, grid, &message)) {
        QTextStream(stderr) << message << '\n';
        return 2;
    }
    // The profile comes from TracePlot::profile on the grid turned into a Raster; column picks a
    // column read along V, otherwise a row read along H.
    const std::vector<double> readings = TracePlot::profile(Raster::fromSurvey(grid), column, line);
    QByteArray out;
    for (std::size_t p = 0; p < readings.size(); ++p)
        out += QByteArray::number(qulonglong(p)) + ' ' +
               (readings[p] == 0 ? QByteArray("-") : numberText(readings[p]).toLatin1()) + '\n';
    // The whole text is written in one call and flushed, so a failed write is reported with status
    // 2.
    if (std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout) != std::size_t(out.size()) ||
        std::fflush(stdout) != 0)
        return fail("profile", QStringLiteral("cannot write the output"));
    return 0;
}

int runPlot(const QStringList &args)
{
    // true lets the plot command accept the traces view and the trace options.
    ViewOptions view(true);
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        QString error;
        // take consumes an option with its values and moves i past them, returning true even when
        // it sets an error; words it does not know go on to ExchangeOptions.
        if (view.take(args, i, error)) {
            if (!error.isEmpty())
                return fail("plot", error, kPlotHelp);
        } else {
            rest << args[i];
        }
    }
    ExchangeOptions o;
    if (const std::optional<QString> problem = o.parse(rest, false))
        return fail("plot", *problem, kPlotHelp);
    // plot demands an explicit view, so settingsFor's fallback to the colour map is never reached
    // from this command.
    if (!view.mode)
        return fail("plot",
                    QStringLiteral("give the view: --view colour|relief|colour-relief|traces|contours"),
                    kPlotHelp);
    // An output whose extension gives no format stops the command before the survey is read.
    if (SurveyView::formatFor(o.output).isEmpty())
        return fail("plot", QStringLiteral("%1: a view is saved as .png, .svg or .pdf").arg(o.output));
    // Refused before anything is read or computed.
    const QString refusal = WriteGuard::refusal(o.output, WriteGuard::Writes::Export, {o.file});
    if (!refusal.isEmpty())
        return fail("plot", refusal);

    // The GUI application is made only after every check has passed, just before drawing needs it,
    // and is held until the command returns.
    const std::unique_ptr<QGuiApplication> app = reportApplication();
    SurveySource survey;
    Raster raster;
    if (!loadRaster("plot", o, survey, raster))
        return 2;
    // The colour map is drawn at one pixel per position so it matches the raster cell for cell;
    // the requested pixels per position, still in o.picture, are applied later by write.
    PictureSettings picture = o.pictureFor(survey.grid());
    picture.pixelsPerCell = 1;
    const QImage colours = SurveyPicture::render(survey.grid(), picture);
    ViewLayers layers;
    QString error;
    // compute builds the layers and write saves them; write runs only when compute succeeded, and
    // error holds the message of whichever failed.
    if (!SurveyView::compute(raster, colours, view.settingsFor(raster), layers, error) ||
        !SurveyView::write(layers, o.output, o.picture.pixelsPerCell, error))
        return fail("plot", error);
    return 0;
}

int runContour(const QStringList &args)
{
    // false keeps the trace options out. Here only --interval and --base are offered to
    // ViewOptions, so every other word, relief options included, goes to ExchangeOptions.
    ViewOptions view(false);
    QStringList rest;
    bool interval = false;
    for (int i = 0; i < args.size(); ++i) {
        QString error;
        const QString a = args[i];
        // The name is tested before take is called, so take sees only these two options; interval
        // records whether --interval appeared at least once.
        if ((a == QLatin1String("--interval") || a == QLatin1String("--base")) && view.take(args, i, error)) {
            if (!error.isEmpty())
                return fail("contour", error, kContourHelp);
            interval = interval || a == QLatin1String("--interval");
        } else {
            rest << args[i];
        }
    }
    ExchangeOptions o;
    if (const std::optional<QString> problem = o.parse(rest, false))
        return fail("contour", *problem, kContourHelp);
    if (!interval)
        return fail("contour", QStringLiteral("give the step between levels: --interval I"), kContourHelp);
    // driverFor picks the vector format from the extension; an empty result means the extension is
    // not one of the three accepted.
    if (ContourLines::driverFor(o.output).isEmpty())
        return fail("contour",
                    QStringLiteral("%1: a contour file ends with .geojson, .gpkg or .shp").arg(o.output));
    // The output and its side files are checked together, so a shapefile is refused if any of its
    // companion files would replace a protected file.
    const QString refusal = WriteGuard::refusal(QStringList{o.output} + ContourLines::sideFiles(o.output),
                                                WriteGuard::Writes::Export, {o.file});
    if (!refusal.isEmpty())
        return fail("contour", refusal);

    SurveySource survey;
    Raster raster;
    if (!loadRaster("contour", o, survey, raster))
        return 2;
    ContourLines contours;
    const bool written = contours.write(raster, view.settingsFor(raster).contours, o.output);
    // GDAL warnings are printed before the outcome is checked, so they appear even when the file
    // was written; fail's return value is dropped here.
    for (const QString &warning : contours.warnings())
        fail("contour", QStringLiteral("GDAL: ") + warning);
    // A failed write leaves its message in contours, printed after any warnings.
    if (!written)
        return fail("contour", contours.error());
    return 0;
}
