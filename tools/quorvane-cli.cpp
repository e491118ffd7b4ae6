#include "clidownload.h"
#include "commandmodule.h"
#include "commands.h"
#include "pluginloader.h"
#include "terminaltext.h"

#include <QCoreApplication>
#include <QTextStream>

#include <optional>

namespace {

struct Command
{
    const char *name;
    // Null for a command of the command plugin (commandmodule.h).
    int (*run)(const QStringList &args);
    // "NAME ARGS   what it does", one line of the command list.
    const char *synopsis;
    // The text of 'quorvane-cli NAME --help'; without one, --help shows the synopsis.
    const char *help = nullptr;
    // The same, for a text made at run time.
    QString (*helpText)() = nullptr;
};

int runDecode(const QStringList &args)
{
    QTextStream out(stdout), err(stderr);
    return CliDownload::decode(args, out, err);
}

int runEncode(const QStringList &args)
{
    QTextStream out(stdout), err(stderr);
    return CliDownload::encode(args, out, err);
}

// Add further subcommands here (and their run function to commands.h, or to the command
// plugin's table when they need more than Qt Core). --help and --version are answered here for
// every command before it runs.
const Command kCommands[] = {
    {"read", runRead, "read FILE [--slot N]   print the readings of a survey file as the program reads them",
     kReadHelp},
    {"render", nullptr, "render FILE -o OUT.png [options]   draw the 20 by 20 map window into a PNG"},
    {"decode", runDecode,
     "decode STREAM [--format 1|2] [--stamp TEXT] [--dir DIR]   write a download's three files",
     CliDownload::kDecodeHelp},
    {"encode", runEncode,
     "encode SURVEY [--format 1|2] [--preamble N] [--trailer N] -o STREAM   build an instrument stream",
     CliDownload::kEncodeHelp},
    {"send", nullptr, "send STREAM --device PATH [--baud N]   play a stream into a serial device",
     CliDownload::kSendHelp},
    {"export", nullptr, "export FILE -o OUT [--format NAME] [options]   readings or picture for a GIS"},
    {"report", nullptr, "report FILE -o OUT.pdf [options]   write a one-page survey report"},
    {"stats", runStats,
     "stats FILE [--slot N] [--bins K]   print the statistics and histogram of a survey's readings",
     kStatsHelp},
    {"process", runProcess,
     "process FILE -o OUT [--slot N] [--step \"TEXT\"]... [--recipe RECIPE]   clean a survey into a new file",
     nullptr, processHelp},
    {"mosaic", nullptr, "mosaic SITE -o OUT [--format NAME] [--balance] [options]   a whole site in one grid or picture"},
    {"profile", nullptr,
     "profile FILE (--row V | --column H) [--slot N]   print one row or column's readings"},
    {"plot", nullptr, "plot FILE -o OUT.png|svg|pdf --view VIEW [options]   draw relief, traces or contours"},
    {"contour", nullptr,
     "contour FILE -o OUT.geojson|gpkg|shp --interval I [options]   contour lines for a GIS"},
};

const char kCommonOptions[] = "\n"
                              "Options of every command:\n"
                              "  -h, --help     display this help and exit\n"
                              "      --version  output version information and exit\n";

// A synopsis's arguments and, after the first run of three blanks, what the command does.
QStringList splitSynopsis(const Command &c)
{
    const QString synopsis = QString::fromUtf8(c.synopsis);
    const int gap = synopsis.indexOf(QLatin1String("   "));
    if (gap < 0)
        return {synopsis.trimmed()};
    return {synopsis.left(gap).trimmed(), synopsis.mid(gap).trimmed()};
}

QString usage()
{
    QString text = QStringLiteral("Usage: quorvane-cli COMMAND [ARGUMENT]...\n"
                                  "Work with survey files and instrument streams as the Quorvane program "
                                  "does.\n\nCommands:\n");
    for (const Command &c : kCommands) {
        const QStringList parts = splitSynopsis(c);
        text += QStringLiteral("  ") + parts.first() + QLatin1Char('\n');
        if (parts.size() > 1)
            text += QStringLiteral("      ") + parts.last() + QLatin1Char('\n');
    }
    text += QStringLiteral("\nRun 'quorvane-cli COMMAND --help' for the arguments of a command.\n") +
            QLatin1String(kCommonOptions);
    return text;
}

// The command plugin, loaded once; null with the message on stderr when it is missing.
CommandModule *commandModule(const Command &c)
{
    static const PluginLoader plugin = PluginLoader::load(QStringLiteral(QUORVANE_CLI_MODULE_FILE));
    auto *module = qobject_cast<CommandModule *>(plugin.instance());
    if (!module)
        QTextStream(stderr) << "quorvane-cli: "
                            << plugin.error(QStringLiteral("The command %1 needs").arg(QLatin1String(c.name)))
                            << "\n";
    return module;
}

// The help of c; nullopt when it is the command plugin's and that is missing.
std::optional<QString> commandHelp(const Command &c)
{
    QString text;
    if (c.helpText) {
        text = c.helpText();
    } else if (c.help) {
        text = QString::fromUtf8(c.help);
    } else if (!c.run) {
        CommandModule *module = commandModule(c);
        if (!module)
            return std::nullopt;
        text = module->help(QLatin1String(c.name));
    }
    if (text.isEmpty())
        text = QStringLiteral("Usage: quorvane-cli ") + splitSynopsis(c).join(QLatin1Char('\n')) + QLatin1Char('\n');
    return text + QLatin1String(kCommonOptions);
}

// Prints c's help; the exit status.
int printHelp(const Command &c)
{
    const std::optional<QString> text = commandHelp(c);
    if (!text)
        return 2;
    QTextStream(stdout) << *text;
    return 0;
}

QString versionText()
{
    return QStringLiteral("quorvane-cli (Quorvane) " QUORVANE_VERSION "\n");
}

bool isHelp(const QString &arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

int usageError(const QString &problem)
{
    QTextStream(stderr) << "quorvane-cli: " << problem << "\n\n" << usage();
    return 2;
}

// A mistyped command or option gets a pointer to the help, not the whole list.
int shortUsageError(const QString &problem)
{
    QTextStream(stderr) << "quorvane-cli: " << problem
                        << "\nTry 'quorvane-cli --help' for the list of commands.\n";
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // Help, version and usage errors are answered before any application object exists, so
    // that they work without a display and whatever the command needs.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));

    if (args.isEmpty())
        return usageError(QStringLiteral("no command given"));
    const QString name = args.takeFirst();
    if (isHelp(name) || name == QLatin1String("help")) {
        // "help COMMAND" is a spelling of "COMMAND --help".
        if (!args.isEmpty() && name == QLatin1String("help"))
            for (const Command &c : kCommands)
                if (args.first() == QLatin1String(c.name))
                    return printHelp(c);
        QTextStream(stdout) << usage();
        return 0;
    }
    if (name == QLatin1String("--version")) {
        QTextStream(stdout) << versionText();
        return 0;
    }
    if (name.startsWith(QLatin1Char('-')))
        return shortUsageError(QStringLiteral("unknown option '%1'").arg(terminalText(name)));

    const Command *command = nullptr;
    for (const Command &c : kCommands)
        if (name == QLatin1String(c.name))
            command = &c;
    if (!command)
        return shortUsageError(QStringLiteral("unknown command '%1'").arg(terminalText(name)));

    for (const QString &a : std::as_const(args)) {
        if (isHelp(a))
            return printHelp(*command);
        if (a == QLatin1String("--version")) {
            QTextStream(stdout) << versionText();
            return 0;
        }
    }

    if (command->run) {
        QCoreApplication app(argc, argv);
        return command->run(args);
    }
    CommandModule *module = commandModule(*command);
    if (!module)
        return 2;
    // render, report, mosaic (whose report needs one) and plot make their own (headless) GUI
    // application, so they run before the core one exists.
    if (name == QLatin1String("render") || name == QLatin1String("report") || name == QLatin1String("mosaic") ||
        name == QLatin1String("plot"))
        return module->run(name, args);
    QCoreApplication app(argc, argv);
    return module->run(name, args);
}
