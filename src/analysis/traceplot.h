#pragma once

#include <QPointF>

#include <vector>

class Raster;

// How a raster is drawn as X-Y traces: every Nth row (or column) as a curve of its readings,
// offset from its line by (reading - the middle of LOW..HIGH) / U line spacings, where a line
// spacing is the distance between two drawn traces.
struct TraceSettings
{
    bool columns = false;     // traces along columns (V) in place of rows (H)
    int every = 1;            // every Nth line, from line 0
    double unitsPerTrace = 1; // U: a change of U readings moves a trace by one line spacing
    double clipLow = 0;       // readings outside LOW..HIGH are drawn at the nearer end
    double clipHigh = 0;
    bool hidden = false; // a trace hides what lies behind the traces nearer the viewer
};

// One drawn line: its pieces (broken where there is no reading, or where it is hidden), in
// position units: a cell's centre lies at (h + 0.5, v + 0.5), v growing down the page.
struct Trace
{
    int line = 0;
    std::vector<std::vector<QPointF>> pieces;
};

class TracePlot
{
public:
    // Rows run down the page and their traces rise for higher readings; the viewer stands
    // south of the last row, so a trace hides the parts of the rows above it that it covers.
    // Column traces lean east for higher readings, seen from the west.
    static std::vector<Trace> traces(const Raster &raster, const TraceSettings &settings);

    // The readings of one row (or column), 0 where there is none; empty when out of range.
    static std::vector<double> profile(const Raster &raster, bool column, int line);
};
