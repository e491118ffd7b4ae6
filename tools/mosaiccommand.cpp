#include "commands.h"

#include "numberconv.h"
#include "siteassembly.h"
#include "sitebalance.h"
#include "siteexporter.h"
#include "sitefile.h"
#include "surveyexporter.h"
#include "terminaltext.h"
#include "viewoptions.h"
#include "writeguard.h"

#include <QFileInfo>
#include <QTextStream>

#include <cmath>
#include <optional>

const char kMosaicHelp[] =
    "Usage: quorvane-cli mosaic SITE -o OUT [--format NAME] [--balance] [OPTION]...\n"
    "Assemble the surveys of the site file SITE (.qvsite) into one grid and write it to OUT,\n"
    "placed by the site's origin, cell size and EPSG code. A missing survey is reported and\n"
    "its square left without readings.\n"
    "\n"
    "The format follows OUT's extension (.tif GeoTIFF, .asc, .grd, .xyz, .csv, .png picture)\n"
    "or --format NAME: GTiff, AAIGrid, GSAG, GS7BG, XYZ, csv, png, or picture (the coloured\n"
    "site as .png, or as an RGBA GeoTIFF .tif). No reading is written as -9999.\n"
    "\n"
    "Options:\n"
    "  --balance          level the tiles first: each tile's offset is set so that the\n"
    "                     readings agree across shared edges (the first tile kept fixed);\n"
    "                     the offsets are printed, one line per tile\n"
    "                     ('tile ROW COLUMN OFFSET FILE'); SITE itself is not changed\n"
    "  --scale N          colour table of a picture: 0 grey ramp, 1 colour bands, 2 shade\n"
    "                     ramp (default 2)\n"
    "  --clip LOW HIGH    percentiles of the readings at the first and last colour\n"
    "                     (default 2 98)\n"
    "  --reverse          high readings take the first colour (magnetometer surveys)\n"
    "  --pixels N         pixels per position along each side of a picture, 1 to 16\n"
    "  --view VIEW        a picture as colour (default), relief (hill-shaded, grey),\n"
    "                     colour-relief (colours times the shade) or contours (lines over\n"
    "                     the colours)\n" RELIEF_AND_CONTOUR_OPTIONS "\n"
    "Limits: a site may cover at most 16777216 positions (1,024 full surveys) in at most\n"
    "4096 tiles, and a picture may have at most 67108864 pixels; a larger one is refused\n"
    "before any survey is read, with the figure and the limit.\n"
    "\n"
    "Exit status: 0 when OUT was written; 2 on a usage error, a refused site file, an unknown\n"
    "format or EPSG code, or an OUT that cannot be written (nothing of it is left).\n";

namespace {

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
    SitePictureSettings picture;
    ViewOptions view{false};

    std::optional<QString> parse(const QStringList &args)
    {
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
                if (!number(i, a, 0, 100, picture.lowPercentile) ||
                    !number(i, a, 0, 100, picture.highPercentile) ||
                    picture.lowPercentile >= picture.highPercentile)
                    return QStringLiteral("--clip takes two percentiles, LOW below HIGH, from 0 to 100");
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
        if (site.isEmpty())
            return QStringLiteral("no site file given");
        if (output.isEmpty())
            return QStringLiteral("no output given (-o OUT)");
        return std::nullopt;
    }
};

} // namespace

int runMosaic(const QStringList &args)
{
    QTextStream out(stdout), err(stderr);
    MosaicOptions o;
    if (const std::optional<QString> problem = o.parse(args)) {
        err << "quorvane-cli mosaic: " << *problem << "\n\n" << kMosaicHelp;
        return 2;
    }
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

    const bool view = o.view.mode && *o.view.mode != ViewMode::Colour;
    if (view && !RasterWriter::isPicture(*format))
        return fail(err, QStringLiteral("--view draws a picture: give OUT as .png, or --format picture"));

    // The site's own tiles are surveys and so refused by their content, as the site file is.
    const QString refusal = WriteGuard::refusal(o.output, WriteGuard::Writes::Export, {o.site});
    if (!refusal.isEmpty())
        return fail(err, refusal);

    const SiteReadResult read = readSiteFile(o.site);
    if (!read.ok()) {
        for (const QString &problem : read.problems)
            err << "quorvane-cli mosaic: " << terminalText(problem) << "\n";
        return 2;
    }
    Site site = read.site;
    const QString folder = QFileInfo(o.site).absolutePath();
    // Nor one of its surveys, whatever it holds.
    QStringList inputs{o.site};
    for (const SiteTile &tile : site.tiles)
        inputs << tileFilePath(folder, tile.file);
    const QString tileRefusal = WriteGuard::refusal(o.output, WriteGuard::Writes::Export, inputs);
    if (!tileRefusal.isEmpty())
        return fail(err, tileRefusal);

    // A picture beyond the limit is refused before any survey is read.
    if (RasterWriter::isPicture(*format)) {
        const QString refusal =
            SiteExporter::pictureRefusal(site.width(), site.height(), o.picture.pixelsPerCell, o.output);
        if (!refusal.isEmpty())
            return fail(err, refusal);
    }

    SiteAssembly assembly = assembleSite(site, folder);
    for (const QString &problem : assembly.problems)
        err << "quorvane-cli mosaic: " << terminalText(problem) << "\n";

    if (o.balance) {
        const SiteBalance balance = balanceSite(site, assembly);
        for (std::size_t i = 0; i < site.tiles.size(); ++i) {
            SiteTile &tile = site.tiles[i];
            tile.offset = balance.offsets[i];
            out << "tile " << tile.row << ' ' << tile.column << ' ' << numberText(tile.offset) << ' '
                << terminalText(tile.file) << "\n";
        }
        out.flush();
        assembly = assembleSite(site, folder);
    }

    if (view) {
        const Raster &raster = assembly.raster;
        const ClipRange clip =
            SitePicture::clipRange(raster, o.picture.lowPercentile, o.picture.highPercentile);
        ViewLayers layers;
        QString error;
        if (!SurveyView::compute(raster,
                                 SitePicture::render(raster, clip, o.picture.scale, o.picture.reversed),
                                 o.view.settingsFor(raster), layers, error))
            return fail(err, error);
        const int n = std::max(1, o.picture.pixelsPerCell);
        PictureData data;
        data.image = SurveyView::image(layers, n);
        data.geoTransform = raster.geoTransform();
        for (int i : {1, 2, 4, 5})
            data.geoTransform[std::size_t(i)] /= n;
        data.epsg = raster.epsg();
        data.description = SiteExporter::description(site.name);
        RasterWriter writer;
        const bool written = writer.writePicture(data, *format, o.output);
        for (const QString &warning : writer.warnings())
            err << "quorvane-cli mosaic: GDAL: " << terminalText(warning) << "\n";
        return written ? 0 : fail(err, writer.error());
    }

    SiteExporter exporter;
    const bool written = exporter.write(assembly.raster, site.name, o.picture, *format, o.output);
    for (const QString &warning : exporter.warnings())
        err << "quorvane-cli mosaic: GDAL: " << terminalText(warning) << "\n";
    if (!written)
        return fail(err, exporter.error());
    return 0;
}
