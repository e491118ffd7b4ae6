#include "siteassembly.h"

#include "processingstep.h"
#include "surveygrid.h"
#include "surveyreader.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>

#include <memory>
#include <numeric>

void placeTile(const SurveyGrid &grid, const SiteTile &tile, int tileSize, Raster &raster)
{
    const int n = tileSize;
    const int top = tile.row * n;
    const int left = tile.column * n;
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
            double reading = grid.at(v, h);
            if (reading != 0.0 && tile.offset != 0.0) {
                reading += tile.offset;
                // A reading that the offset brings to exactly 0 is still a reading, stored
                // as the processing steps store one.
                if (reading == 0.0)
                    reading = ZeroStandIn;
            }
            raster.set(top + r, left + c, reading);
        }
    }
}

SiteAssembly assembleSite(const Site &site, const QString &siteFolder)
{
    SiteAssembly result;
    // A site with faults is not assembled: its size may be beyond any memory.
    result.problems = siteProblems(site);
    if (!result.problems.isEmpty()) {
        result.tiles.assign(site.tiles.size(), SiteAssembly::TileState::Unreadable);
        return result;
    }
    result.raster = Raster(site.width(), site.height());
    result.raster.setGeoTransform(site.geoTransform());
    result.raster.setEpsg(site.epsg);
    result.tiles.assign(site.tiles.size(), SiteAssembly::TileState::Placed);
    std::vector<QString> messages(site.tiles.size());

    std::vector<int> indices(site.tiles.size());
    std::iota(indices.begin(), indices.end(), 0);
    // Each task reads into its own grid and writes only its tile's square of the raster,
    // which no other tile shares.
    QtConcurrent::blockingMap(indices, [&](int i) {
        const SiteTile &tile = site.tiles[std::size_t(i)];
        const QString path = tileFilePath(siteFolder, tile.file);
        if (!QFileInfo(path).isFile()) {
            result.tiles[std::size_t(i)] = SiteAssembly::TileState::Missing;
            messages[std::size_t(i)] =
                QStringLiteral("%1: the survey file was not found; its square is left empty.")
                    .arg(site.tileLabel(i));
            return;
        }
        auto grid = std::make_unique<SurveyGrid>();
        SurveyReader reader(*grid, tile.slot);
        const SurveyReader::Status status = reader.readAll(path);
        if (status != SurveyReader::Status::Finished) {
            const QString why = status == SurveyReader::Status::Overflow
                                    ? QStringLiteral("it holds a number too large for a reading")
                                    : reader.error().description;
            result.tiles[std::size_t(i)] = SiteAssembly::TileState::Unreadable;
            messages[std::size_t(i)] =
                QStringLiteral("%1: the survey cannot be read (%2); its square is left empty.")
                    .arg(site.tileLabel(i), why);
            return;
        }
        placeTile(*grid, tile, site.tileSize, result.raster);
    });

    for (const QString &m : messages)
        if (!m.isEmpty())
            result.problems << m;
    return result;
}
