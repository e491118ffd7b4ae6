#pragma once

#include "surveygrid.h"
#include "workbenchhost.h"

#include <QString>

// The main window as the Tools windows see it: a survey, its path and slot, and the map's
// controls, set by the test.
class FakeHost final : public WorkbenchHost
{
public:
    const SurveyGrid &shownSurvey() const override { return grid; }
    QString shownSurveyPath() const override { return path; }
    int shownSurveySlot() const override { return slot; }
    MapControls mapControls() const override { return controls; }
    void applyMapControls(const MapControls &c) override { controls = c; }
    QWidget *hostWindow() override { return nullptr; }

    SurveyGrid grid;
    QString path;
    int slot = 1;
    MapControls controls;
};
