#pragma once

#include <QString>

// A coordinate system known to GDAL by its EPSG code. Make it inside a GdalContext, which
// then holds GDAL's own words on a code it does not know.
class CoordinateSystem
{
public:
    explicit CoordinateSystem(int epsg);
    ~CoordinateSystem();

    CoordinateSystem(const CoordinateSystem &) = delete;
    CoordinateSystem &operator=(const CoordinateSystem &) = delete;

    bool isValid() const { return m_handle != nullptr; }
    // "EPSG 123456 is not a coordinate system GDAL knows: <GDAL's message>"
    QString error() const { return m_error; }
    // For example "OSGB36 / British National Grid".
    QString name() const;
    // "EPSG 27700".
    QString authority() const { return QStringLiteral("EPSG %1").arg(m_epsg); }
    // Latitude and longitude (degrees) rather than a projection.
    bool isGeographic() const;
    // The short name of the linear unit that coordinates and cell sizes are in: "m", "ft",
    // "US ft", or GDAL's own name of another unit.
    QString linearUnit() const;
    // The UTM zone on WGS 84 of a longitude and latitude, as an EPSG code (0 off the globe).
    static int utmZone(double longitude, double latitude);
    // The OGRSpatialReferenceH, for GDAL calls.
    void *handle() const { return m_handle; }

private:
    void *m_handle = nullptr;
    int m_epsg = 0;
    QString m_error;
};
