#include "frmmain.h"
#include "global.h"
#include "serialport.h"
#include "startup.h"
#include "widgetdialogs.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    WidgetDialogs dialogs;
    Global::setDialogs(&dialogs);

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
    return app.exec();
}
