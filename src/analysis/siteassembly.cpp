#include "siteassembly.h"

#include "processingstep.h"
#include "surveygrid.h"
#include "surveyreader.h"

#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QtConcurrent/QtConcurrentMap>

#include <memory>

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

    // Each survey file is read once, however many tiles name it (in one slot).
    std::vector<std::vector<int>> groups;
    {
        QHash<QPair<QString, int>, std::size_t> groupOf;
        for (std::size_t i = 0; i < site.tiles.size(); ++i) {
            const SiteTile &tile = site.tiles[i];
            const QPair<QString, int> key(tileFilePath(siteFolder, tile.file), tile.slot);
            const auto found = groupOf.constFind(key);
            if (found == groupOf.constEnd()) {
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
        const SiteTile &first = site.tiles[std::size_t(group.front())];
        const QString path = tileFilePath(siteFolder, first.file);
        auto refuse = [&](SiteAssembly::TileState state, const QString &what) {
            for (int i : group) {
                result.tiles[std::size_t(i)] = state;
                messages[std::size_t(i)] =
                    QStringLiteral("%1: %2; its square is left empty.").arg(site.tileLabel(i), what);
            }
        };
        const QFileInfo info(path);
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
        auto grid = std::make_unique<SurveyGrid>();
        SurveyReader reader(*grid, first.slot);
        const SurveyReader::Status status = reader.readAll(path);
        if (status != SurveyReader::Status::Finished) {
            const QString why = status == SurveyReader::Status::Overflow
                                    ? QStringLiteral("it holds a number too large for a reading")
                                    : reader.error().description;
            return refuse(SiteAssembly::TileState::Unreadable,
                          QStringLiteral("the survey cannot be read (%1)").arg(why));
        }
        for (int i : group)
            placeTile(*grid, site.tiles[std::size_t(i)], site.tileSize, result.raster);
    });

    for (const QString &m : messages)
        if (!m.isEmpty())
            result.problems << m;
    return result;
}
