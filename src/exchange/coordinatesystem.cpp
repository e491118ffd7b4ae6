#include "coordinatesystem.h"

#include "gdalcontext.h"

#include <ogr_srs_api.h>

CoordinateSystem::CoordinateSystem(int epsg)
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
