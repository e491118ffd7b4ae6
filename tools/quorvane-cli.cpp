#include "clidownload.h"
#include "commands.h"
#include "rendercommand.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstring>

namespace {

struct Command
{
    const char *name;
    int (*run)(const QStringList &args);
    const char *synopsis;
};

// Add further subcommands here (and their run function to commands.h).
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

int runSend(const QStringList &args)
{
    QTextStream out(stdout), err(stderr);
    return CliDownload::send(args, out, err);
}

const Command kCommands[] = {
    {"read", runRead, "read FILE [--slot N]   print the readings of a survey file as the program reads them"},
    {"render", runRender, "render FILE -o OUT.png [options]   draw the 20 by 20 map window into a PNG"},
    {"decode", runDecode, "decode STREAM [--format 1|2] [--stamp TEXT] [--dir DIR]   write a download's three files"},
    {"encode", runEncode, "encode SURVEY [--format 1|2] [--preamble N] [--trailer N] -o STREAM   build an instrument stream"},
    {"send", runSend, "send STREAM --device PATH [--baud N]   play a stream into a serial device"},
    {"stats", runStats, "stats FILE [--slot N] [--bins K]   print the statistics and histogram of a survey's readings"},
    {"process", runProcess, "process FILE -o OUT [--slot N] [--step \"TEXT\"]... [--recipe RECIPE]   clean a survey into a new file"},
};

QString usage()
{
    QString text = QStringLiteral("usage: quorvane-cli COMMAND [ARGS]\n\ncommands:\n");
    for (const Command &c : kCommands)
        text += QStringLiteral("  ") + QLatin1String(c.synopsis) + QLatin1Char('\n');
    text += QStringLiteral("\n'quorvane-cli COMMAND --help' describes a command.\n");
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    // render makes its own (headless) GUI application, so it runs before the core one exists.
    if (argc > 1 && std::strcmp(argv[1], "render") == 0) {
        QStringList args;
        for (int i = 2; i < argc; ++i)
            args.append(QString::fromLocal8Bit(argv[i]));
        return runRender(args);
    }
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();

    if (args.isEmpty()) {
        QTextStream(stderr) << usage();
        return 2;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        QTextStream(stdout) << usage();
        return 0;
    }
    for (const Command &c : kCommands)
        if (name == QLatin1String(c.name))
            return c.run(args);
    QTextStream(stderr) << "quorvane-cli: unknown command '" << name << "'\n\n" << usage();
    return 2;
}
