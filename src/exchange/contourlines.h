#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

class Raster;

// Levels base + k x interval, every k that the readings cross.
struct ContourSettings
{
    double interval = 1;
    double base = 0;
};

struct ContourLine
{
    double level = 0;
    std::vector<QPointF> points;
};

// Contour lines of a raster by GDAL's contour generator, positions without reading as nodata
// (the lines stop at them), exactly as gdal_contour draws them on the exported GeoTIFF.
class ContourLines
{
public:
    // The lines in position units: a cell's centre lies at (h + 0.5, v + 0.5). False with
    // error() when GDAL fails.
    bool generate(const Raster &raster, const ContourSettings &settings, std::vector<ContourLine> &lines);

    // The vector formats of contour files: the GDAL driver for a path's extension (.geojson,
    // .json, .gpkg, .shp), or empty.
    static QString driverFor(const QString &path);
    // The files written beside a contour file (a shapefile's .shx, .dbf, .prj, .cpg).
    static QStringList sideFiles(const QString &path);

    // The lines placed by the raster's geotransform and coordinate system, as one layer
    // "contour" with the fields ID and level, whole or not at all. False with error().
    bool write(const Raster &raster, const ContourSettings &settings, const QString &path);

    QString error() const { return m_error; }
    QStringList warnings() const { return m_warnings; }

private:
    QString m_error;
    QStringList m_warnings;
};
