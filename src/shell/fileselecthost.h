#pragma once

#include "errorcodes.h"

#include <QString>

// What the file selection window asks of the main window. frmMain implements it.
class FileSelectHost
{
public:
    virtual ~FileSelectHost() = default;

    // Reads the active slot's file into the grid; shows its own failures.
    virtual void InputSamples() = 0;
    // Redraws the main map.
    virtual void PlotIt_Click() = 0;
    // The main window's Label6, which names the loaded survey.
    virtual void setLabel6Caption(const QString &caption) = 0;
    // Repaints the reference shape Shape1 at once.
    virtual void refreshShape1() = 0;
    // Repaints the main window at once.
    virtual void repaintMainWindow() = 0;
    // Writes the settings file; line 3 is the file window's history box text
    // (SettingsFiles::SaveDefaults(Global::state(), fileWindow->historyText())).
    virtual AppError SaveDefaults() = 0;
};
