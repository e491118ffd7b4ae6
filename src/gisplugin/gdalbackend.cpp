/*
 * Implements the GisBackend interface with GDAL by forwarding every call. Coordinate systems cross
 * the interface as opaque void pointers and are cast back to OGR spatial reference handles here.
 * Relief, contour, grid, picture, tile and control-point work each goes straight to a free gdal*
 * function, with errors returned through the caller's QString or GisReport. beginCapture and
 * endCapture bracket GDAL's messages, sending them to the caller's recorder.
 */
#include "gdalbackend.h"

#include "gdalcapture.h"
#include "spatialreference.h"

namespace {
// The handle must be one that newCoordinateSystem returned.
OGRSpatialReferenceH srs(void *handle)
{
    return static_cast<OGRSpatialReferenceH>(handle);
}
} // namespace

void GdalBackend::beginCapture(Recorder record, void *context)
{
    // Each beginCapture is to be paired with an endCapture.
    beginGdalCapture(record, context);
}

void GdalBackend::endCapture()
{
    endGdalCapture();
}

void *GdalBackend::newCoordinateSystem(int epsg, QString &error)
{
    // The handle belongs to the caller and is released through deleteCoordinateSystem.
    return SpatialReference::fromEpsg(epsg, error);
}

void GdalBackend::deleteCoordinateSystem(void *handle)
{
    // After this call the handle must not be passed to any other method.
    OSRDestroySpatialReference(srs(handle));
}

QString GdalBackend::coordinateSystemName(void *handle)
{
    return SpatialReference::name(srs(handle));
}

bool GdalBackend::isGeographic(void *handle)
{
    return SpatialReference::isGeographic(srs(handle));
}

QString GdalBackend::linearUnit(void *handle)
{
    return SpatialReference::linearUnit(srs(handle));
}

std::vector<std::uint8_t> GdalBackend::reliefShade(const Raster &raster, const ReliefSettings &settings,
                                                   QString &error)
{
    return gdalReliefShade(raster, settings, error);
}

bool GdalBackend::contourLines(const Raster &raster, const ContourSettings &settings,
                               std::vector<ContourLine> &lines, QString &error)
{
    return gdalContourLines(raster, settings, lines, error);
}

bool GdalBackend::writeContours(const Raster &raster, const ContourSettings &settings, const QString &driver,
                                const QString &path, GisReport &report)
{
    return gdalWriteContours(raster, settings, driver, path, report);
}

bool GdalBackend::writeGrid(const RasterData &data, ExportFormat format, const QString &path,
                            GisReport &report)
{
    return gdalWriteGrid(data, format, path, report);
}

bool GdalBackend::writePicture(const PictureData &picture, ExportFormat format, const QString &path,
                               GisReport &report)
{
    return gdalWritePicture(picture, format, path, report);
}

bool GdalBackend::readTile(const Site &site, const SiteTile &tile, const QString &path, ForeignTileData &data,
                           QString &error)
{
    return gdalReadTile(site, tile, path, data, error);
}

bool GdalBackend::fitControlPoints(const std::vector<ControlPoint> &points, std::array<double, 6> &transform,
                                   QString &error)
{
    return gdalFitControlPoints(points, transform, error);
}
