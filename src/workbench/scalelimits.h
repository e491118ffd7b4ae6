#pragma once

#include "workbenchhost.h"

#include <optional>

// The readings that the main map's value chain puts at the two ends of the colour scale.
// The chain is y = (x - correction) x or / factor, then + or - offset; y at or below 0 takes
// the first colour and y at or above 36 the last.
struct ScaleLimits
{
    double lower = 0;
    double upper = 0;
};

ScaleLimits scaleLimits(const MapControls &controls);

// Correction and multiply/divide values (offset and its sign kept) that put the reading
// `low` at the first colour and `high` near the last; nothing when high <= low.
std::optional<MapControls> suggestControls(const MapControls &current, double low, double high);
