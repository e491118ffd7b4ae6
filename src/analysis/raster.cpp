/*
 * Builds rasters and moves readings between a raster and a survey's grid over the positions both
 * have. It also counts the positions that hold readings and works out the geotransform of a
 * placed, turned grid.
 */
#include "raster.h"

#include "surveygrid.h"

#include <algorithm>
#include <cmath>

// Negative sizes become 0, so the vector's size cannot wrap. The product is taken in size_t, so
// large sides do not overflow int.
Raster::Raster(int width, int height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_values(std::size_t(m_width) * std::size_t(m_height), 0.0)
{
}

Raster Raster::fromSurvey(const SurveyGrid &grid, int size)
{
    // A size above SurveyGrid::Size is cut to it, so grid.at is never asked beyond the survey.
    size = std::clamp(size, 0, SurveyGrid::Size);
    Raster r(size, size);
    for (int v = 0; v < size; ++v)
        for (int h = 0; h < size; ++h)
            r.set(v, h, grid.at(v, h));
    return r;
}

void Raster::intoSurvey(SurveyGrid &grid) const
{
    const int height = std::min(m_height, SurveyGrid::Size), width = std::min(m_width, SurveyGrid::Size);
    for (int v = 0; v < height; ++v)
        for (int h = 0; h < width; ++h)
            grid.set(v, h, at(v, h));
}

std::size_t Raster::readingCount() const
{
    return std::size_t(std::count_if(m_values.begin(), m_values.end(), [](double x) { return x != 0.0; }));
}

Raster::GeoTransform Raster::placed(double easting, double northing, double dh, double dv, double bearing)
{
    // Quarter turns exactly, so that 90 or 180 degrees leave no stray 1e-17 terms.
    double s = 0, c = 1;
    const double turn = std::fmod(bearing, 360.0);
    if (std::fmod(turn, 90.0) == 0) {
        static const double sines[] = {0, 1, 0, -1};
        // fmod keeps the sign of bearing, hence the + 4: bearing 450 gives turn 90, quarter 1, s
        // 1, c sines[2] 0; bearing -90 gives quarter (-1 + 4) % 4 = 3, s -1, c sines[0] 0.
        const int quarter = (int(turn / 90.0) + 4) % 4;
        s = sines[quarter];
        c = sines[(quarter + 1) % 4];
    } else {
        s = std::sin(turn * M_PI / 180.0);
        c = std::cos(turn * M_PI / 180.0);
    }
    // "+ 0.0" turns a -0 into 0, which world files and headers would print as "-0".
    return {easting, dh * c + 0.0, -dv * s + 0.0, northing, -dh * s + 0.0, -dv * c + 0.0};
}
