#include "coordinatesystem.h"

#include "gdalcontext.h"

#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>

CoordinateSystem::CoordinateSystem(int epsg) : m_epsg(epsg)
{
    GdalContext gdal; // keeps its messages for the error text
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    if (srs && OSRImportFromEPSG(srs, epsg) == OGRERR_NONE) {
        // Easting first, as our geotransforms have it, whatever the system's own axis order.
        OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
        m_handle = srs;
        return;
    }
    if (srs)
        OSRDestroySpatialReference(srs);
    m_error = QStringLiteral("EPSG %1 is not a coordinate system GDAL knows: %2")
                  .arg(epsg)
                  .arg(gdal.lastFailure(QStringLiteral("no such code")));
}

CoordinateSystem::~CoordinateSystem()
{
    if (m_handle)
        OSRDestroySpatialReference(static_cast<OGRSpatialReferenceH>(m_handle));
}

QString CoordinateSystem::name() const
{
    const char *text = m_handle ? OSRGetName(static_cast<OGRSpatialReferenceH>(m_handle)) : nullptr;
    return text ? QString::fromUtf8(text) : QString();
}

bool CoordinateSystem::isGeographic() const
{
    return m_handle && OSRIsGeographic(static_cast<OGRSpatialReferenceH>(m_handle));
}

QString CoordinateSystem::linearUnit() const
{
    if (!m_handle)
        return QStringLiteral("m");
    char *name = nullptr;
    const double metres = OSRGetLinearUnits(static_cast<OGRSpatialReferenceH>(m_handle), &name);
    if (metres == 1)
        return QStringLiteral("m");
    if (std::fabs(metres - 0.3048) < 1e-12)
        return QStringLiteral("ft");
    if (std::fabs(metres - 1200.0 / 3937.0) < 1e-12)
        return QStringLiteral("US ft");
    return name ? QString::fromUtf8(name) : QStringLiteral("m");
}

int CoordinateSystem::utmZone(double longitude, double latitude)
{
    if (!(std::fabs(longitude) <= 180) || !(std::fabs(latitude) <= 84))
        return 0;
    const int zone = std::min(60, int(std::floor((longitude + 180) / 6)) + 1);
    return (latitude >= 0 ? 32600 : 32700) + zone;
}
