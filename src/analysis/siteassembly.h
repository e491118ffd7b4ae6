#pragma once

#include "raster.h"
#include "site.h"

#include <QString>
#include <QStringList>

#include <vector>

struct SurveyGrid;

// The readings of a whole site as one raster, with what became of each tile.
struct SiteAssembly
{
    enum class TileState
    {
        Placed,
        Missing,    // the survey file is not there; its square stays empty
        Unreadable, // the survey could not be read; its square stays empty
    };

    Raster raster;                // site.width() by site.height(), with the site's geotransform and EPSG code
    std::vector<TileState> tiles; // in the site's tile order
    QStringList problems;         // one message per tile that is not placed
};

// Reads every tile's survey (in parallel, each into its own grid) and places it; siteFolder
// is the folder of the site file. A site with problems (siteProblems) gives an empty raster
// and those problems.
SiteAssembly assembleSite(const Site &site, const QString &siteFolder);

// Puts positions 0..tileSize-1 of a survey on the raster at the tile's place: mirrored
// first (H flipped), then turned clockwise as the map draws it (V down, H to the right),
// then the offset added to every reading. Positions without reading stay without.
void placeTile(const SurveyGrid &grid, const SiteTile &tile, int tileSize, Raster &raster);
