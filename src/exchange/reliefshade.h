#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

class Raster;

// The sun and height of a relief (hill-shaded) view.
struct ReliefSettings
{
    double azimuth = 315;    // degrees clockwise from north, where the light comes from
    double altitude = 45;    // degrees above the horizon
    double exaggeration = 1; // vertical exaggeration (GDAL's z factor)

    bool operator==(const ReliefSettings &o) const
    {
        return azimuth == o.azimuth && altitude == o.altitude && exaggeration == o.exaggeration;
    }
    bool operator!=(const ReliefSettings &o) const { return !(*this == o); }
};

// The shade of every position by Horn's method, computed by GDAL's own hillshade with its
// edges taken from the neighbours there are; the cell size comes from the raster's
// geotransform.
class ReliefShade
{
public:
    // One byte per position, row-major: 1..255 the shade, 0 no reading. Empty with error()
    // when GDAL fails.
    std::vector<std::uint8_t> shade(const Raster &raster, const ReliefSettings &settings);
    QString error() const { return m_error; }

    // The shades as grey pixels, no reading transparent.
    static QImage grey(const std::vector<std::uint8_t> &shades, int width, int height);
    // Multiplies each pixel of colour (one per position, ARGB32) by its shade / 255.
    static void multiply(QImage &colour, const std::vector<std::uint8_t> &shades);

private:
    QString m_error;
};
