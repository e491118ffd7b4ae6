/*
 * Declares the GDAL plugin class that implements GisBackend, together with the free gdal*
 * functions it forwards to. Qt finds the class through the plugin metadata and interface macros.
 * Every override takes the interface's arguments as they are and returns the matching function's
 * result, so failures reach the caller through its QString error or GisReport.
 */
#pragma once

#include "gisbackend.h"

#include <QObject>

// The GDAL side of the exchange layer, built as the plugin quorvane-gdal.so.
class GdalBackend : public QObject, public GisBackend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QUORVANE_GIS_BACKEND_IID)
    Q_INTERFACES(GisBackend)

public:
    // Brackets GDAL's messages: those that arrive between this call and endCapture go to record,
    // together with context.
    void beginCapture(Recorder record, void *context) override;
    void endCapture() override;

    // Returns an opaque handle that the caller owns and releases with deleteCoordinateSystem;
    // every other coordinate-system method takes such a handle.
    void *newCoordinateSystem(int epsg, QString &error) override;
    void deleteCoordinateSystem(void *handle) override;
    // The name, geographic flag and linear unit are all read from a handle made by
    // newCoordinateSystem.
    QString coordinateSystemName(void *handle) override;
    bool isGeographic(void *handle) override;
    QString linearUnit(void *handle) override;

    // The shades come back as bytes; a failure is reported through error.
    std::vector<std::uint8_t> reliefShade(const Raster &raster, const ReliefSettings &settings,
                                          QString &error) override;
    // Fills lines in memory, while writeContours writes them through the named driver.
    bool contourLines(const Raster &raster, const ContourSettings &settings, std::vector<ContourLine> &lines,
                      QString &error) override;
    bool writeContours(const Raster &raster, const ContourSettings &settings, const QString &driver,
                       const QString &path, GisReport &report) override;
    // Grid and picture writers report their outcome in the caller's GisReport.
    bool writeGrid(const RasterData &data, ExportFormat format, const QString &path,
                   GisReport &report) override;
    bool writePicture(const PictureData &picture, ExportFormat format, const QString &path,
                      GisReport &report) override;
    // Reads a foreign tile of the site into data.
    bool readTile(const Site &site, const SiteTile &tile, const QString &path, ForeignTileData &data,
                  QString &error) override;
    // Fits the six transform numbers to the control points.
    bool fitControlPoints(const std::vector<ControlPoint> &points, std::array<double, 6> &transform,
                          QString &error) override;
};

// The implementations, one file each.
std::vector<std::uint8_t> gdalReliefShade(const Raster &raster, const ReliefSettings &settings,
                                          QString &error);
// The functions below do the GDAL work, and each matches one override above.
bool gdalContourLines(const Raster &raster, const ContourSettings &settings, std::vector<ContourLine> &lines,
                      QString &error);
bool gdalWriteContours(const Raster &raster, const ContourSettings &settings, const QString &driverName,
                       const QString &path, GisReport &report);
bool gdalWriteGrid(const RasterData &data, ExportFormat format, const QString &path, GisReport &report);
bool gdalWritePicture(const PictureData &picture, ExportFormat format, const QString &path,
                      GisReport &report);
bool gdalReadTile(const Site &site, const SiteTile &tile, const QString &path, ForeignTileData &data,
                  QString &error);
bool gdalFitControlPoints(const std::vector<ControlPoint> &points, std::array<double, 6> &t, QString &error);
