#include "clock.h"
#include "frmmain.h"
#include "global.h"
#include "widgetdialogs.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    WidgetDialogs dialogs;
    Global::setDialogs(&dialogs);

    frmMain window;
    window.show();
    return app.exec();
}
