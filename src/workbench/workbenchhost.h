#pragma once

#include "valuechain.h"

#include <QString>

class QWidget;
struct SurveyGrid;

// The main map's value controls, as the workbench reads and sets them.
struct MapControls : ValueChain
{
    // Read for pictures; applyMapControls leaves it, and the magnetometer box, as the user set them.
    int scale = 0; // 0 grey ramp, 1 colour bands, 2 shade ramp

    bool operator==(const MapControls &o) const { return chain() == o.chain() && scale == o.scale; }
    bool operator!=(const MapControls &o) const { return !(*this == o); }
};

// What the workbench needs of the main window. The windows only read the shown survey; the
// main window stays the one that changes it and its controls.
class WorkbenchHost
{
public:
    virtual ~WorkbenchHost() = default;

    // The grid as read in the active slot.
    virtual const SurveyGrid &shownSurvey() const = 0;
    // Its file path; empty when no survey has been read.
    virtual QString shownSurveyPath() const = 0;
    // The slot it was read in, which decides how a processed copy is written.
    virtual int shownSurveySlot() const { return 1; }
    virtual MapControls mapControls() const = 0;
    // Sets the controls and redraws the main map.
    virtual void applyMapControls(const MapControls &controls) = 0;
    // Opens a survey file in the main window as File > Open does, so that the settings and
    // the folder history follow; the main window reports its own failures.
    virtual void openSurvey(const QString &path) { (void)path; }
    // The parent of the workbench's message boxes.
    virtual QWidget *hostWindow() = 0;
};
