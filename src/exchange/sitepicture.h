#pragma once

#include <QImage>
#include <QRgb>

#include <array>

class Raster;

// How a site is coloured: one of the program's colour tables spread over a clip range of
// readings, the range given by two percentiles of the site's readings (2 and 98, like the
// Statistics window's suggestion). Readings below the range take the first colour, above it
// the last.
struct SitePictureSettings
{
    int scale = 2;            // 0 grey ramp, 1 colour bands, 2 shade ramp
    double lowPercentile = 2; // 0..100
    double highPercentile = 98;
    bool reversed = false; // high readings take the first colour (magnetometer surveys)
    int pixelsPerCell = 1; // for pictures written out

    bool operator==(const SitePictureSettings &o) const
    {
        return scale == o.scale && lowPercentile == o.lowPercentile && highPercentile == o.highPercentile &&
               reversed == o.reversed && pixelsPerCell == o.pixelsPerCell;
    }
    bool operator!=(const SitePictureSettings &o) const { return !(*this == o); }
};

struct ClipRange
{
    double low = 0;
    double high = 0;
};

class SitePicture
{
public:
    static constexpr int Bands = 37; // colour indices 0..36 of the tables
    // The most pixels of a picture written out (256 MB of colours): a full survey at 64
    // pixels a position, or a largest site at 2.
    static constexpr qint64 MaxPixels = 64LL * 1024 * 1024;

    // The two percentiles of the raster's readings, interpolated between closest ranks as the
    // statistics do; both 0 without readings.
    static ClipRange clipRange(const Raster &raster, double lowPercentile, double highPercentile);

    // The colours of the bands, from low readings to high.
    static std::array<QRgb, Bands> colours(int scale, bool reversed);

    // The band of a reading.
    static int band(double reading, const ClipRange &clip);

    // One pixel per position (or pixelsPerCell a side), positions without reading transparent.
    static QImage render(const Raster &raster, const ClipRange &clip, int scale, bool reversed,
                         int pixelsPerCell = 1);
    // The same into an image of the raster's size, reused so that a redraw allocates nothing.
    static void renderInto(const Raster &raster, const ClipRange &clip,
                           const std::array<QRgb, Bands> &colours, QImage &image);
};
