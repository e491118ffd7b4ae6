/*
 * Exposes a fixed table of quorvane-cli subcommands as a Qt plugin that implements CommandModule.
 * run looks the name up in kEntries and calls that entry's function with the remaining arguments,
 * and help returns the entry's help text. An unknown name makes run write a message to stderr and
 * return status 2, and makes help return an empty string.
 */
#include "clidownload.h"
#include "commandmodule.h"
#include "commands.h"
#include "rendercommand.h"

#include <QObject>
#include <QTextStream>

namespace {

// Adapts CliDownload::send, which writes to the streams it is given, to the entry signature by
// wrapping stdout and stderr.
int runSend(const QStringList &args)
{
    QTextStream out(stdout), err(stderr);
    return CliDownload::send(args, out, err);
}

struct Entry
{
    const char *name;
    int (*run)(const QStringList &args);
    const char *help;
};

const Entry kEntries[] = {
    {"render", runRender, kRenderHelp},     {"send", runSend, CliDownload::kSendHelp},
    {"export", runExport, kExportHelp},     {"report", runReport, kReportHelp},
    {"mosaic", runMosaic, kMosaicHelp},     {"profile", runProfile, kProfileHelp},
    {"plot", runPlot, kPlotHelp},           {"contour", runContour, kContourHelp},
};

// Linear search by exact, case-sensitive comparison; returns null for an unknown name, and both
// run and help test for that before use.
const Entry *entry(const QString &name)
{
    for (const Entry &e : kEntries)
        if (name == QLatin1String(e.name))
            return &e;
    return nullptr;
}

} // namespace

class CommandPlugin : public QObject, public CommandModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QUORVANE_CLI_MODULE_IID)
    Q_INTERFACES(CommandModule)

public:
    int run(const QString &name, const QStringList &args) override
    {
        if (const Entry *e = entry(name))
            return e->run(args);
        QTextStream(stderr) << "quorvane-cli: the command plugin has no command " << name << "\n";
        return 2;
    }

    QString help(const QString &name) override
    {
        const Entry *e = entry(name);
        return e ? QString::fromUtf8(e->help) : QString();
    }
};

#include "commandplugin.moc"
