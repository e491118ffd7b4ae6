#pragma once

#include "valuechain.h"
#include "zoomgeometry.h"

#include <QString>

#include <vector>

class ColourTable;
class QImage;
struct SurveyGrid;

// What the zoom window's controls say at the moment of a redraw.
struct ZoomControls : ValueChain
{
    int zoomerPosition = kZoomerStart; // Zoomer
    int centreColumn = 0;              // Slider2
    int centreRow = 0;                 // Slider3
};

// The transformation of one reading once the correction has been read.
struct ZoomValueChain
{
    double correction = 0;
    bool multiply = false;
    int factor = 1;
    bool subtract = true;
    int offset = 0;
    bool invert = false;

    static ZoomValueChain from(const ValueChain &controls);
};

// One position through the chain.
struct ZoomCell
{
    static constexpr int NoReading = 37;

    bool hasReading = false; // reading above 0
    double filtered = 0;     // after correction, factor, offset and the floor at 0; before the cut
    int colourIndex = NoReading;
};

ZoomCell zoomCell(double reading, const ZoomValueChain &chain);

// Raw and transformed value ranges of one redraw.
struct ZoomStatistics
{
    double soilMin = 0;
    double soilMax = 0;
    double filterMin = 0;
    double filterMax = 0;
};

// A filled rectangle in window twips, corners (x0, y0) and (x1, y1) with x0 <= x1, y0 <= y1.
// Positions without a reading get no rectangle.
struct ZoomRect
{
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    int colourIndex = 0;
    int v = 0; // grid row
    int h = 0; // grid column
};

// Everything one redraw produces, in drawing order (column by column, top to bottom).
struct ZoomPicture
{
    ZoomGeometry geometry;
    ZoomBlock columns; // c0..c1, also the new range of Slider2
    ZoomBlock rows;    // r0..r1, also the new range of Slider3
    std::vector<ZoomRect> rects;
    ZoomStatistics statistics;
    QString label1; // raw value range caption
    QString label2; // transformed value range caption
};

ZoomPicture computeZoom(const SurveyGrid &grid, const ZoomControls &controls,
                        const ZoomFrame &frame = ZoomFrame());

QString zoomSoilCaption(const ZoomStatistics &s);
QString zoomFilterCaption(const ZoomStatistics &s);

// Fills the rectangles into an image of the drawing area (frame.width / 15 by
// frame.height / 15 pixels, Format_RGB32). A rectangle covers the pixels from its rounded
// left/top edge up to, not including, its rounded right/bottom edge, clipped to the image.
void paintZoom(QImage &image, const ZoomPicture &picture, const ColourTable &table, int scale,
               const ZoomFrame &frame = ZoomFrame());

constexpr double kTwipsPerPixel = 15;
