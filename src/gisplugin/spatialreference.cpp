/*
 * Wraps an OGR spatial reference built from an EPSG code. The constructor keeps the handle and any
 * error from fromEpsg, and the destructor destroys the handle. The static helpers work on any raw
 * handle, so the exchange layer can use them too. They answer a null handle with an empty name,
 * not geographic, or metres.
 */
#include "spatialreference.h"

#include "gdalcapture.h"

#include <cmath>

SpatialReference::SpatialReference(int epsg) : m_handle(fromEpsg(epsg, m_error)), m_epsg(epsg) {}

SpatialReference::~SpatialReference()
{
    if (m_handle)
        OSRDestroySpatialReference(m_handle);
}

OGRSpatialReferenceH SpatialReference::fromEpsg(int epsg, QString &error)
{
    GdalCapture gdal; // keeps its messages for the error text
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    if (srs && OSRImportFromEPSG(srs, epsg) == OGRERR_NONE) {
        // Easting first, as our geotransforms have it, whatever the system's own axis order.
        OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
        return srs;
    }
    // A reference that cannot import the code is destroyed here, so the caller gets only null and
    // the error text.
    if (srs)
        OSRDestroySpatialReference(srs);
    error = QStringLiteral("EPSG %1 is not a coordinate system GDAL knows: %2")
                .arg(epsg)
                .arg(gdal.lastFailure(QStringLiteral("no such code")));
    return nullptr;
}

QString SpatialReference::name(OGRSpatialReferenceH srs)
{
    // A null handle, or one without a name, gives an empty string.
    const char *text = srs ? OSRGetName(srs) : nullptr;
    return text ? QString::fromUtf8(text) : QString();
}

bool SpatialReference::isGeographic(OGRSpatialReferenceH srs)
{
    return srs && OSRIsGeographic(srs);
}

QString SpatialReference::linearUnit(OGRSpatialReferenceH srs)
{
    if (!srs)
        return QStringLiteral("m");
    char *name = nullptr;
    const double metres = OSRGetLinearUnits(srs, &name);
    // A unit of exactly one metre per unit is reported as metres.
    if (metres == 1)
        return QStringLiteral("m");
    // The international foot is 0.3048 m exactly.
    if (std::fabs(metres - 0.3048) < 1e-12)
        return QStringLiteral("ft");
    // The US survey foot is 1200/3937 ≈ 0.3048006 m. It differs from the international foot by
    // about 6e-7, far above the 1e-12 tolerance, so the two are told apart.
    if (std::fabs(metres - 1200.0 / 3937.0) < 1e-12)
        return QStringLiteral("US ft");
    // Any other unit keeps GDAL's own name, or metres when GDAL gives none.
    return name ? QString::fromUtf8(name) : QStringLiteral("m");
}
