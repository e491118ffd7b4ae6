#include "raster.h"

#include "surveygrid.h"

#include <algorithm>

Raster::Raster(int width, int height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_values(std::size_t(m_width) * std::size_t(m_height), 0.0)
{
}

Raster Raster::fromSurvey(const SurveyGrid &grid, int size)
{
    size = std::clamp(size, 0, SurveyGrid::Size);
    Raster r(size, size);
    for (int v = 0; v < size; ++v)
        for (int h = 0; h < size; ++h)
            r.set(v, h, grid.at(v, h));
    return r;
}

std::size_t Raster::readingCount() const
{
    return std::size_t(std::count_if(m_values.begin(), m_values.end(), [](double x) { return x != 0.0; }));
}
