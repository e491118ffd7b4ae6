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
    // The OGRSpatialReferenceH, for GDAL calls.
    void *handle() const { return m_handle; }

private:
    void *m_handle = nullptr;
    QString m_error;
};
