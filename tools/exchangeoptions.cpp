/*
 * Parses the command-line words that export and report share into an ExchangeOptions, then turns
 * them into picture settings and a georeference. parse fills the fields one option at a time and
 * returns the first error text. pictureFor and georeference read those fields afterwards, and
 * place lays them over a side-file georeference and, when control points were given, fits the
 * placement to them and prints the fit. The help texts of both commands are built here from one
 * shared options block, so their option descriptions match.
 */
#include "exchangeoptions.h"

#include "commands.h"
#include "georeferencecheck.h"
#include "reportheaderoptions.h"

#include <cmath>

namespace {
// Accepts text only when it parses and is finite, so a value that parses as infinite or NaN is
// refused. into is written even on failure, so callers use it only after a true result.
bool number(const QString &text, double &into)
{
    bool ok = false;
    into = text.toDouble(&ok);
    return ok && std::isfinite(into);
}
} // namespace

std::optional<QString> ExchangeOptions::parse(const QStringList &args, bool allowFormat)
{
    // Tracks the --multiply/--divide pair and the --add/--subtract pair separately, so each pair
    // may be given at most once.
    bool sawMultiply = false, sawAdd = false;
    // Reads the word after args[i] as a whole number in lo..hi, moves i onto it and stores it in
    // into; for example, --slot 5 against 0..3 gives an error and leaves slot as it was. i is
    // advanced even when the number is refused, and the error then ends parsing.
    auto wholeNumber = [&](int &i, const QString &name, int lo, int hi, int &into) -> std::optional<QString> {
        if (i + 1 >= args.size())
            return QStringLiteral("%1 needs a value").arg(name);
        bool ok = false;
        const int value = args[++i].toInt(&ok);
        if (!ok || value < lo || value > hi)
            return QStringLiteral("%1 takes a whole number from %2 to %3").arg(name).arg(lo).arg(hi);
        into = value;
        return std::nullopt;
    };
    // Reads two finite numbers after args[i]; when positive is set, both must be above 0. i moves
    // by 2 only on success, and into is overwritten, so a repeated option replaces the earlier
    // pair.
    auto twoNumbers = [&](int &i, const QString &name, bool positive,
                          std::optional<std::pair<double, double>> &into) -> std::optional<QString> {
        const QString what = positive ? QStringLiteral("%1 takes two sizes above 0 (along H, along V)")
                                      : QStringLiteral("%1 takes two numbers (easting, northing)");
        double a = 0, b = 0;
        // i + 2 >= size means fewer than two words follow the option: with a size of 3 and i at 1,
        // only one word follows.
        if (i + 2 >= args.size() || !number(args[i + 1], a) || !number(args[i + 2], b) ||
            (positive && (a <= 0 || b <= 0)))
            return what.arg(name);
        i += 2;
        into = std::make_pair(a, b);
        return std::nullopt;
    };

    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        std::optional<QString> error;
        // --help stops parsing at once, so later words are not checked and no missing file or
        // output is reported.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            help = true;
            return std::nullopt;
        } else if (a == QLatin1String("-o")) {
            if (i + 1 >= args.size())
                return QStringLiteral("-o needs a file name");
            // A repeated -o replaces the earlier name; the same holds for --format, --slot and the
            // other single-valued options.
            output = args[++i];
        } else if (a == QLatin1String("--slot")) {
            error = wholeNumber(i, a, 0, 3, slot);
        } else if (a == QLatin1String("--format") && allowFormat) {
            if (i + 1 >= args.size())
                return QStringLiteral("--format needs a name");
            format = args[++i];
        } else if (a == QLatin1String("--origin")) {
            error = twoNumbers(i, a, false, origin);
        } else if (a == QLatin1String("--cell")) {
            error = twoNumbers(i, a, true, cell);
        } else if (a == QLatin1String("--bearing")) {
            double b = 0;
            if (i + 1 >= args.size() || !number(args[i + 1], b))
                return QStringLiteral("--bearing takes a number of degrees (clockwise from grid north)");
            bearing = b;
            ++i;
        } else if (a == QLatin1String("--point")) {
            ControlPoint p;
            if (i + 4 >= args.size() || !number(args[i + 1], p.h) || !number(args[i + 2], p.v) ||
                !number(args[i + 3], p.easting) || !number(args[i + 4], p.northing))
                return QStringLiteral("--point takes four numbers: H V EASTING NORTHING");
            points.push_back(p);
            i += 4;
        } else if (a == QLatin1String("--epsg")) {
            // Any whole number above 0: whether it names a coordinate system is GDAL's to say.
            bool ok = false;
            // ++i happens only when a word follows; with no word, ok stays false and the check
            // below refuses it, as it does 0 or -5.
            const int code = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || code <= 0)
                return QStringLiteral("--epsg takes a whole number above 0 (an EPSG code)");
            epsg = code;
        } else if (a == QLatin1String("--scale")) {
            // Unlike --correction, --multiply and --add, --scale does not set valueOptions.
            error = wholeNumber(i, a, 0, 2, picture.scale);
        } else if (a == QLatin1String("--correction")) {
            if (i + 1 >= args.size())
                return QStringLiteral("--correction needs a value");
            picture.correctionText = args[++i];
            // Any of the value options switches pictureFor from percentile clipping to the
            // settings as given.
            valueOptions = true;
        } else if (a == QLatin1String("--multiply") || a == QLatin1String("--divide")) {
            if (sawMultiply)
                return QStringLiteral("give only one of --multiply and --divide");
            sawMultiply = true;
            valueOptions = true;
            // The flag records which option of the pair was given, and factor holds 1 to 20 for
            // either one; for example, --divide 4 leaves multiply false and factor at 4.
            picture.multiply = a == QLatin1String("--multiply");
            error = wholeNumber(i, a, 1, 20, picture.factor);
        } else if (a == QLatin1String("--add") || a == QLatin1String("--subtract")) {
            if (sawAdd)
                return QStringLiteral("give only one of --add and --subtract");
            sawAdd = true;
            valueOptions = true;
            // --subtract 10 sets subtract to true and offset to 10; 0 is allowed here, unlike the
            // factor's lower bound of 1.
            picture.subtract = a == QLatin1String("--subtract");
            error = wholeNumber(i, a, 0, 250, picture.offset);
        } else if (a == QLatin1String("--magnetometer")) {
            picture.magnetometer = true;
        } else if (a == QLatin1String("--pixels")) {
            error = wholeNumber(i, a, 1, 64, picture.pixelsPerCell);
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return QStringLiteral("unknown option %1").arg(a);
        } else if (file.isEmpty()) {
            file = a;
        } else {
            return QStringLiteral("only one survey file, please");
        }
        if (error)
            return error;
    }
    // These checks run only after all words are read, so their order decides which of several
    // problems is reported. Control points exclude --origin and --bearing but may be combined with
    // --cell and --epsg.
    if (!points.empty() && (origin || bearing))
        return QStringLiteral(
            "--point places the survey in place of --origin and --bearing; give one or the other");
    // Zero points leave placement to the origin and bearing; exactly one point is refused, and two
    // or more are fitted by place.
    if (points.size() == 1)
        return QStringLiteral("--point needs a second point (two or more place the survey)");
    if (file.isEmpty())
        return QStringLiteral("no survey file given");
    if (output.isEmpty())
        return QStringLiteral("no output file given (-o OUT)");
    return std::nullopt;
}

PictureSettings ExchangeOptions::pictureFor(const SurveyGrid &grid) const
{
    // Without value options, the settings go through SurveyPicture::clippedToReadings for this
    // grid; with them, the parsed settings are used unchanged.
    return valueOptions ? picture : SurveyPicture::clippedToReadings(grid, picture);
}

// Each override given replaces only its own fields of the side-file georeference, which is taken
// by value and returned. For example, --epsg alone keeps the side file's origin, cell and bearing.
// The cell is set through setCell rather than by direct field writes.
Georeference ExchangeOptions::georeference(Georeference g) const
{
    if (origin) {
        g.originEasting = origin->first;
        g.originNorthing = origin->second;
    }
    if (cell)
        g.setCell(cell->first, cell->second);
    if (bearing)
        g.bearing = *bearing;
    if (epsg)
        g.epsg = *epsg;
    return g;
}

std::optional<Georeference> ExchangeOptions::place(const Georeference &fromSideFile, QTextStream &out,
                                                   QTextStream &err, const QString &command) const
{
    // The overrides are applied first, so the fit starts from any --cell and --epsg given, and
    // GeoreferenceFit is told whether --cell was given.
    const Georeference geo = georeference(fromSideFile);
    if (points.empty())
        return geo;
    const GeoreferenceFit fit(points, geo, cell.has_value());
    if (!fit.isValid()) {
        err << "quorvane-cli " << command << ": " << fit.error() << "\n";
        return std::nullopt;
    }
    // The unit of the fitted georeference labels both the residual report and the warnings.
    const QString unit = GeoreferenceCheck(fit.georeference()).unit();
    for (const QString &line : fit.report(unit))
        out << line << "\n";
    for (const QString &line : fit.warnings(unit))
        err << "quorvane-cli " << command << ": " << line << "\n";
    // Both streams are flushed so the report appears before anything the command writes later.
    out.flush();
    err.flush();
    return fit.georeference();
}

// The options that export and report share, in both help texts.
#define EXCHANGE_OPTIONS                                                                                     \
    "  --slot N          read FILE as into slot N, 0 to 3 (default 0, the slot the program\n"                \
    "                    starts in: it unpacks a download's survey; a survey with\n"                         \
    "                    NAME.recipe.txt beside it is read as plain numbers in every slot)\n"                \
    "  --origin E N      easting and northing of the outer corner of V 0, H 0 (default: a\n"                 \
    "                    local grid from northing 0 to 128 cells, north up)\n"                               \
    "  --cell DH DV      cell size along H and along V, in the coordinate system's unit\n"                   \
    "                    (metres, feet or US survey feet; a system in degrees is refused)\n"                 \
    "  --bearing B       degrees clockwise from grid north of the survey's V-up direction,\n"                \
    "                    about the origin (default 0: H east, V south)\n"                                    \
    "  --point H V E N   a control point: the centre of position H, V lies at easting E,\n"                  \
    "                    northing N; two or more, in place of --origin and --bearing, give\n"                \
    "                    the origin, the bearing and, without --cell, the cell size (each\n"                 \
    "                    point's residual is printed; one over half a cell is a warning)\n"                  \
    "  --epsg CODE       the coordinate system, by its EPSG code\n"                                          \
    "                    (these win over the side file NAME.geo.txt beside FILE)\n"                          \
    "  --scale 0|1|2, --correction TEXT, --multiply F | --divide F, --add N | --subtract N,\n"               \
    "  --magnetometer    the main map's colours, as for render; without --correction,\n"                     \
    "                    --multiply/--divide or --add/--subtract a picture spreads the\n"                    \
    "                    colour table over the readings' 2nd to 98th percentile\n"                           \
    "  --pixels N        pixels along a cell's side in a picture, 1 to 64 (default 4)\n"

const char kExportHelp[] =
    "Usage: quorvane-cli export FILE -o OUT [--format NAME] [OPTION]...\n"
    "Write the readings of the survey FILE (positions 0 to 127 both ways, as the slot reads\n"
    "them) or its picture to OUT, placed by the survey's georeference.\n"
    "\n"
    "The format follows OUT's extension:\n"
    "  .tif  GeoTIFF, Float32, no reading = -9999     .asc  ESRI ASCII grid (square cells)\n"
    "  .grd  Surfer text grid                         .xyz  XYZ text (x y reading per reading)\n"
    "  .csv  easting,northing,h,v,reading per reading, at the cell centres\n"
    "  .png  the survey as the main map colours it, with a world file (.pgw) and a .prj\n"
    "  .kmz  the picture as a KMZ super-overlay in WGS 84 (needs --epsg or an epsg line)\n"
    "or --format NAME: GTiff, AAIGrid, GSAG, GS7BG (Surfer binary grid), XYZ, csv, png, kmz,\n"
    "or picture (the coloured survey as .png, or as an RGBA GeoTIFF .tif).\n"
    "GeoTIFF, CSV and the pictures keep a grid bearing; AAIGrid, the Surfer grids and XYZ\n"
    "are written north-up through GDAL's warper (nearest neighbour, the survey's cell size).\n"
    "\n" EXCHANGE_OPTIONS "\n"
    "OUT and the files written beside it (.pgw, .prj, .aux.xml) never replace FILE or its side\n"
    "files, a survey, a processed survey, a recipe, site or georeference file, a folder, a FIFO,\n"
    "a device or a symbolic link.\n"
    "\n"
    "Exit status: 0 when OUT was written; 2 on a usage error, an unreadable survey or\n"
    "damaged NAME.geo.txt, a reading too large for a Float32, an unknown format or EPSG\n"
    "code, a coordinate system in degrees, a corner beyond the numbers a file holds, a\n"
    "refused OUT, or an OUT that cannot be written (nothing of it is left).\n";

const char kReportHelp[] =
    "Usage: quorvane-cli report FILE -o OUT.pdf [OPTION]...\n"
    "Write a one-page A4 report of the survey FILE: the survey as the main map colours it,\n"
    "its colour bar, statistics and histogram, its georeference and, for a processed survey,\n"
    "its recipe (NAME.recipe.txt beside FILE), headed by the fields kept in NAME.geo.txt:\n"
    "lines 'site TEXT', 'client TEXT', 'surveyor TEXT', 'surveyed YYYY-MM-DD', 'notes TEXT'.\n"
    "\n" EXCHANGE_OPTIONS REPORT_HEADER_OPTIONS
    "  --view relief|traces  a second view beside the map: the readings hill-shaded (sun\n"
    "                    from 315 degrees, 45 degrees high) or drawn as traces along the rows\n"
    "\n"
    "OUT.pdf never replaces FILE or its side files, a survey, a processed survey, a recipe, site\n"
    "or georeference file, a folder, a FIFO, a device or a symbolic link.\n"
    "\n"
    "Exit status: 0 when OUT.pdf was written; 2 on a usage error, an unreadable survey, an\n"
    "unknown EPSG code, a refused OUT.pdf, or an OUT.pdf that cannot be written (the file that\n"
    "was there is kept).\n";
