#pragma once

#include "siteassembly.h"

// Reads a site's raster and point tiles through GDAL: a raster that GDAL reads, placed by its
// own georeference (brought into the site's coordinate system by GDAL where it has another)
// and resampled to the site's cells and bearing by GDAL's warper; a file of points gridded
// into the site's cells by GDAL's gridding, as gdal_grid does with the same settings.
class GdalTileReader : public ForeignTileReader
{
public:
    bool read(const Site &site, const SiteTile &tile, const QString &path, ForeignTileData &data,
              QString &error) const override;
};
