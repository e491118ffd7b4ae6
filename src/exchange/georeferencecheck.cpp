/*
 * Validates a georeference once, at construction, and keeps the result for the getters. First it
 * checks that every geotransform term and every extent corner is a finite number. Then, for a
 * positive EPSG code, it checks that the coordinate system can be built. Last, it checks that the
 * system is not geographic. The first failing check sets the one message and stops, so the unit
 * stays "m" and the name stays empty unless a valid system is reached.
 */
#include "georeferencecheck.h"

#include "coordinatesystem.h"
#include "numberconv.h"

#include <cmath>

GeoreferenceCheck::GeoreferenceCheck(const Georeference &geo)
{
    const std::array<double, 6> t = geo.geoTransform();
    bool finite = true;
    for (double term : t)
        finite = finite && std::isfinite(term);
    const Georeference::Extent e = geo.extent();
    for (double corner : {e.minEasting, e.maxEasting, e.minNorthing, e.maxNorthing})
        finite = finite && std::isfinite(corner);
    if (!finite) {
        m_problem = QStringLiteral("The origin %1, %2 with cells of %3 by %4 puts a corner of the survey "
                                   "beyond the numbers a file can hold; give a smaller origin or cell size.")
                        .arg(numberText(geo.originEasting), numberText(geo.originNorthing),
                             numberText(geo.cellH), numberText(geo.cellV));
        return;
    }
    // A code of 0 or below means a local grid, so there is no system to look up and the defaults
    // of unit and name stand.
    if (geo.epsg <= 0)
        return;
    const CoordinateSystem crs(geo.epsg);
    if (!crs.isValid()) {
        m_problem = crs.error();
        return;
    }
    m_name = crs.name();
    m_unit = crs.linearUnit();
    if (crs.isGeographic())
        m_problem = degreesProblem(crs, geo.originEasting, geo.originNorthing);
}

QString GeoreferenceCheck::degreesProblem(const CoordinateSystem &crs, double originEasting,
                                          double originNorthing)
{
    // This guards direct callers; the constructor calls it only for geographic systems.
    if (!crs.isGeographic())
        return QString();
    const int utm = CoordinateSystem::utmZone(originEasting, originNorthing);
    QString instead = QStringLiteral("the UTM zone of the survey or the national grid");
    // A zone of 0 or less keeps the generic wording; a positive one is taken as an EPSG code and
    // named with the origin.
    if (utm > 0) {
        const CoordinateSystem zone(utm);
        instead = QStringLiteral("EPSG %1 (%2) at the origin %3, %4")
                      .arg(utm)
                      .arg(zone.name(), numberText(originEasting), numberText(originNorthing));
    }
    return QStringLiteral("%1 (%2) measures in degrees, not in lengths: cell sizes need a projected "
                          "coordinate system, for example %3.")
        .arg(crs.authority(), crs.name(), instead);
}
