#pragma once

#include "raster.h"
#include "site.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct SurveyGrid;

// The readings of a raster or point tile on the site's cells, as the reader of such files
// (which knows their formats and coordinate systems) gives them.
struct ForeignTileData
{
    // The cells covered, counted from the site's origin along its rows and columns (left and
    // top may be below 0): columns left..right-1, rows top..bottom-1.
    int left = 0, top = 0, right = 0, bottom = 0;
    std::vector<double> values; // row-major over those cells; NaN where there is no reading
};

// What site assembly asks of the part of the program that reads other programs' files.
class ForeignTileReader
{
public:
    virtual ~ForeignTileReader() = default;
    // Reads the tile from path onto the site's cells; false with the reason in error.
    virtual bool read(const Site &site, const SiteTile &tile, const QString &path, ForeignTileData &data,
                      QString &error) const = 0;
};

// The readings of a whole site as one raster, with what became of each tile.
struct SiteAssembly
{
    enum class TileState
    {
        Placed,
        Missing,    // the survey file is not there; its square stays empty
        Unreadable, // the survey could not be read; its square stays empty
    };

    // site.width() by site.height(), with the site's geotransform and EPSG code; grown by whole
    // cells where raster or point tiles reach beyond the surveys' squares.
    Raster raster;
    // The site's cell at the raster's row 0, column 0 (below 0 when grown north or west).
    int top = 0;
    int left = 0;
    std::vector<TileState> tiles; // in the site's tile order
    QStringList problems;         // one message per tile that is not placed
    // The tile whose reading each cell of the raster shows (row-major), -1 for none; kept only
    // where raster or point tiles take part (without them the survey squares tell).
    std::vector<std::int16_t> owners;

    // The tile at the raster's (row, column): the one whose reading shows there, else the
    // survey whose square holds it; -1 for none.
    int tileAt(const Site &site, int row, int column) const;
};

// Reads every tile's survey (in parallel, each into its own grid) and places it; siteFolder
// is the folder of the site file. A site with problems (siteProblems) gives an empty raster
// and those problems. Raster and point tiles are read through foreign; without it they are
// refused. Where tiles overlap, the later tile in the site wins.
SiteAssembly assembleSite(const Site &site, const QString &siteFolder,
                          const ForeignTileReader *foreign = nullptr);

// Puts positions 0..tileSize-1 of a survey on the raster at the tile's place: mirrored
// first (H flipped), then turned clockwise as the map draws it (V down, H to the right),
// then the offset added to every reading. Positions without reading stay without.
// top and left: the raster's row and column of the site's cell 0, 0.
void placeTile(const SurveyGrid &grid, const SiteTile &tile, int tileSize, Raster &raster, int top = 0,
               int left = 0);
