/*
 * Runs quorvane-cli export. It parses the shared exchange options with --format allowed, settles
 * the output format, checks that OUT may be written, loads the survey, places it and writes it
 * through SurveyExporter. Each stage stops with status 2 and a message on stderr, in that order,
 * so a bad format or a refused OUT is reported before the survey is read.
 */
#include "commands.h"
#include "exchangeoptions.h"

#include "surveyexporter.h"
#include "surveysource.h"
#include "writeguard.h"

#include <QTextStream>

namespace {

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
    // A usage problem prints the help text after the message; --help is reported through o.help
    // only when parsing returns no problem.
    if (const std::optional<QString> problem = o.parse(args, true)) {
        err << "quorvane-cli export: " << *problem << "\n\n" << kExportHelp;
        return 2;
    }
    if (o.help) {
        out << kExportHelp;
        return 0;
    }

    // An explicit --format takes precedence; otherwise the output's extension decides. formatNamed
    // also receives the output name.
    const std::optional<ExportFormat> format = o.format.isEmpty()
                                                   ? SurveyExporter::formatForPath(o.output)
                                                   : SurveyExporter::formatNamed(o.format, o.output);
    if (!format) {
        return fail(
            err,
            o.format.isEmpty()
                ? QStringLiteral("cannot tell the format from the name %1; give --format NAME").arg(o.output)
                : QStringLiteral("unknown format %1 for %2 (GTiff, AAIGrid, GSAG, GS7BG, XYZ, csv, png, "
                                 "kmz, picture with .png or .tif)")
                      .arg(o.format, o.output));
    }

    // Refused before anything is read or computed.
    const QString refusal = WriteGuard::refusal(o.output, WriteGuard::Writes::Export, {o.file});
    if (!refusal.isEmpty())
        return fail(err, refusal);

    SurveySource survey;
    if (!survey.load(o.file, o.slot)) {
        err << survey.error() << "\n";
        return 2;
    }
    for (const QString &warning : survey.warnings())
        err << "quorvane-cli export: " << warning << "\n";

    const std::optional<Georeference> geo =
        o.place(survey.georeference(), out, err, QStringLiteral("export"));
    if (!geo)
        return 2;
    SurveyExporter exporter;
    // The picture settings depend on this survey's grid, so they are computed only after loading.
    const ExportSource source = survey.exportSource(*geo, o.pictureFor(survey.grid()));
    const bool written = exporter.write(source, *format, o.output);
    for (const QString &warning : exporter.warnings())
        err << "quorvane-cli export: GDAL: " << warning << "\n";
    for (const QString &note : exporter.notes())
        err << "quorvane-cli export: " << note << "\n";
    if (!written)
        return fail(err, exporter.error());
    return 0;
}
