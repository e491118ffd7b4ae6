#pragma once

#include "georeference.h"

#include <QString>

class CoordinateSystem;

// What every export and report asks of a georeference before anything is written or drawn.
class GeoreferenceCheck
{
public:
    explicit GeoreferenceCheck(const Georeference &geo);

    // Empty, or the message that refuses the georeference: a corner that is not a finite
    // number, an EPSG code GDAL does not know, or a geographic system (cells in degrees),
    // with a projected system to use instead.
    QString problem() const { return m_problem; }
    // The linear unit of the cells and coordinates ("m", "ft", "US ft"); "m" on a local grid.
    QString unit() const { return m_unit; }
    // The message that refuses cells in the degrees of a geographic system, naming a
    // projected one for the origin; empty for any other system.
    static QString degreesProblem(const CoordinateSystem &crs, double originEasting, double originNorthing);
    // The coordinate system's name, or empty.
    QString systemName() const { return m_name; }

private:
    QString m_problem;
    QString m_unit = QStringLiteral("m");
    QString m_name;
};
