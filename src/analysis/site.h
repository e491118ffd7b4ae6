#pragma once

#include "georeference.h"
#include "raster.h"
#include "recipe.h"
#include "reportheader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

// One survey placed on a site: read from file in slot, mirrored, turned clockwise by rotate
// degrees, shifted by offset and put at (row, column) of the site's grid of tiles.
// Or data from another program, placed by its own coordinates (in the site's coordinate
// system): a raster resampled to the site's cells, or a file of points gridded into them.
struct SiteTile
{
    enum class Kind
    {
        Survey,
        Raster,
        Points,
    };

    QString file; // relative to the site file's folder
    Kind kind = Kind::Survey;
    int slot = 0;
    int row = 0;
    int column = 0;
    int rotate = 0; // 0, 90, 180 or 270
    bool mirror = false;
    double offset = 0;
    QJsonObject extra; // keys this program does not use, kept for the next save

    // A raster tile: "nearest" or "bilinear".
    QString resample = QStringLiteral("nearest");
    // A point tile: the easting, northing and reading columns, each a name (text) or a
    // number counted from 1; the gridding ("invdist" or "nearest"), the power of the
    // inverse distance, and the search radius in the site's units (0: every point).
    QJsonArray columns;
    QString grid = QStringLiteral("invdist");
    double power = 2;
    double radius = 0;

    // Placed by its own coordinates rather than at a row and column.
    bool isForeign() const { return kind != Kind::Survey; }
    // How lists of tiles name a tile placed by its own coordinates: "raster" or "points".
    QString kindName() const
    {
        return kind == Kind::Raster   ? QStringLiteral("raster")
               : kind == Kind::Points ? QStringLiteral("points")
                                      : QStringLiteral("survey");
    }

    bool operator==(const SiteTile &o) const
    {
        return file == o.file && kind == o.kind && slot == o.slot && row == o.row && column == o.column &&
               rotate == o.rotate && mirror == o.mirror && offset == o.offset && extra == o.extra &&
               resample == o.resample && columns == o.columns && grid == o.grid && power == o.power &&
               radius == o.radius;
    }
};

// Surveys of one field assembled into one grid. Tile (r, c) covers the site's rows r x N to
// r x N + N - 1 and columns c x N to c x N + N - 1, N being tileSize.
struct Site
{
    static constexpr int DefaultTileSize = 128;
    static constexpr int MaxSlot = 3;
    // Limits from the memory a laptop can spare (about 1 GB): a site's readings take 8 bytes a
    // position, its picture 4 bytes a pixel, balancing several copies. A site beyond them is
    // refused before anything is read: a typing slip in a row or column must not take all the
    // memory of the machine. 16 Mi positions are 1,024 full surveys.
    static constexpr long long MaxPositions = 16LL * 1024 * 1024;
    // Every tile costs a file to read and its share of the balancing.
    static constexpr int MaxTiles = 4096;

    // Where the site lies, as a survey's georeference says it: the origin is the outer corner
    // of tile (0, 0) (0, 0 unless given), the bearing that of the rows' up direction about it;
    // the cell sizes, the coordinate system (epsg 0: none given) and the readings' unit.
    static Georeference defaultGeoreference();

    QString name;
    int tileSize = DefaultTileSize;
    Georeference georeference = defaultGeoreference();
    // The report's header fields (the site's name is name, not header.siteName).
    ReportHeader header;
    std::vector<SiteTile> tiles;
    // Steps applied to the assembled (and balanced) site as one raster, so that a line or a
    // window runs across tile borders.
    Recipe recipe;
    QJsonObject extra;

    // 1 + the largest row / column of a survey tile; 0 without them.
    int rows() const;
    int columns() const;
    int width() const { return columns() * tileSize; }
    int height() const { return rows() * tileSize; }
    // The index of the survey tile at (row, column), or -1.
    int tileAt(int row, int column) const;
    Raster::GeoTransform geoTransform() const;

    // How messages name a tile: its place in the list from 1, and its file.
    QString tileLabel(int index) const;

    bool operator==(const Site &o) const
    {
        return name == o.name && tileSize == o.tileSize && georeference == o.georeference &&
               header == o.header && tiles == o.tiles && recipe == o.recipe && extra == o.extra;
    }
};

// Everything that makes a site unusable, one message per fault naming the tile and the key;
// empty for a sound site. Whether the survey files exist is not checked here: a missing one
// only leaves its square empty.
QStringList siteProblems(const Site &site);
// The same, with the checks of each tile limited where reading the site file has already
// reported its fault: a tile whose row or column could not be read takes no part in the
// checks of places, and a tile that is not a JSON object in none.
enum class TileCheck
{
    All,
    NotPlace,
    None,
};
QStringList siteProblems(const Site &site, const std::vector<TileCheck> &checks);
// The message for a site of more than Site::MaxTiles tiles.
QString tooManyTiles(std::size_t count);

// True when a tile's file names a place inside the site's folder tree: a relative path
// that does not climb out of it through "..".
bool isInsideSiteFolder(const QString &file);
// The absolute path of a tile's file.
QString tileFilePath(const QString &siteFolder, const QString &file);
// The path to store for a survey picked by the user, relative to the site's folder; empty
// when the survey lies outside the site's folder tree.
QString relativeTilePath(const QString &siteFolder, const QString &surveyPath);
