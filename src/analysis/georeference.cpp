/*
 * Places the survey grid on the map. geoTransform builds a six-coefficient affine transform from
 * the origin, the cell size divided by pixels per cell, and the bearing. easting and northing
 * apply that transform to a grid position, isRotated tests its form, and extent bounds its
 * corners. setCell changes the cell size and moves a local origin's northing to Positions times
 * the new vertical cell.
 */
#include "georeference.h"

#include "raster.h"

#include <algorithm>
#include <cmath>

void Georeference::setCell(double h, double v)
{
    const bool local = hasLocalOrigin();
    cellH = h;
    cellV = v;
    // Cells too large for a finite corner keep the origin; the export refuses them.
    if (local && std::isfinite(Positions * cellV))
        originNorthing = Positions * cellV;
}

std::array<double, 6> Georeference::geoTransform(int pixelsPerCell) const
{
    return Raster::placed(originEasting, originNorthing, cellH / pixelsPerCell, cellV / pixelsPerCell,
                          bearing);
}

bool Georeference::isRotated() const
{
    const std::array<double, 6> t = geoTransform();
    // The grid counts as unrotated only with no cross terms, eastings rising along h, and
    // northings falling as v grows.
    return !(t[2] == 0 && t[4] == 0 && t[1] > 0 && t[5] < 0);
}

double Georeference::easting(double h, double v) const
{
    const std::array<double, 6> t = geoTransform();
    // Applies the affine transform, so with t = {100, 2, 0, 500, 0, -2}, easting(3, 4) = 100 + 3·2
    // = 106.
    return t[0] + h * t[1] + v * t[2];
}

double Georeference::northing(double h, double v) const
{
    const std::array<double, 6> t = geoTransform();
    return t[3] + h * t[4] + v * t[5];
}

Georeference::Extent Georeference::extent() const
{
    // Starts from corner (0, 0) and widens the extent with the other three corners, since under a
    // bearing any corner can be the extreme one.
    Extent e{easting(0, 0), easting(0, 0), northing(0, 0), northing(0, 0)};
    for (const auto &[h, v] :
         {std::pair{Positions, 0}, std::pair{0, Positions}, std::pair{Positions, Positions}}) {
        e.minEasting = std::min(e.minEasting, easting(h, v));
        e.maxEasting = std::max(e.maxEasting, easting(h, v));
        e.minNorthing = std::min(e.minNorthing, northing(h, v));
        e.maxNorthing = std::max(e.maxNorthing, northing(h, v));
    }
    return e;
}
