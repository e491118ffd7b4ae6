#pragma once

#include "valuechain.h"

#include <QImage>
#include <QRgb>
#include <QString>

#include <array>
#include <vector>

struct SurveyGrid;

// The main map's value controls, as a picture of the whole survey uses them.
struct PictureSettings : ValueChain
{
    int scale = 2; // 0 grey ramp, 1 colour bands, 2 shade ramp
    QRgb greyText = qRgb(128, 128, 128); // colour of a reading that the map shows as "No Data"
    int pixelsPerCell = 4;
    // Set when no value controls were given: the colour table spreads over the readings from
    // clipLow to clipHigh (the survey's 2nd to 98th percentile) in place of the value chain.
    bool clipped = false;
    double clipLow = 0, clipHigh = 0;
};

// The whole 128 by 128 survey coloured by the main map's own value chain: one code path
// with the map drawing, so a picture never disagrees with what the window shows.
class SurveyPicture
{
public:
    static constexpr int Positions = 128;
    static constexpr int Bands = 37; // colour indices 0..36

    // Column = H, row = V, pixelsPerCell pixels along each side of a cell; positions without
    // a reading are transparent.
    static QImage render(const SurveyGrid &grid, const PictureSettings &settings);

    // The colour of each reading as the map shows it (transparent for 0, "no reading");
    // at most Positions * Positions readings.
    static std::vector<QRgb> colours(const std::vector<double> &readings, const PictureSettings &settings);

    // The reading that the value chain turns into position t of the colour bar, where
    // t = 0 is the low end of colour index 0 and t = 37 the high end of index 36.
    static double readingAt(double t, const PictureSettings &settings);

    // The colours of the bar from low readings to high: band k shows the colour of the
    // readings between readingAt(k) and readingAt(k + 1).
    static std::array<QRgb, Bands> colourBar(const PictureSettings &settings);

    // The default of a picture without value controls: settings spread over the grid's
    // 2nd to 98th percentile, as a site's pictures are.
    static PictureSettings clippedToReadings(const SurveyGrid &grid, PictureSettings settings);
    static constexpr double ClipLowPercentile = 2;
    static constexpr double ClipHighPercentile = 98;
};
