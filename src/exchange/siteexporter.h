#pragma once

#include "rasterwriter.h"
#include "sitepicture.h"

#include <QString>
#include <QStringList>

class Raster;

// Writes an assembled site (its raster carries the site's geotransform and EPSG code) in
// any export format: the readings, or its picture coloured as the mosaic window draws it.
class SiteExporter
{
public:
    // unit: the readings' unit, named in the description, or empty; recipe: the steps the
    // site was processed by, one a line, or empty.
    bool write(const Raster &raster, const QString &siteName, const SitePictureSettings &picture,
               ExportFormat format, const QString &path, const QString &unit = QString(),
               const QString &recipe = QString());
    QString error() const { return m_error; }
    QStringList warnings() const { return m_warnings; }
    // The writer's own remarks (a turned site written north-up).
    QStringList notes() const { return m_notes; }

    // Why a picture of a width by height site at pixelsPerCell pixels a position written to
    // path is refused (beyond SitePicture::MaxPixels); empty when it may be drawn.
    static QString pictureRefusal(int width, int height, int pixelsPerCell, const QString &path);

    // The text kept in a GeoTIFF's image description.
    static QString description(const QString &siteName, const QString &unit = QString(),
                               const QString &recipe = QString());

private:
    QString m_error;
    QStringList m_warnings;
    QStringList m_notes;
};
