/*
 * Answers questions about a site's layout and checks a site for faults before anything is read.
 * rows, columns and tileAt look only at survey tiles, since raster and point tiles have no place
 * in the grid of tiles. siteProblems gathers every fault into one list. It checks the header, tile
 * size, cells and EPSG code, then each tile as far as the caller allows, places taken twice, and a
 * grid too large in positions. The path helpers keep tile files relative and inside the site's
 * folder.
 */
#include "site.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <climits>
#include <cmath>

int Site::rows() const
{
    int n = 0;
    for (const SiteTile &t : tiles)
        if (!t.isForeign())
            n = std::max(n, t.row < INT_MAX ? t.row + 1 : INT_MAX);
    return n;
}

int Site::columns() const
{
    int n = 0;
    for (const SiteTile &t : tiles)
        if (!t.isForeign())
            n = std::max(n, t.column < INT_MAX ? t.column + 1 : INT_MAX);
    return n;
}

int Site::tileAt(int row, int column) const
{
    // The first survey tile at the place is returned, so with a place taken twice, which
    // siteProblems reports, the earlier tile wins.
    for (std::size_t i = 0; i < tiles.size(); ++i)
        if (!tiles[i].isForeign() && tiles[i].row == row && tiles[i].column == column)
            return int(i);
    return -1;
}

Georeference Site::defaultGeoreference()
{
    Georeference g;
    g.originNorthing = 0;
    return g;
}

Raster::GeoTransform Site::geoTransform() const
{
    return georeference.geoTransform();
}

QString Site::tileLabel(int index) const
{
    const QString number = QStringLiteral("Tile %1").arg(index + 1);
    // A negative or too large index gets only its number, so messages need not check the index.
    // Index 4 with file "a.txt" gives "Tile 5 (a.txt)".
    if (index < 0 || index >= int(tiles.size()) || tiles[std::size_t(index)].file.isEmpty())
        return number;
    return number + QStringLiteral(" (%1)").arg(tiles[std::size_t(index)].file);
}

namespace {
// A raster or point tile: its file, its settings, and the site's place in the world that
// its coordinates are read in.
QStringList foreignTileProblems(const Site &site, const SiteTile &t, const QString &tile)
{
    QStringList problems;
    // Faults about the file and the coordinate system are reported under the tile's own file key,
    // "raster" or "points".
    const char *fileKey = t.kind == SiteTile::Kind::Raster ? "raster" : "points";
    auto fault = [&](const char *key, const QString &what) {
        problems << QStringLiteral("%1, key \"%2\": %3").arg(tile, QLatin1String(key), what);
    };
    if (t.file.isEmpty())
        fault(fileKey, QStringLiteral("no file is given."));
    else if (!isInsideSiteFolder(t.file))
        fault(fileKey, QStringLiteral("the path must stay inside the site's folder (relative, not "
                                      "climbing out through \"..\")."));
    // epsg 0 means none is given, and a tile's own coordinates cannot be placed on the site
    // without it.
    if (site.georeference.epsg <= 0)
        fault(fileKey, QStringLiteral("a tile placed by its own coordinates needs the site's \"epsg\" "
                                      "and \"origin\"."));
    if (t.kind == SiteTile::Kind::Raster) {
        if (t.resample != QLatin1String("nearest") && t.resample != QLatin1String("bilinear"))
            fault("resample", QStringLiteral("\"%1\" is not \"nearest\" or \"bilinear\".").arg(t.resample));
        return problems;
    }
    // Exactly three entries, each a non-empty name or a whole number from 1 to 10000; 2.5 fails
    // the floor test and 0 the range test.
    bool columnsOk = t.columns.size() == 3;
    for (const QJsonValue &c : t.columns)
        columnsOk = columnsOk && ((c.isString() && !c.toString().isEmpty()) ||
                                  (c.isDouble() && c.toDouble() >= 1 && c.toDouble() <= 10000 &&
                                   c.toDouble() == std::floor(c.toDouble())));
    if (!columnsOk)
        fault("columns", QStringLiteral("give the easting, northing and reading columns, each a name or a "
                                        "number from 1."));
    if (t.grid != QLatin1String("invdist") && t.grid != QLatin1String("nearest"))
        fault("grid", QStringLiteral("\"%1\" is not \"invdist\" or \"nearest\".").arg(t.grid));
    // Written as !(power > 0) so that NaN is refused too.
    if (!(t.power > 0) || t.power > 100)
        fault("power", QStringLiteral("%1 is not a number above 0 and up to 100.").arg(t.power));
    // !(radius >= 0) catches NaN, and isfinite catches infinity.
    if (!(t.radius >= 0) || !std::isfinite(t.radius))
        fault("radius", QStringLiteral("%1 is not a distance of 0 or more.").arg(t.radius));
    return problems;
}
} // namespace

QString tooManyTiles(std::size_t count)
{
    return QStringLiteral("The site has %1 tiles; a site may have at most %2.")
        .arg(count)
        .arg(Site::MaxTiles);
}

QStringList siteProblems(const Site &site)
{
    // Every tile gets every check.
    return siteProblems(site, std::vector<TileCheck>(site.tiles.size(), TileCheck::All));
}

QStringList siteProblems(const Site &site, const std::vector<TileCheck> &checks)
{
    // The header's limits keep its fields fit for a report (the name, older than them, is
    // only cut short on the page).
    QStringList problems = site.header.problems();
    if (site.tileSize < 1 || site.tileSize > 129)
        problems
            << QStringLiteral("Key \"tileSize\": %1 is not a whole number from 1 to 129.").arg(site.tileSize);
    // Negated comparisons so that a NaN cell size is refused as well.
    if (!(site.georeference.cellH > 0) || !(site.georeference.cellV > 0))
        problems << QStringLiteral("Key \"cell\": both sizes must be numbers above 0.");
    if (site.georeference.epsg < 0)
        problems
            << QStringLiteral("Key \"epsg\": %1 is not a positive whole number.").arg(site.georeference.epsg);

    // With too many tiles the per-tile checks are skipped, leaving this message after the
    // site-wide ones.
    if (site.tiles.size() > std::size_t(Site::MaxTiles)) {
        problems << tooManyTiles(site.tiles.size());
        return problems;
    }

    QHash<qint64, int> places;
    int tallest = -1;
    int widest = -1;
    for (std::size_t i = 0; i < site.tiles.size(); ++i) {
        const SiteTile &t = site.tiles[i];
        // A checks list shorter than tiles leaves the remaining tiles at All.
        const TileCheck check = i < checks.size() ? checks[i] : TileCheck::All;
        if (check == TileCheck::None)
            continue;
        const QString tile = site.tileLabel(int(i));
        auto fault = [&](const char *key, const QString &what) {
            problems << QStringLiteral("%1, key \"%2\": %3").arg(tile, QLatin1String(key), what);
        };
        // Raster and point tiles have no row or column, so they skip the place and size checks
        // below.
        if (t.isForeign()) {
            problems << foreignTileProblems(site, t, tile);
            continue;
        }
        if (t.file.isEmpty())
            fault("file", QStringLiteral("no survey file is given."));
        else if (!isInsideSiteFolder(t.file))
            fault("file", QStringLiteral("the path must stay inside the site's folder (relative, not "
                                         "climbing out through \"..\")."));
        if (t.slot < 0 || t.slot > Site::MaxSlot)
            fault("slot", QStringLiteral("%1 is not a slot from 0 to %2.").arg(t.slot).arg(Site::MaxSlot));
        if (t.rotate != 0 && t.rotate != 90 && t.rotate != 180 && t.rotate != 270)
            fault("rotate", QStringLiteral("%1 is not 0, 90, 180 or 270.").arg(t.rotate));
        if (t.row < 0)
            fault("row", QStringLiteral("%1 is below 0.").arg(t.row));
        if (t.column < 0)
            fault("column", QStringLiteral("%1 is below 0.").arg(t.column));
        // Negative places and tiles marked NotPlace take no part in the duplicate and size checks.
        if (t.row < 0 || t.column < 0 || check == TileCheck::NotPlace)
            continue;

        // Row in the high 32 bits and column in the low; both are 0 or more here, so each pair
        // gives its own key. Row 1, column 2 is 4294967298.
        const qint64 place = (qint64(t.row) << 32) | qint64(t.column);
        const auto taken = places.constFind(place);
        if (taken != places.constEnd())
            problems << QStringLiteral(
                            "%1, keys \"row\" and \"column\": row %2, column %3 is already taken by %4.")
                            .arg(tile)
                            .arg(t.row)
                            .arg(t.column)
                            .arg(QStringLiteral("tile %1").arg(*taken + 1));
        else
            places.insert(place, int(i));
        // tallest and widest hold the tiles with the largest row and column, so the message can
        // name the tile that pushes the site over the limit.
        if (tallest < 0 || t.row > site.tiles[std::size_t(tallest)].row)
            tallest = int(i);
        if (widest < 0 || t.column > site.tiles[std::size_t(widest)].column)
            widest = int(i);
    }

    // widest is set together with tallest, so both are valid here. tileSize > 0 skips a size that
    // was already reported.
    if (tallest >= 0 && site.tileSize > 0) {
        const long long rows = site.tiles[std::size_t(tallest)].row + 1LL;
        const long long columns = site.tiles[std::size_t(widest)].column + 1LL;
        // Computed in double, so huge rows or columns cannot overflow. Rows 100, columns 20 and
        // tileSize 128 give 100 x 20 x 16384 = 32,768,000 positions, above the limit of
        // 16,777,216.
        if (double(rows) * double(columns) * site.tileSize * site.tileSize > double(Site::MaxPositions)) {
            // The fault is put on the key of the larger dimension; a tie names the row.
            const bool byRow = rows >= columns;
            const int index = byRow ? tallest : widest;
            const double positions = double(rows) * double(columns) * site.tileSize * site.tileSize;
            problems << QStringLiteral("%1, key \"%2\": %3 makes the site larger than %4 positions "
                                       "(%5 by %6 tiles of %7 by %7 are %8 positions).")
                            .arg(site.tileLabel(index),
                                 byRow ? QStringLiteral("row") : QStringLiteral("column"))
                            .arg(byRow ? rows - 1 : columns - 1)
                            .arg(Site::MaxPositions)
                            .arg(rows)
                            .arg(columns)
                            .arg(site.tileSize)
                            .arg(positions, 0, 'f', 0);
        }
    }
    return problems;
}

bool isInsideSiteFolder(const QString &file)
{
    // Absolute paths are refused at once, before any cleaning.
    if (file.isEmpty() || !QDir::isRelativePath(file))
        return false;
    // cleanPath folds "a/../.." to ".." and "a/.." to ".". Climbing out through a subfolder and
    // naming the folder itself are both caught.
    const QString clean = QDir::cleanPath(file);
    return clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../")) &&
           clean != QLatin1String(".");
}

QString tileFilePath(const QString &siteFolder, const QString &file)
{
    // QDir::filePath leaves an absolute file as it is; cleanPath removes "." and ".." parts.
    return QDir::cleanPath(QDir(siteFolder).filePath(file));
}

QString relativeTilePath(const QString &siteFolder, const QString &surveyPath)
{
    // A survey outside the folder gives a path starting with "../", which the check turns into an
    // empty result.
    const QString relative = QDir(siteFolder).relativeFilePath(surveyPath);
    return isInsideSiteFolder(relative) ? relative : QString();
}
