#include "pluginloader.h"
#include "programoptions.h"
#include "windowmodule.h"

#include <QFileInfo>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Help, version and usage errors need no display, so they come before the application and
    // its window's plugin.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const ProgramOptions options = ProgramOptions::parse(args);
    switch (options.action()) {
    case ProgramOptions::Action::Help:
        std::fputs(ProgramOptions::helpText().toLocal8Bit().constData(), stdout);
        return 0;
    case ProgramOptions::Action::Version:
        std::fputs(ProgramOptions::versionText().toLocal8Bit().constData(), stdout);
        return 0;
    case ProgramOptions::Action::UsageError:
        std::fputs(options.usageErrorText().toLocal8Bit().constData(), stderr);
        return 2;
    case ProgramOptions::Action::Run:
        break;
    }

    // Named from the folder the program was started in, before --workdir moves away from it.
    const QString givenFile =
        options.file().isEmpty() ? QString() : QFileInfo(options.file()).absoluteFilePath();

    const PluginLoader plugin = PluginLoader::load(QStringLiteral(QUORVANE_WINDOW_MODULE_FILE));
    auto *window = qobject_cast<WindowModule *>(plugin.instance());
    if (!window) {
        std::fprintf(stderr, "quorvane: %s\n",
                     plugin.error(QStringLiteral("The program's window needs")).toLocal8Bit().constData());
        return 2;
    }
    return window->run(argc, argv, options.workDir(), givenFile);
}
