/*
 * Creates the zoom window on first use, parented to the main window, and when the window emits
 * unloaded brings the main window back to the front and redraws the main map. The QPointer clears
 * itself once the window is destroyed, so the next call to window() builds a fresh one.
 */
#include "zoomwindowholder.h"

#include "frmfullgrid.h"
#include "global.h"
#include "sessionstate.h"
#include "userdialogs.h"

#include <QWidget>

ZoomWindowHolder::ZoomWindowHolder(QWidget *mainWindow, std::function<void()> redrawMainMap)
    : m_mainWindow(mainWindow), m_redrawMainMap(std::move(redrawMainMap))
{
}

frmFullGrid &ZoomWindowHolder::window()
{
    if (!m_window) {
        m_window = new frmFullGrid(m_mainWindow);
        // The lambda captures this; its connection lives as long as the main window, or, without
        // one, as long as the zoom window itself.
        QObject *context = m_mainWindow ? static_cast<QObject *>(m_mainWindow) : m_window.data();
        QObject::connect(m_window.data(), &frmFullGrid::unloaded, context, [this] {
            if (m_mainWindow) {
                m_mainWindow->show();
                m_mainWindow->raise();
                m_mainWindow->activateWindow();
            }
            if (m_redrawMainMap)
                m_redrawMainMap();
        });
    }
    return *m_window;
}

void ZoomWindowHolder::FullGrid_Click()
{
    const SessionState &state = Global::state();
    // The active slot's path equal to the import prompt text means no survey is loaded there.
    if (state.slotFilePath[size_t(state.activeSlot)] == kPleaseImportSurveyData) {
        Global::dialogs().beep();
        Global::dialogs().message(m_mainWindow, kProgramTitle, kPleaseImportSurveyData,
                                  UserDialogs::Icon::Warning, UserDialogs::Ok);
        return;
    }
    frmFullGrid &zoom = window();
    zoom.show();
    zoom.raise();
    zoom.activateWindow();
    // The redraw follows the show so the window reflects the current survey at once.
    zoom.PlotIt_Click();
}

frmFullGrid *ZoomWindowHolder::existing() const
{
    return m_window.data();
}
