#pragma once

#include "reportheader.h"

#include <QString>
#include <QStringList>

#include <array>

// Where a survey lies on the ground: the outer corner of position (V 0, H 0), the cell size
// along H (eastwards) and along V (southwards, as the map draws V downwards) in metres, and
// the coordinate system, if any, and the unit the readings are in. The defaults are a local
// grid of 1 m cells.
struct Georeference
{
    static constexpr int Positions = 128; // H and V 0..127

    double originEasting = 0;
    double originNorthing = 0;
    double cellH = 1;
    double cellV = 1;
    int epsg = 0; // 0: a local grid without a coordinate system
    // The unit of the readings: one of units(), or empty when none is given.
    QString unit;

    static QStringList units() { return readingUnits(); }

    // GDAL's geotransform for a raster whose column is H and row is V, with pixelsPerCell
    // pixels along each side of a cell: (E, dH, 0, N, 0, -dV), the sizes divided by it.
    std::array<double, 6> geoTransform(int pixelsPerCell = 1) const;

    // Coordinates of a point given in positions (fractions allowed): h 0 is the western edge
    // of column 0, v 0 the northern edge of row 0; h + 0.5 is a cell's centre.
    double easting(double h) const { return originEasting + h * cellH; }
    double northing(double v) const { return originNorthing - v * cellV; }

    bool operator==(const Georeference &o) const
    {
        return originEasting == o.originEasting && originNorthing == o.originNorthing && cellH == o.cellH &&
               cellV == o.cellV && epsg == o.epsg && unit == o.unit;
    }
    bool operator!=(const Georeference &o) const { return !(*this == o); }
};
