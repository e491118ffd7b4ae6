#include "commands.h"
#include "exchangeoptions.h"

#include "surveyexporter.h"
#include "surveysource.h"

#include <QTextStream>

namespace {
const char kExportHelp[] =
    "usage: quorvane-cli export FILE -o OUT [--format NAME] [options]\n"
    "\n"
    "Writes the readings of the survey FILE (positions 0 to 127 both ways, as the slot reads\n"
    "them) to OUT, placed by the survey's georeference. The format follows OUT's extension:\n"
    "  .tif  GeoTIFF, Float32, no reading = -9999     .asc  ESRI ASCII grid\n"
    "  .grd  Surfer text grid                         .xyz  XYZ text (x y reading per cell)\n"
    "  .csv  easting,northing,h,v,reading per reading, at the cell centres\n"
    "  .png  the survey as the main map colours it, with a world file (.pgw)\n"
    "or --format NAME: GTiff, AAIGrid, GSAG, GS7BG (Surfer binary grid), XYZ, csv, png, or\n"
    "picture (the coloured survey as .png or as an RGBA GeoTIFF .tif).\n"
    "\n"
    "options:\n";

int fail(QTextStream &err, const QString &message)
{
    err << "quorvane-cli export: " << message << "\n";
    err.flush();
    return 2;
}
} // namespace

int runExport(const QStringList &args)
{
    QTextStream out(stdout), err(stderr);
    ExchangeOptions o;
    if (const std::optional<QString> problem = o.parse(args, true)) {
        err << "quorvane-cli export: " << *problem << "\n\n" << kExportHelp << exchangeOptionsHelp();
        return 2;
    }
    if (o.help) {
        out << kExportHelp << exchangeOptionsHelp();
        return 0;
    }

    const std::optional<ExportFormat> format = o.format.isEmpty()
                                                   ? SurveyExporter::formatForPath(o.output)
                                                   : SurveyExporter::formatNamed(o.format, o.output);
    if (!format) {
        return fail(
            err,
            o.format.isEmpty()
                ? QStringLiteral("cannot tell the format from the name %1; give --format NAME").arg(o.output)
                : QStringLiteral("unknown format %1 for %2 (GTiff, AAIGrid, GSAG, GS7BG, XYZ, csv, png, "
                                 "picture with .png or .tif)")
                      .arg(o.format, o.output));
    }

    SurveySource survey;
    if (!survey.load(o.file, o.slot)) {
        err << survey.error() << "\n";
        return 2;
    }
    for (const QString &warning : survey.warnings())
        err << "quorvane-cli export: " << warning << "\n";
    if (survey.isOwnFile(o.output))
        return fail(
            err,
            QStringLiteral("%1 is the survey or one of its side files; choose another name").arg(o.output));

    SurveyExporter exporter;
    const bool written = exporter.write(survey.exportSource(o.georeference(survey.georeference()), o.picture),
                                        *format, o.output);
    for (const QString &warning : exporter.warnings())
        err << "quorvane-cli export: GDAL: " << warning << "\n";
    if (!written)
        return fail(err, exporter.error());
    return 0;
}
