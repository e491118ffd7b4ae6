#pragma once

#include "georeference.h"

#include <QString>
#include <QStringList>

#include <vector>

// A position of the survey whose place on the ground is known: the centre of (V v, H h) at
// (easting, northing); fractions of a position allowed.
struct ControlPoint
{
    double h = 0;
    double v = 0;
    double easting = 0;
    double northing = 0;
};

// The origin, bearing and, where not given, the cell size that put the survey over two or
// more control points: a similarity transform for two points or given cells, GDAL's fit of
// ground control points for three or more.
class GeoreferenceFit
{
public:
    // base gives the coordinate system, the unit and, with cellGiven, the cell size.
    GeoreferenceFit(const std::vector<ControlPoint> &points, const Georeference &base, bool cellGiven);

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    const Georeference &georeference() const { return m_geo; }
    // The ground distance from each point to where the fitted georeference puts it.
    const std::vector<double> &residuals() const { return m_residuals; }
    // One line a point, with its residual; and a warning for each over half a cell.
    QStringList report(const QString &unit) const;
    QStringList warnings(const QString &unit) const;

private:
    void similarity(bool scaled);
    bool gdalFit();

    std::vector<ControlPoint> m_points;
    Georeference m_geo;
    std::vector<double> m_residuals;
    QString m_error;
};
