/*
 * Builds one raster holding a whole site's readings, and records what became of each tile.
 * assembleSite first rejects a site that siteProblems faults. It then reads the raster and point
 * tiles in parallel through the given reader and grows the grid to cover their cells. Survey tiles
 * are grouped by file and slot, so each file is read once in its own parallel task, and placeTile
 * puts every tile of the group on its square. Last, raster and point tiles are laid over in site
 * order, owners records the tile each cell shows, and per-tile messages are appended to problems.
 */
#include "siteassembly.h"

#include "processingstep.h"
#include "surveygrid.h"
#include "surveyreader.h"

#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
double withOffset(double reading, double offset)
{
    // A reading of exactly 0 marks a position without reading, so no offset may turn it into one;
    // an offset of 0 leaves every reading as it is.
    if (reading == 0.0 || offset == 0.0)
        return reading;
    reading += offset;
    // A reading that the offset brings to exactly 0 is still a reading, stored as the
    // processing steps store one.
    return reading == 0.0 ? ZeroStandIn : reading;
}

// Reads the raster and point tiles, each on its own; a tile that cannot be read gets its
// message and no cells.
std::vector<ForeignTileData> readForeignTiles(const Site &site, const QString &siteFolder,
                                              const ForeignTileReader *foreign, SiteAssembly &result,
                                              std::vector<QString> &messages)
{
    // One slot per site tile, survey tiles included, so indices follow the site's order; survey
    // tiles' slots keep empty values, which every later loop skips.
    std::vector<ForeignTileData> data(site.tiles.size());
    std::vector<int> indices;
    for (std::size_t i = 0; i < site.tiles.size(); ++i)
        if (site.tiles[i].isForeign())
            indices.push_back(int(i));
    // Each task writes only data, result.tiles and messages at its own index, so no two tasks
    // touch the same element; messages must already be sized to the site's tiles.
    QtConcurrent::blockingMap(indices, [&](int i) {
        const SiteTile &tile = site.tiles[std::size_t(i)];
        const QString path = tileFilePath(siteFolder, tile.file);
        QString error;
        const QFileInfo info(path);
        // Unreadable is the default; only a path that does not exist gives Missing.
        SiteAssembly::TileState state = SiteAssembly::TileState::Unreadable;
        if (!info.exists()) {
            state = SiteAssembly::TileState::Missing;
            error = QStringLiteral("the file was not found");
        } else if (!info.isFile()) {
            error = QStringLiteral("it does not name a file");
        } else if (!foreign) {
            error = QStringLiteral("raster and point tiles are not read here");
        } else if (foreign->read(site, tile, path, data[std::size_t(i)], error)) {
            const ForeignTileData &d = data[std::size_t(i)];
            // Data is kept only for a non-empty rectangle with one value per cell, e.g. left -2,
            // right 3, top 0, bottom 4 needs exactly 5 × 4 = 20 values.
            if (d.right > d.left && d.bottom > d.top &&
                d.values.size() == std::size_t(d.right - d.left) * std::size_t(d.bottom - d.top))
                return;
            error = QStringLiteral("it covers no cell of the site");
        }
        // Emptying the values makes the grid growth and the overlay below skip this tile.
        data[std::size_t(i)] = ForeignTileData();
        result.tiles[std::size_t(i)] = state;
        messages[std::size_t(i)] = QStringLiteral("%1: %2; it is left out.").arg(site.tileLabel(i), error);
    });
    return data;
}
} // namespace

// Each survey position (v, h) is mirrored first (h becomes n-1-h), then turned; with n = 4 and
// rotate 90, (0, 0) lands at row 0, column 3, so the survey's top row becomes the square's right
// column. A rotate other than 90, 180 or 270 places the tile unturned.
void placeTile(const SurveyGrid &grid, const SiteTile &tile, int tileSize, Raster &raster, int originTop,
               int originLeft)
{
    const int n = tileSize;
    // The square's first cell in raster terms: the tile's place in the site grid moved by the
    // raster's origin, which assembleSite passes as minus its top and left.
    const int top = originTop + tile.row * n;
    const int left = originLeft + tile.column * n;
    for (int v = 0; v < n; ++v) {
        for (int h = 0; h < n; ++h) {
            const int hm = tile.mirror ? n - 1 - h : h;
            int r = v;
            int c = hm;
            switch (tile.rotate) {
            case 90:
                r = hm;
                c = n - 1 - v;
                break;
            case 180:
                r = n - 1 - v;
                c = n - 1 - hm;
                break;
            case 270:
                r = n - 1 - hm;
                c = v;
                break;
            default:
                break;
            }
            raster.set(top + r, left + c, withOffset(grid.at(v, h), tile.offset));
        }
    }
}

// owners stores tile indices as std::int16_t with -1 for none, so every index must fit below that
// type's maximum.
static_assert(Site::MaxTiles < 32767, "a tile's index must fit the owners' cells");

// With owners the answer is read straight from them. Without, the raster cell is moved back to the
// site's cell and divided by tileSize to find the square, e.g. tileSize 128, top 0, row 130 gives
// square row 1.
int SiteAssembly::tileAt(const Site &site, int row, int column) const
{
    if (!owners.empty())
        return row >= 0 && column >= 0 && row < raster.height() && column < raster.width()
                   ? owners[std::size_t(row) * std::size_t(raster.width()) + std::size_t(column)]
                   : -1;
    // Widened to long long so adding a large top or left cannot overflow int.
    const long long r = (long long)row + top, c = (long long)column + left;
    // Negative cells are refused here because integer division would round -1 to square 0.
    if (r < 0 || c < 0 || site.tileSize <= 0)
        return -1;
    return site.tileAt(int(r / site.tileSize), int(c / site.tileSize));
}

// The steps run in order: faults, raster and point tiles, the grid's size and geotransform,
// surveys, then the overlay; each later step relies on the raster and result.top/left set before
// it.
SiteAssembly assembleSite(const Site &site, const QString &siteFolder, const ForeignTileReader *foreign)
{
    SiteAssembly result;
    // A site with faults is not assembled: its size may be beyond any memory.
    result.problems = siteProblems(site);
    if (!result.problems.isEmpty()) {
        // Every tile is marked Unreadable so tiles keeps one entry per site tile even when nothing
        // is read.
        result.tiles.assign(site.tiles.size(), SiteAssembly::TileState::Unreadable);
        return result;
    }
    // All tiles start Placed; the reading steps change a tile's state only when it fails.
    result.tiles.assign(site.tiles.size(), SiteAssembly::TileState::Placed);
    std::vector<QString> messages(site.tiles.size());
    const std::vector<ForeignTileData> foreignData =
        readForeignTiles(site, siteFolder, foreign, result, messages);

    // The grid grows by whole cells to take in every raster and point tile.
    long long top = 0, left = 0, bottom = site.height(), right = site.width();
    // The bounds start as the survey grid itself, so the raster always holds every square; e.g. a
    // 256 by 256 site with a raster tile whose left is -10 gives left -10 and a width of 266.
    for (const ForeignTileData &d : foreignData) {
        if (d.values.empty())
            continue;
        top = std::min<long long>(top, d.top);
        left = std::min<long long>(left, d.left);
        bottom = std::max<long long>(bottom, d.bottom);
        right = std::max<long long>(right, d.right);
    }
    // The product is taken in double so two large spans cannot overflow before the comparison.
    if (double(bottom - top) * double(right - left) > double(Site::MaxPositions)) {
        result.problems << QStringLiteral("The site's tiles span %1 by %2 cells, more than %3 positions.")
                               .arg(right - left)
                               .arg(bottom - top)
                               .arg(Site::MaxPositions);
        result.tiles.assign(site.tiles.size(), SiteAssembly::TileState::Unreadable);
        return result;
    }
    // Both fit int here since the span check above passed; they are negative when the grid grew
    // north or west.
    result.top = int(top);
    result.left = int(left);
    result.raster = Raster(int(right - left), int(bottom - top));
    const Raster::GeoTransform g = site.geoTransform();
    Raster::GeoTransform grown = g;
    // The affine origin moves by left columns and top rows through the column and row terms of the
    // geotransform; cell sizes and rotation terms stay as the site gives them.
    grown[0] = g[0] + double(left) * g[1] + double(top) * g[2];
    grown[3] = g[3] + double(left) * g[4] + double(top) * g[5];
    result.raster.setGeoTransform(grown);
    result.raster.setEpsg(site.georeference.epsg);

    // Each survey file is read once, however many tiles name it (in one slot).
    std::vector<std::vector<int>> groups;
    {
        // A key is the resolved path together with the slot, so one file named in two slots forms
        // two groups and is read twice.
        QHash<QPair<QString, int>, std::size_t> groupOf;
        for (std::size_t i = 0; i < site.tiles.size(); ++i) {
            const SiteTile &tile = site.tiles[i];
            if (tile.isForeign())
                continue;
            const QPair<QString, int> key(tileFilePath(siteFolder, tile.file), tile.slot);
            const auto found = groupOf.constFind(key);
            if (found == groupOf.constEnd()) {
                // The group's index is recorded before the push, so it equals the new group's
                // position in groups.
                groupOf.insert(key, groups.size());
                groups.push_back({int(i)});
            } else {
                groups[*found].push_back(int(i));
            }
        }
    }
    // Each task reads into its own grid and writes only its tiles' squares of the raster,
    // which no other tile shares.
    QtConcurrent::blockingMap(groups, [&](const std::vector<int> &group) {
        // Every tile in the group shares path and slot, so the first tile's file and slot stand
        // for all of them.
        const SiteTile &first = site.tiles[std::size_t(group.front())];
        const QString path = tileFilePath(siteFolder, first.file);
        // A refusal gives every tile of the group the same state and message, since they share the
        // one read.
        auto refuse = [&](SiteAssembly::TileState state, const QString &what) {
            for (int i : group) {
                result.tiles[std::size_t(i)] = state;
                messages[std::size_t(i)] =
                    QStringLiteral("%1: %2; its square is left empty.").arg(site.tileLabel(i), what);
            }
        };
        const QFileInfo info(path);
        // exists() follows links, so a link whose target is gone fails it but passes isSymLink and
        // reaches the link message below.
        if (!info.exists() && !info.isSymLink())
            return refuse(SiteAssembly::TileState::Missing, QStringLiteral("the survey file was not found"));
        if (info.isDir())
            return refuse(SiteAssembly::TileState::Unreadable,
                          QStringLiteral("it names a folder, not a survey file"));
        if (!info.isFile())
            return refuse(SiteAssembly::TileState::Unreadable,
                          info.exists()
                              ? QStringLiteral("it names a device, pipe or socket, not a survey file")
                              : QStringLiteral("it is a link to a file that is not there"));
        // Each task owns its grid, so no reading state is shared between tasks.
        auto grid = std::make_unique<SurveyGrid>();
        SurveyReader reader(*grid, first.slot);
        const SurveyReader::Status status = reader.readAll(path);
        // Any status but Finished refuses the group; Overflow has its own wording, any other
        // failure uses the reader's description.
        if (status != SurveyReader::Status::Finished) {
            const QString why = status == SurveyReader::Status::Overflow
                                    ? QStringLiteral("it holds a number too large for a reading")
                                    : reader.error().description;
            return refuse(SiteAssembly::TileState::Unreadable,
                          QStringLiteral("the survey cannot be read (%1)").arg(why));
        }
        for (int i : group)
            placeTile(*grid, site.tiles[std::size_t(i)], site.tileSize, result.raster, -result.top,
                      -result.left);
    });

    // Raster and point tiles in the site's order, each over the tiles before it and under a
    // later survey's square.
    const int squareRows = site.rows(), squareColumns = site.columns();
    // The survey tile at each square; when two survey tiles name one square, the later one is
    // written last and owns it.
    std::vector<int> squareOwner(std::size_t(squareRows) * std::size_t(squareColumns), -1);
    for (std::size_t i = 0; i < site.tiles.size(); ++i)
        if (!site.tiles[i].isForeign())
            squareOwner[std::size_t(site.tiles[i].row) * std::size_t(squareColumns) +
                        std::size_t(site.tiles[i].column)] = int(i);
    const bool anyForeign =
        std::any_of(site.tiles.begin(), site.tiles.end(), [](const SiteTile &t) { return t.isForeign(); });
    const std::size_t rasterWidth = std::size_t(result.raster.width());
    // owners is filled only when some raster or point tile exists; tileAt then reads it instead of
    // working out squares.
    if (anyForeign) {
        // Which tile each cell shows: the squares first, then what the raster and point tiles
        // put over them.
        result.owners.assign(rasterWidth * std::size_t(result.raster.height()), -1);
        const int n = site.tileSize;
        for (std::size_t i = 0; i < site.tiles.size(); ++i) {
            const SiteTile &t = site.tiles[i];
            if (t.isForeign())
                continue;
            for (int r = 0; r < n; ++r) {
                // Raster offset of the square's row r: site row t.row * n + r less result.top,
                // times the raster width, plus the square's first column less result.left.
                const std::size_t at = std::size_t(t.row * n + r - result.top) * rasterWidth +
                                       std::size_t(t.column * n - result.left);
                std::fill_n(result.owners.begin() + std::ptrdiff_t(at), n, std::int16_t(i));
            }
        }
    }
    // Raster and point tiles are laid in site order, so a later one overwrites an earlier one
    // where both have readings.
    for (std::size_t i = 0; i < foreignData.size(); ++i) {
        const ForeignTileData &d = foreignData[i];
        if (d.values.empty())
            continue;
        const int width = d.right - d.left;
        const int n = site.tileSize;
        for (int r = d.top; r < d.bottom; ++r) {
            for (int c = d.left; c < d.right; ++c) {
                const double value =
                    d.values[std::size_t(r - d.top) * std::size_t(width) + std::size_t(c - d.left)];
                // NaN means no reading, so the cell keeps whatever a survey or earlier tile put
                // there.
                if (std::isnan(value))
                    continue;
                // A cell inside the survey grid is skipped only when its square belongs to a
                // survey tile later than this one; e.g. for foreign tile 2, owner 5 keeps the
                // survey reading, owner 1 or -1 is overwritten. The r and c tests keep negative
                // cells from dividing into square 0.
                if (r >= 0 && c >= 0 && r / n < squareRows && c / n < squareColumns &&
                    squareOwner[std::size_t(r / n) * std::size_t(squareColumns) + std::size_t(c / n)] >
                        int(i))
                    continue;
                // A reading of exactly 0 from a raster or point file becomes ZeroStandIn before
                // the offset, so it is kept as a reading rather than an empty cell.
                result.raster.set(r - result.top, c - result.left,
                                  withOffset(value == 0.0 ? ZeroStandIn : value, site.tiles[i].offset));
                result.owners[std::size_t(r - result.top) * rasterWidth + std::size_t(c - result.left)] =
                    std::int16_t(i);
            }
        }
    }

    // Tile messages follow the site's tile order, after any site problems.
    for (const QString &m : messages)
        if (!m.isEmpty())
            result.problems << m;
    return result;
}
