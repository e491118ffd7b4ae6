#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>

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
    Kmz,          // the picture as a KMZ super-overlay in WGS 84
};

// Readings of any size on the ground: width by height, row-major, 0 meaning "no reading",
// with GDAL's geotransform (rotated or north-up) at the outer corner of row 0, column 0.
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
        return format == ExportFormat::Png || format == ExportFormat::PictureTiff ||
               format == ExportFormat::Kmz;
    }
    // GTiff, CSV and the pictures keep a rotated geotransform; the others are written north-up.
    static bool holdsRotation(ExportFormat format);
    // GDAL's name of a format, or the program's own for CSV.
    static QString formatName(ExportFormat format);

    // The message that refuses readings too large for every grid format, or empty.
    static QString tooLargeProblem(const RasterData &data);

    // A grid format (not a picture one); readings too large refuse it. False with error().
    bool writeGrid(const RasterData &data, ExportFormat format, const QString &path);
    // Png (with a .pgw world file and a .prj), PictureTiff or Kmz. False with error().
    bool writePicture(const PictureData &picture, ExportFormat format, const QString &path);

    QString error() const { return m_error; }
    QStringList warnings() const { return m_warnings; }
    // What the writer itself did that the user should know of (a grid turned north-up).
    QStringList notes() const { return m_notes; }

private:
    QString m_error;
    QStringList m_warnings;
    QStringList m_notes;
};
