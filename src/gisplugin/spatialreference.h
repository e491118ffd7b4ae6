#pragma once

#include <QString>

#include <ogr_srs_api.h>

// A coordinate system known to GDAL by its EPSG code, as the plugin's writers and readers
// use it; the exchange layer's CoordinateSystem reaches the same functions.
class SpatialReference
{
public:
    explicit SpatialReference(int epsg);
    ~SpatialReference();

    SpatialReference(const SpatialReference &) = delete;
    SpatialReference &operator=(const SpatialReference &) = delete;

    bool isValid() const { return m_handle != nullptr; }
    QString error() const { return m_error; }
    QString authority() const { return QStringLiteral("EPSG %1").arg(m_epsg); }
    OGRSpatialReferenceH handle() const { return m_handle; }

    // Null with error ("EPSG 123456 is not a coordinate system GDAL knows: <GDAL's message>").
    static OGRSpatialReferenceH fromEpsg(int epsg, QString &error);
    static QString name(OGRSpatialReferenceH srs);
    static bool isGeographic(OGRSpatialReferenceH srs);
    // "m", "ft", "US ft", or GDAL's own name of another unit.
    static QString linearUnit(OGRSpatialReferenceH srs);

private:
    OGRSpatialReferenceH m_handle = nullptr;
    int m_epsg = 0;
    QString m_error;
};
