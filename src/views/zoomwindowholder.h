#pragma once

#include <QPointer>

#include <functional>

class QWidget;
class frmFullGrid;

// The main window's one zoom window. It is created on first use (by the ZOOM button, or
// hidden when a download resets its controls) and is gone once the user closes it; the next
// use makes a fresh one with the controls' start values.
class ZoomWindowHolder final
{
public:
    // mainWindow parents the zoom window and is shown again when it closes;
    // redrawMainMap (the main map's PlotIt_Click) runs after that.
    ZoomWindowHolder(QWidget *mainWindow, std::function<void()> redrawMainMap);

    ZoomWindowHolder(const ZoomWindowHolder &) = delete;
    ZoomWindowHolder &operator=(const ZoomWindowHolder &) = delete;

    // The zoom window, created hidden if there is none.
    frmFullGrid &window();
    // The zoom window if one exists, else nullptr.
    frmFullGrid *existing() const;

    // The ZOOM button: refuses with a beep and a warning while the active slot holds no
    // survey; otherwise shows the zoom window (not modal) and redraws it.
    void FullGrid_Click();

private:
    QWidget *m_mainWindow;
    std::function<void()> m_redrawMainMap;
    QPointer<frmFullGrid> m_window;
};
