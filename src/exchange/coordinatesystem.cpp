/*
 * Wraps a backend handle for an EPSG code. When the backend or the code is unavailable the handle
 * stays null, and the accessors then answer with an empty name, not geographic, and "m".
 */
#include "coordinatesystem.h"

#include "gisbackend.h"

#include <algorithm>
#include <cmath>

CoordinateSystem::CoordinateSystem(int epsg) : m_epsg(epsg)
{
    if (GisBackend *gis = GisBackend::instance(&m_error))
        m_handle = gis->newCoordinateSystem(epsg, m_error);
}

CoordinateSystem::~CoordinateSystem()
{
    if (m_handle)
        GisBackend::instance()->deleteCoordinateSystem(m_handle);
}

QString CoordinateSystem::name() const
{
    return m_handle ? GisBackend::instance()->coordinateSystemName(m_handle) : QString();
}

bool CoordinateSystem::isGeographic() const
{
    return m_handle && GisBackend::instance()->isGeographic(m_handle);
}

QString CoordinateSystem::linearUnit() const
{
    return m_handle ? GisBackend::instance()->linearUnit(m_handle) : QStringLiteral("m");
}

int CoordinateSystem::utmZone(double longitude, double latitude)
{
    if (!(std::fabs(longitude) <= 180) || !(std::fabs(latitude) <= 84))
        return 0;
    // Zones are 6 degrees wide from 180 W: longitude 3 gives floor(183/6)+1 = 31, and at latitude
    // 51 that is 32631. Longitude 180 would give 61, so it is capped at 60. A NaN fails the range
    // test and gives 0.
    const int zone = std::min(60, int(std::floor((longitude + 180) / 6)) + 1);
    return (latitude >= 0 ? 32600 : 32700) + zone;
}
