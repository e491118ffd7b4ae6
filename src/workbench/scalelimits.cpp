/*
 * Converts between the main map's value chain and the readings at the two ends of its colour
 * scale. scaleLimits solves the chain for y = 0 and y = 36. suggestControls picks a factor and a
 * correction so that a given range fills that scale.
 */
#include "scalelimits.h"

#include "numberconv.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double TopIndex = 36;
constexpr int MinFactor = 1;
constexpr int MaxFactor = 20;

double gain(const MapControls &c)
{
    return c.multiply ? double(c.factor) : 1.0 / c.factor;
}

double signedOffset(const MapControls &c)
{
    return c.subtract ? -c.offset : c.offset;
}
} // namespace

ScaleLimits scaleLimits(const MapControls &controls)
{
    const double correction = leadingNumberValue(controls.correctionText);
    const double g = gain(controls);
    const double o = signedOffset(controls);
    // Solving 0 = (x - c)·g + o gives x = c - o/g; with correction 10, multiply by 2 and offset 4,
    // the limits are 8 and 26.
    return {correction - o / g, correction + (TopIndex - o) / g};
}

std::optional<MapControls> suggestControls(const MapControls &current, double low, double high)
{
    if (!(high > low))
        return std::nullopt;
    MapControls next = current;
    // For readings 0 to 12 the ideal is 3, so multiply by 3. For a range of 100 it is 0.36, so
    // divide by lround(2.78) = 3. Factors are held to 1 to 20.
    const double ideal = TopIndex / (high - low);
    if (ideal >= 1) {
        next.multiply = true;
        next.factor = std::clamp(int(std::lround(ideal)), MinFactor, MaxFactor);
    } else {
        next.multiply = false;
        next.factor = std::clamp(int(std::lround(1 / ideal)), MinFactor, MaxFactor);
    }
    // Two decimals are enough for a box the user reads; low then sits within 0.005 of the end.
    const double correction = low + signedOffset(next) / gain(next);
    next.correctionText = numberText(std::round(correction * 100) / 100);
    return next;
}
