#pragma once

#include <QString>

class FileWindow;
class QWidget;

// The states of the main window's controls kept in section "Main" of the settings store.
struct MainControlStates
{
    short chkGrid = 0; // 0 clear, 1 ticked
    short chkData = 0;
    short option1 = 2; // index of the selected Option1 button
    QString txtMinVt = QStringLiteral("0");
    QString txtMaxVt = QStringLiteral("88");
    QString txtMinHz = QStringLiteral("0");
    QString txtMaxHz = QStringLiteral("88");
    short autoRange = 0; // chkAutoRange

    bool operator==(const MainControlStates &o) const
    {
        return chkGrid == o.chkGrid && chkData == o.chkData && option1 == o.option1 &&
               txtMinVt == o.txtMinVt && txtMaxVt == o.txtMaxVt && txtMinHz == o.txtMinHz &&
               txtMaxHz == o.txtMaxHz && autoRange == o.autoRange;
    }
};

enum class RangeBox
{
    MinVt,
    MaxVt,
    MinHz,
    MaxHz
};

// What start-up, the load sequence and the shutdown need of the main window. frmMain
// implements it; tests use a fake that records the calls.
class MainWindowHost
{
public:
    virtual ~MainWindowHost() = default;

    // The window itself (start-up shows it; closing it runs the shutdown).
    virtual QWidget *mainWidget() = 0;
    // The file selection window, created hidden on the first call; null if it cannot be.
    virtual FileWindow *fileWindow() = 0;

    // The Click action of mnuPortReady while the port is disabled: opens port portNumber
    // and shows the port state. Reports nothing.
    virtual void portToggle() = 0;
    // CloseSerialPort: harmless when the port is closed.
    virtual void closeSerialPort() = 0;

    // Builds the grey, colour and shade legend strips.
    virtual void buildLegends() = 0;
    // Tool tip of the axis label Label8(index), index 0..39.
    virtual void setAxisToolTip(int index, const QString &toolTip) = 0;
    // Repaints the reference shape Shape1 at once.
    virtual void refreshShape1() = 0;
    virtual void hideMainWindow() = 0;

    // Each setter changes the control as a user's change would, so the control's own
    // change action runs when its state changes (a redraw, a recount of the 3-D range).
    virtual void setChkGrid(short value) = 0;
    virtual void setChkData(short value) = 0;
    // Selects the scale button and runs its Click handler even when it was selected already,
    // so that the load always ends with a drawn map.
    virtual void selectOption1(int index) = 0;
    virtual void setRangeBoxText(RangeBox box, const QString &text) = 0;
    virtual void setChkAutoRange(short value) = 0;

    // The current states; option1 is the index of the first selected button, -1 if none.
    virtual MainControlStates controlStates() const = 0;

    // Opens the file named on the command line once the window is up: a survey in the
    // active slot, a site file in the site mosaic window, a recipe in the Process window.
    // path is absolute.
    virtual void openGivenFile(const QString &path) { static_cast<void>(path); }
};
