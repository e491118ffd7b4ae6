#pragma once

#include "workbenchhost.h"

class frmMain;

// frmMain as the workbench sees it: the survey in the active slot and the map's value controls.
class MainWorkbenchHost final : public WorkbenchHost
{
public:
    explicit MainWorkbenchHost(frmMain &window) : m_window(window) {}

    const SurveyGrid &shownSurvey() const override;
    QString shownSurveyPath() const override;
    int shownSurveySlot() const override;
    MapControls mapControls() const override;
    void applyMapControls(const MapControls &controls) override;
    void openSurvey(const QString &path) override;
    QWidget *hostWindow() override;

private:
    frmMain &m_window;
};
