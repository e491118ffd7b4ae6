/*
 * Implements the window plugin's entry point. run builds the QApplication, names it, installs the
 * widget dialogs into Global and enters the requested working folder. It then lets Startup create
 * the main window and serial port and runs the event loop. The given file is opened only once that
 * loop is running, queued with a zero-delay timer.
 */
#include "frmmain.h"
#include "global.h"
#include "programoptions.h"
#include "serialport.h"
#include "sessionstate.h"
#include "startup.h"
#include "widgetdialogs.h"
#include "windowmodule.h"

#include <QApplication>
#include <QDir>
#include <QObject>
#include <QTimer>

#include <cstdio>

class WindowPlugin : public QObject, public WindowModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QUORVANE_WINDOW_MODULE_IID)
    Q_INTERFACES(WindowModule)

public:
    int run(int &argc, char **argv, const QString &workDir, const QString &givenFile) override
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Quorvane"));
        QApplication::setOrganizationName(QStringLiteral("Quorvane"));
        // Lets the desktop match the window to the installed entry and its icon.
        QGuiApplication::setDesktopFileName(QStringLiteral(QUORVANE_APP_ID));
        // The dialogs are installed before any failure path, because the working-folder error
        // below is reported through Global::dialogs(); the object lives on run's stack.
        WidgetDialogs dialogs;
        Global::setDialogs(&dialogs);

        if (!workDir.isEmpty()) {
            QString problem;
            if (!ProgramOptions::enterWorkDir(ProgramOptions::expandHome(workDir, QDir::homePath()),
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
        // Refused exits with status 0 and Ended with 1; only Running reaches the event loop.
        switch (startup.run()) {
        case Startup::Outcome::Refused:
            return 0;
        case Startup::Outcome::Ended:
            return 1;
        case Startup::Outcome::Running:
            break;
        }
        // The zero-delay timer fires only after app.exec() has started, with the main widget as
        // its context; capturing startup by reference holds because app.exec() returns before
        // startup is destroyed.
        if (!givenFile.isEmpty())
            QTimer::singleShot(0, startup.mainWindow()->mainWidget(),
                               [&startup, givenFile] { startup.mainWindow()->openGivenFile(givenFile); });
        return app.exec();
    }
};

#include "windowplugin.moc"
