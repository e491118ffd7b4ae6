#pragma once

#include "rangepanelmodel.h"

#include <QString>

#include <optional>

struct SurveyGrid;
struct DataExtent;

// The rectangle the 3-D plot draws ("row" is H, "col" is V) and the axis ranges it shows.
struct PlotRange
{
    short minrow = 0;
    short maxrow = 0;
    short mincol = 0;
    short maxcol = 0;
    short ViewMinRow = 0;
    short ViewMaxRow = 0;
    short ViewMinCol = 0;
    short ViewMaxCol = 0;

    bool operator==(const PlotRange &o) const
    {
        return minrow == o.minrow && maxrow == o.maxrow && mincol == o.mincol && maxcol == o.maxcol &&
               ViewMinRow == o.ViewMinRow && ViewMaxRow == o.ViewMaxRow && ViewMinCol == o.ViewMinCol &&
               ViewMaxCol == o.ViewMaxCol;
    }
};

inline const QString kNoDataInRange = QStringLiteral("There is no data in the selected range.");

// Auto range: the bounding box of the readings above 0 inside the boxes' rectangle, with the
// axes fitted to it. No value when the rectangle holds no reading.
std::optional<PlotRange> autoPlotRange(const SurveyGrid &grid, const RangeBoxes &boxes);

// Typed range: the cells are clipped to the data extent while the axes keep the typed range.
// No value when the range misses the readings, when they do not span two positions on both
// axes, or when the range runs backwards (the count alone lets a range reversed on both axes
// through).
std::optional<PlotRange> typedPlotRange(const DataExtent &extent, const RangeBoxes &boxes);

// ColorScale from the main window's scale buttons: 0 grey, 2 red to yellow, 1 otherwise.
short plotColorScale(bool firstScaleSelected, bool thirdScaleSelected);
