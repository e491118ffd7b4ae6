#pragma once

#include "errorcodes.h"

#include <QString>

class QAbstractSlider;
class QListWidget;
class QWidget;

// The zoom window's controls that a download resets and fills. The host creates the zoom
// window (hidden) when it does not exist yet, so every pointer is valid until the next
// return to the event loop; ask again each time.
struct ZoomDownloadControls
{
    QAbstractSlider *Slider1 = nullptr;
    QAbstractSlider *Slider2 = nullptr;
    QAbstractSlider *Slider3 = nullptr;
    QAbstractSlider *Slider4 = nullptr;
    QAbstractSlider *Zoomer = nullptr;
    QWidget *Sync = nullptr;
    QListWidget *List1 = nullptr;
};

// What the poll tick and a download need of the main window; frmMain implements it.
class DownloadHost
{
public:
    virtual ~DownloadHost() = default;

    // The main window: owner of the message box and the error window.
    virtual QWidget *mainWindow() = 0;

    // tmrScanForData and the port state.
    virtual void startScanTimer() = 0;
    virtual void stopScanTimer() = 0;
    virtual bool portEnabled() const = 0;
    // Text of the status bar panel "Status", and the tick count since it was last reset.
    virtual QString statusText() const = 0;
    virtual void setStatusText(const QString &text) = 0;
    virtual int readyTicks() const = 0;
    virtual void setReadyTicks(int ticks) = 0;

    // Controls and routines of the main window.
    virtual void repaintShape1() = 0;
    virtual void focusCorrection() = 0; // keyboard focus to txtCorrection
    virtual void InputSamples() = 0;
    virtual AppError SaveDefaults() = 0;
    virtual void RefreshIt_Click() = 0;
    virtual void PlotIt_Click() = 0;
    virtual void setLabel6(const QString &caption) = 0;

    // Shows the error window modally for Global::state().currentError.
    virtual void showErrorWindow() = 0;

    virtual ZoomDownloadControls zoomControls() = 0;
};
