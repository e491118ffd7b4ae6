/*
 * Presents frmMain and the shared session state to the workbench. The survey, its path and its
 * slot come from the session state. The map controls are read from and written to the main
 * window's widgets, and opening a survey goes through the file selection window.
 */
#include "mainworkbenchhost.h"

#include "frmfileselect.h"
#include "frmmain.h"
#include "global.h"
#include "sessionstate.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

const SurveyGrid &MainWorkbenchHost::shownSurvey() const
{
    return Global::state().surveyGrid;
}

QString MainWorkbenchHost::shownSurveyPath() const
{
    const SessionState &s = Global::state();
    const QString path = s.slotFilePath[s.activeSlot];
    // The placeholder for a slot with no file yet becomes an empty string, so callers see no path.
    return path == kNoFileSelectedYet ? QString() : path;
}

int MainWorkbenchHost::shownSurveySlot() const
{
    return Global::state().activeSlot;
}

MapControls MainWorkbenchHost::mapControls() const
{
    MapControls c;
    c.chain() = m_window.valueChain();
    // The scale is taken from the session's main scale option, not from a widget.
    c.scale = Global::state().mainScaleOption;
    return c;
}

void MainWorkbenchHost::applyMapControls(const MapControls &c)
{
    m_window.txtCorrection->setText(c.correctionText);
    m_window.MultiplyGrid->setText(ValueChain::multiplyCaption(c.multiply));
    m_window.AddGrid->setText(ValueChain::addCaption(c.subtract));
    {
        // One redraw for all the values, not one per slider.
        const QSignalBlocker factor(m_window.Slider1);
        const QSignalBlocker offset(m_window.Slider4);
        m_window.Slider1->setValue(c.factor);
        m_window.Slider4->setValue(c.offset);
    }
    // With the sliders' signals blocked, the change handler is run once by hand, after both values
    // are set.
    m_window.Slider1_Change();
}

void MainWorkbenchHost::openSurvey(const QString &path)
{
    // fileWindow() is called first because the host creates the file selection window on its first
    // call; fileSelect may return null, and then nothing opens.
    m_window.fileWindow();
    if (frmFileSelect *files = m_window.fileSelect())
        files->openSurveyFile(path);
}

QWidget *MainWorkbenchHost::hostWindow()
{
    return &m_window;
}
