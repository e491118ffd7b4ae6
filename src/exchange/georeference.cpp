/*
 * Turns the cell sizes, origin and bearing into a GDAL-style six-term geotransform and derives
 * positions, rotation and extent from it. easting(), northing() and isRotated() each rebuild the
 * transform, so they always follow the current fields.
 */
#include "georeference.h"

#include <algorithm>
#include <cmath>

namespace {
// Sine and cosine of a bearing in degrees, exact at the quarter turns so that a bearing of
// 90 or 180 gives a transform without stray 1e-17 terms.
void sineCosine(double degrees, double &s, double &c)
{
    const double turn = std::fmod(degrees, 360.0);
    if (std::fmod(turn, 90.0) == 0) {
        // fmod keeps the sign: -90 gives turn -90, (-1 + 4) % 4 = 3, so the sine is -1 and the
        // cosine is sines[0] = 0, the same as for 270.
        const int quarter = (int(turn / 90.0) + 4) % 4;
        static const double sines[] = {0, 1, 0, -1};
        s = sines[quarter];
        c = sines[(quarter + 1) % 4];
        return;
    }
    const double r = turn * M_PI / 180.0;
    s = std::sin(r);
    c = std::cos(r);
}
} // namespace

void Georeference::setCell(double h, double v)
{
    // Whether the origin is local is asked before the cell sizes change. A local origin is then
    // moved so its northing is Positions times the new cell height.
    const bool local = hasLocalOrigin();
    cellH = h;
    cellV = v;
    if (local)
        originNorthing = Positions * cellV;
}

std::array<double, 6> Georeference::geoTransform(int pixelsPerCell) const
{
    double s = 0, c = 1;
    sineCosine(bearing, s, c);
    // Each cell is split into pixels: a 0.5 cell at 2 pixels per cell steps 0.25 per pixel. At
    // bearing 0 the transform is {E0, dh, 0, N0, 0, -dv}.
    const double dh = cellH / pixelsPerCell, dv = cellV / pixelsPerCell;
    // "+ 0.0" turns a -0 into 0, which world files and headers would print as "-0".
    return {originEasting, dh * c + 0.0, -dv * s + 0.0, originNorthing, -dh * s + 0.0, -dv * c + 0.0};
}

bool Georeference::isRotated() const
{
    const std::array<double, 6> t = geoTransform();
    // North-up means no cross terms, a positive step east and a negative step north. Bearing 180
    // flips the signs of t[1] and t[5], so it counts as rotated.
    return !(t[2] == 0 && t[4] == 0 && t[1] > 0 && t[5] < 0);
}

double Georeference::easting(double h, double v) const
{
    const std::array<double, 6> t = geoTransform();
    return t[0] + h * t[1] + v * t[2];
}

double Georeference::northing(double h, double v) const
{
    const std::array<double, 6> t = geoTransform();
    return t[3] + h * t[4] + v * t[5];
}

Georeference::Extent Georeference::extent() const
{
    Extent e{easting(0, 0), easting(0, 0), northing(0, 0), northing(0, 0)};
    // All four corners are taken, because under a rotation any of them can be the extreme in
    // either direction.
    for (const auto &[h, v] :
         {std::pair{Positions, 0}, std::pair{0, Positions}, std::pair{Positions, Positions}}) {
        e.minEasting = std::min(e.minEasting, easting(h, v));
        e.maxEasting = std::max(e.maxEasting, easting(h, v));
        e.minNorthing = std::min(e.minNorthing, northing(h, v));
        e.maxNorthing = std::max(e.maxNorthing, northing(h, v));
    }
    return e;
}
