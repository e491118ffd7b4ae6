/*
 * Turns the main window's four range boxes into a PlotRange for the 3-D plot, in one of two ways.
 * Both first parse the boxes through RangePanelModel::boxValue and give no range when any box
 * fails to parse. The auto way scans the survey grid for readings inside the boxes; the typed way
 * checks the boxes against the known data extent. plotColorScale maps the scale buttons to the
 * ColorScale number.
 */
#include "plotrange.h"

#include "surveygrid.h"

#include <algorithm>

namespace {
struct BoxValues
{
    short minV, maxV, minH, maxH;
};

// The four boxes as numbers, or nothing when any of them is not a usable number.
std::optional<BoxValues> readBoxes(const RangeBoxes &boxes)
{
    const auto minV = RangePanelModel::boxValue(boxes.minVt);
    const auto maxV = RangePanelModel::boxValue(boxes.maxVt);
    const auto minH = RangePanelModel::boxValue(boxes.minHz);
    const auto maxH = RangePanelModel::boxValue(boxes.maxHz);
    // One unreadable box is enough to give no range.
    if (!minV || !maxV || !minH || !maxH)
        return std::nullopt;
    return BoxValues{*minV, *maxV, *minH, *maxH};
}
} // namespace

std::optional<PlotRange> autoPlotRange(const SurveyGrid &grid, const RangeBoxes &boxes)
{
    const std::optional<BoxValues> values = readBoxes(boxes);
    if (!values)
        return std::nullopt;
    const auto [minV, maxV, minH, maxH] = *values;

    constexpr int last = RangePanelModel::MaxIndex;
    // highV stays -1 exactly when no cell in the rectangle holds a reading above 0, which the
    // check after the scan relies on.
    int lowV = 128, highV = -1, lowH = 128, highH = -1;
    // Both loops stop at MaxIndex even when a box asks for more; a minimum above its maximum runs
    // no loop and so gives no range.
    for (int h = minH; h <= std::min<int>(maxH, last); ++h) {
        for (int v = minV; v <= std::min<int>(maxV, last); ++v) {
            if (grid.at(v, h) > 0) {
                lowV = std::min(lowV, v);
                highV = std::max(highV, v);
                lowH = std::min(lowH, h);
                highH = std::max(highH, h);
            }
        }
    }
    if (highV < 0)
        return std::nullopt;

    PlotRange r;
    // Cells and axes both get the bounding box, so the axes fit the readings exactly.
    r.mincol = r.ViewMinCol = short(lowV);
    r.maxcol = r.ViewMaxCol = short(highV);
    r.minrow = r.ViewMinRow = short(lowH);
    r.maxrow = r.ViewMaxRow = short(highH);
    return r;
}

std::optional<PlotRange> typedPlotRange(const DataExtent &extent, const RangeBoxes &boxes)
{
    const std::optional<BoxValues> values = readBoxes(boxes);
    if (!values)
        return std::nullopt;
    const auto [minV, maxV, minH, maxH] = *values;
    // An extent with equal minimum and maximum on either axis, such as data in a single row, is
    // refused.
    if (extent.dataMaxVt == extent.dataMinVt || extent.dataMaxHz == extent.dataMinHz)
        return std::nullopt;
    // A backwards range would leave nothing (or nonsense) to draw.
    if (minV > maxV || minH > maxH)
        return std::nullopt;

    PlotRange r;
    // A range lying wholly past the data on either side is refused before clipping could leave a
    // minimum above its maximum.
    if (minV > extent.dataMaxVt)
        return std::nullopt;
    // Cells are clipped to the extent while the View value keeps what was typed: V typed as 5 to
    // 40 over data at 10 to 30 plots cells 10 to 30 on an axis running from 5 to 40.
    r.mincol = std::max(minV, extent.dataMinVt);
    r.ViewMinCol = minV;
    if (maxV < extent.dataMinVt)
        return std::nullopt;
    r.maxcol = std::min(maxV, extent.dataMaxVt);
    r.ViewMaxCol = maxV;
    if (minH > extent.dataMaxHz)
        return std::nullopt;
    r.minrow = std::max(minH, extent.dataMinHz);
    r.ViewMinRow = minH;
    if (maxH < extent.dataMinHz)
        return std::nullopt;
    r.maxrow = std::min(maxH, extent.dataMaxHz);
    r.ViewMaxRow = maxH;
    return r;
}

short plotColorScale(bool firstScaleSelected, bool thirdScaleSelected)
{
    // When both buttons are reported selected, the first one wins.
    if (firstScaleSelected)
        return 0;
    if (thirdScaleSelected)
        return 2;
    return 1;
}
