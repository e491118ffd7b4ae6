#pragma once

#include "workbenchhost.h"

#include <QString>

// The main map's controls in words, for the notes of the export and report windows:
// "shade ramp, correction 0, divide by 1, subtract 0".
QString mapControlsText(const MapControls &controls);
