#pragma once

#include "contourlines.h"
#include "rasterwriter.h"
#include "reliefshade.h"

#include <QString>
#include <QStringList>
#include <QtPlugin>

#include <array>

#include <cstdint>
#include <vector>

class Raster;
struct ControlPoint;
struct ForeignTileData;
struct Georeference;
struct Site;
struct SiteTile;

// What a call into GDAL reports beside its result.
struct GisReport
{
    QString error;
    QStringList warnings;
    QStringList notes;
};

// Everything of the exchange layer that needs GDAL, implemented by the plugin quorvane-gdal.so
// so that the programs map GDAL's libraries only once a GIS format is read or written. The
// exchange layer's own classes forward to it; nothing outside the exchange layer uses it.
class GisBackend
{
public:
    // The levels of GDAL's messages passed to a Recorder.
    enum MessageLevel
    {
        Warning = 2,
        Failure = 3
    };
    using Recorder = void (*)(void *context, int level, const char *message);

    virtual ~GisBackend() = default;

    // From now until endCapture(), what GDAL reports on this thread goes to record(context, ...);
    // the captures nest.
    virtual void beginCapture(Recorder record, void *context) = 0;
    virtual void endCapture() = 0;

    // A coordinate system by its EPSG code: the OGRSpatialReferenceH, or null with error.
    virtual void *newCoordinateSystem(int epsg, QString &error) = 0;
    virtual void deleteCoordinateSystem(void *handle) = 0;
    virtual QString coordinateSystemName(void *handle) = 0;
    virtual bool isGeographic(void *handle) = 0;
    virtual QString linearUnit(void *handle) = 0;

    virtual std::vector<std::uint8_t> reliefShade(const Raster &raster, const ReliefSettings &settings,
                                                  QString &error) = 0;
    virtual bool contourLines(const Raster &raster, const ContourSettings &settings,
                              std::vector<ContourLine> &lines, QString &error) = 0;
    // driver: ContourLines::driverFor(path).
    virtual bool writeContours(const Raster &raster, const ContourSettings &settings, const QString &driver,
                               const QString &path, GisReport &report) = 0;
    virtual bool writeGrid(const RasterData &data, ExportFormat format, const QString &path,
                           GisReport &report) = 0;
    virtual bool writePicture(const PictureData &picture, ExportFormat format, const QString &path,
                              GisReport &report) = 0;
    virtual bool readTile(const Site &site, const SiteTile &tile, const QString &path, ForeignTileData &data,
                          QString &error) = 0;
    // GDAL's affine fit of three or more control points: ground = transform of (h + 0.5, v + 0.5).
    virtual bool fitControlPoints(const std::vector<ControlPoint> &points, std::array<double, 6> &transform,
                                  QString &error) = 0;

    // The plugin, loaded on the first call (once, whichever thread asks) from the folders of
    // PluginLoader::searchPath(); null when it cannot be found or loaded, with the message naming
    // it in *error.
    static GisBackend *instance(QString *error = nullptr);
};

#define QUORVANE_GIS_BACKEND_IID "io.github.quorvane.GisBackend/1"
Q_DECLARE_INTERFACE(GisBackend, QUORVANE_GIS_BACKEND_IID)
