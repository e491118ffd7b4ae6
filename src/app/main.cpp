#include "frmmain.h"
#include "global.h"
#include "programoptions.h"
#include "serialport.h"
#include "sessionstate.h"
#include "startup.h"
#include "widgetdialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Help, version and usage errors need no display, so they come before the application.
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

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    // Lets the desktop match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUORVANE_APP_ID));
    WidgetDialogs dialogs;
    Global::setDialogs(&dialogs);

    if (!options.workDir().isEmpty()) {
        QString problem;
        if (!ProgramOptions::enterWorkDir(ProgramOptions::expandHome(options.workDir(), QDir::homePath()),
                                          &problem)) {
            std::fprintf(stderr, "quorvane: %s\n", problem.toLocal8Bit().constData());
            Global::dialogs().message(nullptr, kProgramTitle, problem, UserDialogs::Icon::Critical,
                                      UserDialogs::Ok);
            return 1;
        }
    }

    StartupHooks hooks;
    hooks.createMainWindow = [] { return std::make_unique<frmMain>(); };
    hooks.createSerialPort = [] { return new SerialPort; };
    hooks.releaseSerialPort = [](SerialPort *port) { delete port; };
    Startup startup(std::move(hooks));
    switch (startup.run()) {
    case Startup::Outcome::Refused:
        return 0;
    case Startup::Outcome::Ended:
        return 1;
    case Startup::Outcome::Running:
        break;
    }
    if (!givenFile.isEmpty())
        QTimer::singleShot(0, startup.mainWindow()->mainWidget(),
                           [&startup, givenFile] { startup.mainWindow()->openGivenFile(givenFile); });
    return app.exec();
}
