#pragma once

#include <QString>

class QWidget;
struct SurveyGrid;

// The main map's value controls, as the workbench reads and sets them.
struct MapControls
{
    QString correctionText = QStringLiteral("0");
    bool multiply = false; // "X" multiplies, "/" divides
    int factor = 1;        // 1..20
    bool subtract = true;  // "-" subtracts, "+" adds
    int offset = 0;        // 0..250

    bool operator==(const MapControls &o) const
    {
        return correctionText == o.correctionText && multiply == o.multiply && factor == o.factor &&
               subtract == o.subtract && offset == o.offset;
    }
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
    virtual MapControls mapControls() const = 0;
    // Sets the controls and redraws the main map.
    virtual void applyMapControls(const MapControls &controls) = 0;
    // The parent of the workbench's message boxes.
    virtual QWidget *hostWindow() = 0;
};
