#pragma once

#include <array>
#include <cstddef>
#include <vector>

struct SurveyGrid;

// A grid of readings of any size: one survey or a whole site. Rows run from north to south
// (a survey's V, drawn downwards) and columns from west to east (H); NoReading (0) marks a
// position without a reading, as the survey files do.
// Values, size and geotransform are laid out as GDAL takes them, so a writer passes them on
// without copying: row-major doubles, and GDAL's geotransform (north-up or turned, see
// placed()) at the outer corner of row 0, column 0.
class Raster
{
public:
    using GeoTransform = std::array<double, 6>;
    static constexpr double NoReading = 0;

    Raster() = default;
    Raster(int width, int height); // every position without reading

    // The geotransform of a grid whose row 0, column 0 has its outer corner at (easting,
    // northing), with cells of dh along a row and dv down a column, turned bearing degrees
    // clockwise: (E, dH cos B, -dV sin B, N, -dH sin B, -dV cos B), exact at quarter turns.
    static GeoTransform placed(double easting, double northing, double dh, double dv, double bearing);

    // Positions V, H 0..size-1 of a survey, as a local grid of 1 m cells.
    static Raster fromSurvey(const SurveyGrid &grid, int size = 128);
    // Writes the positions both have back into a survey's grid; the rest of it stays.
    void intoSurvey(SurveyGrid &grid) const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isEmpty() const { return m_values.empty(); }

    double at(int row, int column) const { return m_values[index(row, column)]; }
    void set(int row, int column, double reading) { m_values[index(row, column)] = reading; }
    double *rowData(int row) { return m_values.data() + index(row, 0); }
    const double *rowData(int row) const { return m_values.data() + index(row, 0); }
    const std::vector<double> &values() const { return m_values; }
    std::vector<double> &values() { return m_values; }

    // Number of positions that hold a reading.
    std::size_t readingCount() const;

    const GeoTransform &geoTransform() const { return m_geoTransform; }
    void setGeoTransform(const GeoTransform &transform) { m_geoTransform = transform; }
    int epsg() const { return m_epsg; } // 0: a local grid without a coordinate system
    void setEpsg(int code) { m_epsg = code; }

    bool operator==(const Raster &o) const
    {
        return m_width == o.m_width && m_height == o.m_height && m_values == o.m_values &&
               m_geoTransform == o.m_geoTransform && m_epsg == o.m_epsg;
    }
    bool operator!=(const Raster &o) const { return !(*this == o); }

private:
    std::size_t index(int row, int column) const
    {
        return std::size_t(row) * std::size_t(m_width) + std::size_t(column);
    }

    int m_width = 0;
    int m_height = 0;
    std::vector<double> m_values;
    GeoTransform m_geoTransform{0, 1, 0, 0, 0, -1};
    int m_epsg = 0;
};

inline bool isReading(double x)
{
    return x != Raster::NoReading;
}
