/*
 * Hands a tile read to the GIS backend; with no backend it fails without reading.
 */
#include "foreigntiles.h"

#include "gisbackend.h"

bool GdalTileReader::read(const Site &site, const SiteTile &tile, const QString &path, ForeignTileData &data,
                          QString &error) const
{
    GisBackend *gis = GisBackend::instance(&error);
    return gis && gis->readTile(site, tile, path, data, error);
}
