#pragma once

#include "filechooser.h"
#include "foreigntiles.h"
#include "site.h"
#include "siteassembly.h"
#include "sitepicture.h"
#include "siteviewlayer.h"
#include "writeguard.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

class GeoreferenceEditor;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class RecipeEditor;
class SiteCanvas;
class SiteViewControls;
class UrlOpener;

// Tools > Site mosaic: surveys placed on a site's grid of tiles, assembled into one picture
// that can be panned and zoomed, levelled, saved as a site file, exported and reported.
class SiteMosaicWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteMosaicWindow)

public:
    // opener hands a written report to the desktop's viewer; without one the desktop's own.
    explicit SiteMosaicWindow(QWidget *parent = nullptr, UrlOpener *opener = nullptr);
    ~SiteMosaicWindow() override;

    const Site &site() const { return m_site; }
    QString sitePath() const { return m_path; }
    const SiteAssembly &assembly() const { return m_assembly; }
    // The site as drawn, exported and reported: the assembly processed by the site's recipe
    // (the assembly itself without a recipe, or when the recipe cannot be applied).
    const Raster &processed() const;
    RecipeEditor *recipeEditor() const { return m_recipe; }
    // Takes the steps of a recipe file in place of the site's, as one edit of the recipe; a
    // file that cannot be read is reported and the steps stay.
    void loadRecipeFile(const QString &path);
    // The whole site as drawn, one pixel per position; rebuilt only when the site or the
    // colours change.
    const QImage &picture() const { return m_picture; }
    // The view over the colours (relief, contours) and its controls.
    const SiteViewLayer &viewLayer() const { return m_viewLayer; }
    SiteViewControls *viewControls() const { return m_viewControls; }
    ClipRange clipRange() const { return m_clip; }
    SiteCanvas *canvas() const { return m_canvas; }
    QString readout() const;
    int selectedTile() const;
    bool isModified() const { return m_modified; }

    // The window's commands, as its buttons run them.
    void newSite();
    bool openSite();
    bool openSiteFile(const QString &path);
    bool saveSite();
    bool saveSiteAs();
    void addSurveys();
    // A raster or a file of points, placed by its own coordinates, after a small options step.
    void addRaster();
    void addPoints();
    void removeTile();
    void rotateTile();
    void mirrorTile();
    void balanceLevels();
    // Sets every tile's offset back to 0.
    void resetOffsets();
    void setTileOffset(int index, double offset);
    // Takes back the last move, offset change or balancing.
    void undo();
    bool canUndo() const { return !m_undo.empty(); }
    void exportSite();
    void reportSite();
    // Puts tile index at (row, column); a tile already there takes index's old place.
    void moveTile(int index, int row, int column);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildControls();
    QWidget *buildRecipe();
    // The recipe's steps in its editor, with nothing to undo.
    void showRecipe();
    // Applies the site's recipe to the assembly again.
    void processSite();
    // True, after a box saying so, when the recipe could not be applied.
    bool recipeRefused();
    void loadRecipe();
    void saveRecipe();
    // Reads every survey again and redraws; keepView leaves the pan and zoom as they are.
    void reassemble(bool keepView);
    // Shows m_assembly as it stands.
    void showAssembly(bool keepView);
    void redrawPicture();
    void showTiles();
    void showSelection();
    void setModified(bool modified);
    void showPoint(const QPointF &sitePoint);
    void showGeoreference();
    void takeGeoreference();
    bool confirmDiscard();
    bool writeTo(const QString &path);
    // The files chosen in the file dialog, which opens in surveyFolder(); empty when cancelled.
    QStringList chooseFiles(FileChooser::Mode mode, const QString &title, const QString &filter,
                            const QString &objectName, const QString &defaultSuffix = QString());
    QString surveyFolder() const;
    // The site file and its surveys: what no write of this window replaces.
    QStringList siteFiles() const;
    // The file chosen in a save dialog, once the write rule allows it and the user agrees to
    // replace it; empty otherwise (one box said why).
    QString chosenTarget(const QString &title, const QString &filter, const QString &objectName,
                         const QString &defaultSuffix, WriteGuard::Writes kind);
    int nextFreeColumn(int row, int column) const;
    void addForeignTile(SiteTile::Kind kind);
    // Keeps the site as it is now for undo(), before a change.
    void rememberForUndo();
    void clearUndo();

    Site m_site;
    QString m_path;   // the site file; empty for a site never saved
    QString m_folder; // where the tiles' paths start
    QString m_lastSurveyFolder; // where Add surveys last took files from
    SiteAssembly m_assembly;
    GdalTileReader m_foreignReader; // raster and point tiles
    Raster m_processed; // empty without a recipe, or when it could not be applied
    QString m_recipeError;
    RecipeEditor *m_recipe = nullptr;
    QImage m_picture;
    SiteViewLayer m_viewLayer;
    SiteViewControls *m_viewControls = nullptr;
    ClipRange m_clip;
    bool m_modified = false;
    QPointF m_lastPoint{-1, -1};

    SiteCanvas *m_canvas = nullptr;
    QListWidget *m_tiles = nullptr;
    QSpinBox *m_row = nullptr;
    QSpinBox *m_column = nullptr;
    QSpinBox *m_slot = nullptr;
    QDoubleSpinBox *m_offset = nullptr;
    QPushButton *m_undoButton = nullptr;
    std::vector<Site> m_undo; // the site before each change that undo() can take back
    QComboBox *m_scale = nullptr;
    QDoubleSpinBox *m_low = nullptr;
    QDoubleSpinBox *m_high = nullptr;
    QCheckBox *m_outlines = nullptr;
    GeoreferenceEditor *m_geo = nullptr;
    QLabel *m_readout = nullptr;
    QLabel *m_status = nullptr;
    QList<QPushButton *> m_tileButtons; // enabled only while a tile is chosen
    std::unique_ptr<UrlOpener> m_ownOpener;
    UrlOpener *m_opener = nullptr;
    bool m_openReport = true; // the report dialog's last choices
    int m_reportView = 0;
};
