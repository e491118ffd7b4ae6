#include "georeferencefit.h"

#include "gisbackend.h"
#include "numberconv.h"

#include <cmath>
#include <complex>

namespace {
using Complex = std::complex<double>;

// Survey positions as a plane: x along H, the imaginary part up V (V runs down), in ground
// units with the cells as they are.
Complex local(const ControlPoint &p, const Georeference &g)
{
    return {(p.h + 0.5) * g.cellH, -(p.v + 0.5) * g.cellV};
}

double degrees(double radians)
{
    const double d = radians * 180 / M_PI;
    return std::fabs(d) < 1e-12 ? 0.0 : d;
}
} // namespace

GeoreferenceFit::GeoreferenceFit(const std::vector<ControlPoint> &points, const Georeference &base,
                                 bool cellGiven)
    : m_points(points), m_geo(base)
{
    if (points.size() < 2) {
        m_error = QStringLiteral("Control points place a survey from two points on; give at least two.");
        return;
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = i + 1; j < points.size(); ++j)
            if ((points[i].h == points[j].h && points[i].v == points[j].v) ||
                (points[i].easting == points[j].easting && points[i].northing == points[j].northing)) {
                m_error = QStringLiteral("Control points %1 and %2 share their position or their place on "
                                         "the ground; each point needs its own.")
                              .arg(i + 1)
                              .arg(j + 1);
                return;
            }
    if (points.size() >= 3 && !cellGiven) {
        if (!gdalFit())
            return;
    } else {
        similarity(!cellGiven);
    }
    if (!m_error.isEmpty())
        return;
    for (const ControlPoint &p : m_points)
        m_residuals.push_back(std::hypot(m_geo.easting(p.h + 0.5, p.v + 0.5) - p.easting,
                                         m_geo.northing(p.h + 0.5, p.v + 0.5) - p.northing));
}

void GeoreferenceFit::similarity(bool scaled)
{
    // Least squares of ground = a x local + b over complex numbers (Helmert): a turns, and
    // scales where the cell size is free; with two points it is exact.
    Complex meanLocal, meanGround;
    for (const ControlPoint &p : m_points) {
        meanLocal += local(p, m_geo);
        meanGround += Complex(p.easting, p.northing);
    }
    meanLocal /= double(m_points.size());
    meanGround /= double(m_points.size());
    Complex cross;
    double spread = 0;
    for (const ControlPoint &p : m_points) {
        const Complex w = local(p, m_geo) - meanLocal;
        cross += (Complex(p.easting, p.northing) - meanGround) * std::conj(w);
        spread += std::norm(w);
    }
    Complex a = cross / spread;
    if (!(std::abs(a) > 0) || !std::isfinite(std::abs(a))) {
        m_error = QStringLiteral("The control points give no direction; place them apart on the survey.");
        return;
    }
    // Where the cells are free, they take the scale: ground = (a / |a|) x (|a| x local) + b;
    // given cells keep theirs, and a only turns.
    const double scale = std::abs(a);
    if (scaled) {
        m_geo.cellH *= scale;
        m_geo.cellV *= scale;
    }
    a /= scale;
    const Complex b = meanGround - a * (scaled ? scale : 1.0) * meanLocal;
    m_geo.originEasting = b.real();
    m_geo.originNorthing = b.imag();
    // H points along a, which lies B clockwise of east.
    m_geo.bearing = degrees(-std::arg(a));
}

bool GeoreferenceFit::gdalFit()
{
    std::array<double, 6> t{};
    GisBackend *gis = GisBackend::instance(&m_error);
    if (!gis || !gis->fitControlPoints(m_points, t, m_error))
        return false;
    // GDAL fits any affine transform; the survey's grid has right angles, so take its
    // origin, the length of its two steps and the direction of H.
    m_geo.originEasting = t[0];
    m_geo.originNorthing = t[3];
    m_geo.cellH = std::hypot(t[1], t[4]);
    m_geo.cellV = std::hypot(t[2], t[5]);
    m_geo.bearing = degrees(std::atan2(-t[4], t[1]));
    return true;
}

QStringList GeoreferenceFit::report(const QString &unit) const
{
    QStringList lines;
    for (std::size_t i = 0; i < m_residuals.size(); ++i)
        lines << QStringLiteral("control point %1 (H %2, V %3): residual %4 %5")
                     .arg(i + 1)
                     .arg(numberText(m_points[i].h), numberText(m_points[i].v),
                          QString::number(m_residuals[i], 'f', 3), unit);
    return lines;
}

QStringList GeoreferenceFit::warnings(const QString &unit) const
{
    QStringList lines;
    const double half = std::min(m_geo.cellH, m_geo.cellV) / 2;
    for (std::size_t i = 0; i < m_residuals.size(); ++i)
        if (m_residuals[i] > half)
            lines << QStringLiteral(
                         "control point %1 lies %2 %3 from where the fit puts it, over half a cell; "
                         "check its position and coordinates")
                         .arg(i + 1)
                         .arg(QString::number(m_residuals[i], 'f', 3), unit);
    return lines;
}
