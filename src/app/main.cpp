#include "frmmain.h"
#include "global.h"
#include "sessionstate.h"
#include "widgetdialogs.h"

#include <QApplication>
#include <QDir>
#include <QRadioButton>

namespace {
// The session's start values and the main window's load, as far as the map needs them.
void loadMainWindow(frmMain &window)
{
    SessionState &s = Global::state();
    s.mainScaleOption = 0;
    s.zoomScaleOption = 0;
    s.zoomFactor = 1;
    s.loadingFromDownload = 0;
    s.colourTable.fill();
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 1; m <= 12; ++m)
        s.monthNames[m] = QLatin1String(months[m - 1]);
    for (int slot = 0; slot <= 1; ++slot) {
        s.slotFilePath[slot] = kNoFileSelectedYet;
        s.slotFileName[slot] = kNoFileSelectedYet;
        s.slotFileLength[slot] = 0;
    }
    s.currentDrive = QDir::rootPath();
    s.historyEntry = QDir::rootPath();
    s.activeSlot = 0;
    s.savedSlot = 2;

    window.buildLegends();
    window.setAxisToolTips();
    // The stored scale choice's default; selecting it draws the map.
    window.Option1[2]->setChecked(true);
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    WidgetDialogs dialogs;
    Global::setDialogs(&dialogs);

    frmMain window;
    loadMainWindow(window);
    window.show();
    return app.exec();
}
