#pragma once

#include "chartcommands.h"

#include <QString>
#include <QVector>

struct PlotRange;
struct SurveyGrid;

// Numbers of the chart settings whose role the plot relies on.
namespace ChartNumber {
enum : int
{
    Title = 9,
    Subtitle = 10,
    Rows = 11,    // H positions
    Columns = 12, // V positions
    VAxisTitle = 32,
    ReadingAxisTitle = 33,
    ReadingAxisMin = 42,
    ReadingAxisMax = 43,
    VAxisMin = 45,
    VAxisMax = 46,
    MissingPoint = 60,
    SurfaceColours = 88,
    HAxisTitle = 147,
    NoPolygonBorders = 156,
    HAxisMin = 213,
    HAxisMax = 214,
    XData = 2135,
    YData = 2140,
    ZData = 2900,
};
} // namespace ChartNumber

// What a rebuild of the 3-D plot produces: the three arrays (entry k is one cell, H-major),
// the smallest and largest value put into Y, and the chart steps in the order they are made.
struct SurfacePlot
{
    QVector<float> X; // V + 1
    QVector<float> Y; // the reading, or the missing-point value
    QVector<float> Z; // H + 1
    double smallest = 0.0;
    double largest = 0.0;
    ChartCommands chart;

    // Readings in the range above the largest 32-bit float, which the chart cannot hold. When
    // there are any, the plot is refused: no arrays and no chart steps.
    int tooLarge = 0;
    short tooLargeV = 0; // the first one, H-major
    short tooLargeH = 0;
    double tooLargeReading = 0.0;
    // Why the plot was refused, for the user.
    QString tooLargeText() const;
};

// The rebuild behind RefreshPlot, free of widgets and OpenGL. A range that runs backwards on
// an axis gives no cells rather than failing; a reading too large for a float refuses the plot.
SurfacePlot buildSurfacePlot(const SurveyGrid &grid, const PlotRange &range, short colorScale,
                             bool invertColors, bool surfacePolyBorders);

// The surface colours of a scale in index order, packed red + 256 green + 65536 blue:
// 0 grey (61 entries), 2 red to yellow (61), anything else the spectrum (70).
QVector<quint32> surfaceColourTable(short colorScale);
