#pragma once

// Geometry of the zoom view, in twips of the zoom window (15 twips to a pixel). Everything
// here is plain arithmetic so that the table of magnifications can be checked without widgets.

// The drawing area (Shape1): left, top, width and height in twips.
struct ZoomFrame
{
    double left = 1500;
    double top = 780;
    double width = 10110;
    double height = 6615;

    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

// Cell size and block span for one magnification.
struct ZoomGeometry
{
    double zoomFactor = 1.0;
    double cellWidth = 0;  // w
    double cellHeight = 0; // h
    int span = 0;          // s: whole number below 128 / z
    int halfSpan = 0;      // k: whole number below s / 2

    static ZoomGeometry forFactor(double zoomFactor, const ZoomFrame &frame = ZoomFrame());
};

// First and last index of the block shown in one direction (c0..c1 or r0..r1).
struct ZoomBlock
{
    int first = 0;
    int last = 0;

    int count() const { return last - first + 1; }
    bool operator==(const ZoomBlock &o) const { return first == o.first && last == o.last; }
};

constexpr int kZoomerMin = 1;
constexpr int kZoomerMax = 10;
constexpr int kZoomerStart = 5;
constexpr int kLastShownIndex = 127; // position 128 belongs to the grid but is never shown

// Rectangles reach this far into the next row, which is drawn over them.
constexpr double kZoomRowOverlap = 18;
// The first column starts this far right of the frame's left edge, the first row this far down.
constexpr double kZoomFirstColumnInset = 32;
constexpr double kZoomFirstRowInset = 8;

// zoomFactor for a position of the Zoomer slider: position / 2 + 0.5.
double zoomFactorForPosition(int zoomerPosition);

// The block around a centre slider position: centre - k (not below 0) to centre + k, widened
// to s when the low end was raised, and cut at 127.
ZoomBlock zoomBlock(int centre, const ZoomGeometry &geometry);
