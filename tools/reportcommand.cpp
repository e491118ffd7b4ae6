/*
 * Runs the report command. The command line is split three ways: a --view choice, the report
 * header options, and the exchange options. The output path is then checked, the survey is loaded
 * and placed by its georeference, and everything goes to SurveyReport in one ReportInput. Parsing
 * comes first, then the refusal check, then loading, so a bad option or a refused output stops the
 * command before the survey is read. Every failure returns 2, and help returns 0.
 */
#include "commands.h"
#include "exchangeoptions.h"
#include "reportheaderoptions.h"

#include "surveyreport.h"
#include "surveysource.h"
#include "writeguard.h"

#include <QDate>
#include <QGuiApplication>
#include <QTextStream>

#include <memory>

namespace {

// Adds the command prefix to the message and always yields status 2, so every failure routed
// through it exits the same way.
int fail(QTextStream &err, const QString &message)
{
    err << "quorvane-cli report: " << message << "\n";
    return 2;
}
} // namespace

std::unique_ptr<QCoreApplication> coreApplication()
{
    // When an application object already exists, nothing is made and the returned pointer is
    // empty, so the caller destroys only an object made here.
    if (QCoreApplication::instance())
        return nullptr;
    // argc and argv are static because QCoreApplication keeps references to them for as long as it
    // lives; locals would dangle once this function returns.
    static int argc = 1;
    static char name[] = "quorvane-cli";
    static char *argv[] = {name, nullptr};
    return std::make_unique<QCoreApplication>(argc, argv);
}

int runReport(const QStringList &args)
{
    QTextStream out(stdout), err(stderr);
    ExchangeOptions o;
    ReportHeaderOptions headerOptions;
    QStringList rest;
    std::optional<ViewMode> view;
    std::optional<QString> problem;
    // Only --view and its value are taken out here; every other word goes on to rest, in its
    // original order, for the header and exchange parsers.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] != QLatin1String("--view")) {
            rest << args[i];
            continue;
        }
        // A --view as the last word gets an empty name, which falls to the error branch; if
        // several --view values are bad, only the first problem is kept.
        const QString name = i + 1 < args.size() ? args[++i] : QString();
        if (name == QLatin1String("relief") || name == QLatin1String("traces"))
            view = SurveyView::modeNamed(name);
        else if (!problem)
            problem = QStringLiteral("--view takes relief or traces");
    }
    // Each later parser runs only while no problem is known, so the message printed is the first
    // one found, in the order view, header, exchange options.
    if (!problem)
        problem = headerOptions.take(rest);
    if (!problem)
        problem = o.parse(rest, false);
    if (problem) {
        err << "quorvane-cli report: " << *problem << "\n\n" << kReportHelp;
        return 2;
    }
    // Help is honoured only after all parsing succeeded, so a bad option next to --help still
    // gives a usage error.
    if (o.help) {
        out << kReportHelp;
        return 0;
    }
    const std::unique_ptr<QGuiApplication> app = reportApplication();
    // The fonts need a GUI application, so the command stops here if the application object that
    // exists after reportApplication is only a QCoreApplication.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return fail(err, QStringLiteral("needs a GUI application object for its fonts"));

    // Refused before anything is read or computed.
    const QString refusal = WriteGuard::refusal(o.output, WriteGuard::Writes::Report, {o.file});
    if (!refusal.isEmpty())
        return fail(err, refusal);

    SurveySource survey;
    // The loader's own message is printed as it is, without the command prefix.
    if (!survey.load(o.file, o.slot)) {
        err << survey.error() << "\n";
        return 2;
    }
    // Warnings do not stop the report; each is printed with the prefix and the work goes on.
    for (const QString &warning : survey.warnings())
        err << "quorvane-cli report: " << warning << "\n";

    ReportInput input;
    input.grid = &survey.grid();
    input.fileName = survey.fileName();
    input.slot = o.slot;
    // The command-line placement options are laid over the survey's own georeference; an empty
    // result ends the command with 2 without printing more here.
    const std::optional<Georeference> geo =
        o.place(survey.georeference(), out, err, QStringLiteral("report"));
    if (!geo)
        return 2;
    input.geo = *geo;
    input.recipe = survey.recipe();
    input.picture = o.pictureFor(survey.grid());
    // The report carries the day the command is run, taken from the system clock.
    input.date = QDate::currentDate();
    // Header fields given on the command line replace the survey's own; fields not given keep the
    // survey's values.
    input.header = headerOptions.applyTo(survey.reportHeader());
    input.view = view;
    SurveyReport report(input);
    if (!report.write(o.output))
        return fail(err, report.error());
    return 0;
}
