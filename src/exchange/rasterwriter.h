#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>

class CoordinateSystem;

enum class ExportFormat
{
    GeoTiff,      // GDAL GTiff, Float32, one band
    AsciiGrid,    // GDAL AAIGrid (.asc)
    SurferText,   // GDAL GSAG (.grd)
    SurferBinary, // GDAL GS7BG
    Xyz,          // GDAL XYZ (.xyz)
    Csv,          // easting,northing,h,v,reading
    Png,          // the picture, with a world file (.pgw)
    PictureTiff,  // the picture as an RGBA GeoTIFF
};

// Readings of any size on the ground: width by height, row-major, 0 meaning "no reading",
// with GDAL's geotransform (E, dH, 0, N, 0, -dV) at the outer corner of row 0, column 0.
struct RasterData
{
    int width = 0;
    int height = 0;
    const double *values = nullptr;
    std::array<double, 6> geoTransform{0, 1, 0, 0, 0, -1};
    int epsg = 0;        // 0: a local grid without a coordinate system
    QString description; // kept in a GeoTIFF's image description
};

// A picture of readings placed on the ground by its own geotransform (per pixel).
struct PictureData
{
    QImage image;
    std::array<double, 6> geoTransform{0, 1, 0, 0, 0, -1};
    int epsg = 0;
    QString description;
};

// Writes readings or a picture through GDAL (or as CSV) for every export format, whatever
// their size. Each output appears whole or not at all.
class RasterWriter
{
public:
    static constexpr double NoData = -9999; // written where a position holds no reading

    static bool isPicture(ExportFormat format)
    {
        return format == ExportFormat::Png || format == ExportFormat::PictureTiff;
    }

    // The message that refuses readings too large for every grid format, or empty.
    static QString tooLargeProblem(const RasterData &data);

    // A grid format (not a picture one); readings too large refuse it. False with error().
    bool writeGrid(const RasterData &data, ExportFormat format, const QString &path);
    // Png (with a .pgw world file) or PictureTiff. False with error().
    bool writePicture(const PictureData &picture, ExportFormat format, const QString &path);

    QString error() const { return m_error; }
    QStringList warnings() const { return m_warnings; }

private:
    bool gridThroughGdal(const RasterData &data, ExportFormat format, const QString &path,
                         const CoordinateSystem *crs);
    bool csv(const RasterData &data, const QString &path);
    bool pictureThroughGdal(const PictureData &picture, ExportFormat format, const QString &path,
                            const CoordinateSystem *crs, const QString &worldFile);

    QString m_error;
    QStringList m_warnings;
};
