#pragma once

#include "reportheader.h"

#include <QString>
#include <QStringList>

#include <array>

// Where a survey lies on the ground: the outer corner of position (V 0, H 0), the cell size
// along H and along V in the coordinate system's linear unit (metres for a local grid), the
// grid bearing, the coordinate system, if any, and the unit the readings are in. The
// defaults are a local grid of 1 unit cells lying north of northing 0.
struct Georeference
{
    static constexpr int Positions = 128; // H and V 0..127

    double originEasting = 0;
    double originNorthing = Positions; // V 127's southern edge on northing 0
    double cellH = 1;
    double cellV = 1;
    // Degrees clockwise from grid north of the survey's V-up direction, about the origin:
    // 0 puts H east and V south.
    double bearing = 0;
    int epsg = 0; // 0: a local grid without a coordinate system
    // The unit of the readings: one of units(), or empty when none is given.
    QString unit;

    static QStringList units() { return readingUnits(); }

    // Sets the cell size; an origin still at the local default moves with it, so that a
    // local grid keeps spanning northing 0 to 128 cells.
    void setCell(double h, double v);
    bool hasLocalOrigin() const { return originEasting == 0 && originNorthing == Positions * cellV; }

    // GDAL's geotransform for a raster whose column is H and row is V, with pixelsPerCell
    // pixels along each side of a cell:
    // (E, dH cos B, -dV sin B, N, -dH sin B, -dV cos B), the sizes divided by it.
    std::array<double, 6> geoTransform(int pixelsPerCell = 1) const;
    // Anything but H east and V south (a half turn too).
    bool isRotated() const;

    // Coordinates of a point given in positions (fractions allowed): h 0 is the edge of
    // column 0 that holds the origin, v 0 that of row 0; (h + 0.5, v + 0.5) is a cell's centre.
    double easting(double h, double v) const;
    double northing(double h, double v) const;
    // The smallest and largest easting and northing of the survey's four corners.
    struct Extent
    {
        double minEasting, maxEasting, minNorthing, maxNorthing;
    };
    Extent extent() const;

    bool operator==(const Georeference &o) const
    {
        return originEasting == o.originEasting && originNorthing == o.originNorthing && cellH == o.cellH &&
               cellV == o.cellV && bearing == o.bearing && epsg == o.epsg && unit == o.unit;
    }
    bool operator!=(const Georeference &o) const { return !(*this == o); }
};
