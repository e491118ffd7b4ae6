// The site mosaic window's raster and point tiles: data from other programs placed by its own
// coordinates.
#include "sitemosaicwindow.h"

#include "foreigntiledialog.h"
#include "global.h"
#include "userdialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>

#include <algorithm>

namespace {
const QString kTitle = QStringLiteral("Site mosaic");
} // namespace

void SiteMosaicWindow::addRaster()
{
    addForeignTile(SiteTile::Kind::Raster);
}

void SiteMosaicWindow::addPoints()
{
    addForeignTile(SiteTile::Kind::Points);
}

void SiteMosaicWindow::addForeignTile(SiteTile::Kind kind)
{
    const bool raster = kind == SiteTile::Kind::Raster;
    // Every refusal below shows the same warning box with the window's title and an Ok button.
    auto warn = [this](const QString &text) {
        Global::dialogs().message(this, kTitle, text, UserDialogs::Icon::Warning, UserDialogs::Ok);
    };
    // Their coordinates mean nothing until the site has a place in a coordinate system.
    if (m_site.georeference.epsg <= 0) {
        warn(QStringLiteral("A raster or a file of points is placed by its own coordinates, in the site's "
                            "coordinate system: give the site's EPSG code and origin under Georeference "
                            "first."));
        return;
    }
    // The kind picks the dialog's title, its filter and its object name; only the first picked
    // file is used.
    const QStringList picked = chooseFiles(
        FileChooser::Mode::Open, raster ? QStringLiteral("Add raster") : QStringLiteral("Add points"),
        raster ? QStringLiteral("Rasters (*.tif *.tiff *.asc *.grd *.xyz *.img *.vrt);;All files (*)")
               : QStringLiteral("Points (*.csv *.txt);;All files (*)"),
        raster ? QStringLiteral("addRasterDialog") : QStringLiteral("addPointsDialog"));
    if (picked.isEmpty())
        return;
    const QString path = QFileInfo(picked.first()).absoluteFilePath();
    // Lets the next dialog start here while the site has no folder.
    m_lastSurveyFolder = QFileInfo(path).absolutePath();
    // A site with no folder yet takes this file's folder; the change to m_folder is undone below
    // if the tile cannot be placed.
    const QString folder = m_folder.isEmpty() ? QFileInfo(path).absolutePath() : m_folder;
    const QString relative = relativeTilePath(folder, path);
    // relativeTilePath gives an empty string for a file outside the folder, and such a file is
    // refused.
    if (relative.isEmpty()) {
        warn(QStringLiteral("A site holds only files in the folder of its site file (%1) and below it; %2 "
                            "was not added.")
                 .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(path)));
        return;
    }

    // Only point files pass a header, read by pointFileHeader; both kinds get the larger of the
    // site's two cell sizes.
    ForeignTileDialog options(kind, path, raster ? QStringList() : pointFileHeader(path),
                              std::max(m_site.georeference.cellH, m_site.georeference.cellV), this);
    if (Global::dialogs().exec(options) != QDialog::Accepted)
        return;
    SiteTile tile = options.tile();
    tile.file = relative;

    // Added only once it is read and placed: a file that cannot be leaves the site as it was.
    const Site before = m_site;
    const QString beforeFolder = m_folder;
    // The folder and tile go in before assembleSite, so the new tile is read along with the
    // others.
    m_folder = folder;
    m_site.tiles.push_back(tile);
    const int index = int(m_site.tiles.size()) - 1;
    m_assembly = assembleSite(m_site, m_folder, &m_foreignReader);
    // The tile counts as added only if its state is Placed and the assembled raster is not empty.
    if (m_assembly.tiles[std::size_t(index)] != SiteAssembly::TileState::Placed ||
        m_assembly.raster.isEmpty()) {
        const QString label = m_site.tileLabel(index);
        QStringList why;
        // Shown are this tile's messages, those starting with its label, and messages about no
        // tile in particular; other tiles' problems are left out.
        for (const QString &p : std::as_const(m_assembly.problems))
            if (p.startsWith(label) || !p.startsWith(QStringLiteral("Tile ")))
                why << p;
        m_site = before;
        m_folder = beforeFolder;
        reassemble(true);
        warn(QStringLiteral("%1 was not added:\n").arg(QFileInfo(path).fileName()) +
             why.join(QLatin1Char('\n')));
        return;
    }
    // With no tile before this one, showAssembly fits the view to the new tile instead of keeping
    // it.
    const bool first = m_site.tiles.size() == 1;
    showTiles();
    m_tiles->setCurrentRow(index);
    setModified(true);
    showAssembly(!first);
}
