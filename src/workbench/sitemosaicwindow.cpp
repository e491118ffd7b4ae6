/*
 * Runs the site mosaic window: surveys placed on a grid of squares, with raster and point tiles
 * placed by their coordinates, are assembled into one raster, run through the site's recipe, drawn
 * on the canvas, and saved, exported or reported. Most edits take one path: change m_site, rebuild
 * the tile list with showTiles, mark the site modified, then reassemble. Reassembling rebuilds
 * m_assembly, reapplies the recipe and redraws m_picture, the image the canvas reads through a
 * pointer. Moves, offsets and balancing first push a copy of the whole site for undo. Tile paths
 * are stored relative to m_folder, the site file's folder, and writeTo rebases them when the site
 * is saved elsewhere.
 */
#include "sitemosaicwindow.h"

#include "appicons.h"
#include "designfont.h"
#include "filechooser.h"
#include "georeferenceeditor.h"
#include "global.h"
#include "numberconv.h"
#include "rangespinbox.h"
#include "reportheaderfields.h"
#include "secondviewchoice.h"
#include "sessionstate.h"
#include "sitebalance.h"
#include "sitecanvas.h"
#include "siteviewcontrols.h"
#include "siteexporter.h"
#include "sitefile.h"
#include "sitereport.h"
#include "siteview.h"
#include "surveyexporter.h"
#include "surveygrid.h"
#include "surveyreader.h"
#include "urlopener.h"
#include "userdialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
const QString kTitle = QStringLiteral("Site mosaic");

// Two decimals: offsets and coordinates beyond them only add noise to a read-out.
QString figure(double x)
{
    // Rounds to hundredths before formatting: 1.236 becomes 123.6, rounds to 124 and reads 1.24.
    return numberText(std::round(x * 100) / 100);
}

} // namespace

// Without an opener the window makes and owns a desktop one. m_opener is set from
// m_ownOpener.get(), so m_ownOpener must be declared before m_opener to be built first.
SiteMosaicWindow::SiteMosaicWindow(QWidget *parent, UrlOpener *opener)
    : QWidget(parent,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint),
      m_ownOpener(opener ? nullptr : std::make_unique<DesktopUrlOpener>()),
      m_opener(opener ? opener : m_ownOpener.get())
{
    setObjectName(QStringLiteral("SiteMosaicWindow"));
    setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    setWindowIcon(QIcon(AppIcons::program()));

    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    // buildControls runs before the canvas exists; it sets its fields' starting values before
    // connecting their signals, so none of them redraws onto a missing canvas.
    row->addWidget(buildControls(), 0);
    m_canvas = new SiteCanvas(this);
    // The canvas gets pointers to these two members, not copies, so the window must keep them in
    // place; redrawPicture fills m_picture and then updates the canvas.
    m_canvas->setSite(&m_site, &m_picture);
    row->addWidget(m_canvas, 1);
    row->addWidget(buildRecipe(), 0);
    layout->addLayout(row, 1);

    m_readout = new QLabel(this);
    m_readout->setObjectName(QStringLiteral("readout"));
    // Reserves the width of a long sample read-out so the label is wide enough for one.
    m_readout->setMinimumWidth(
        m_readout->fontMetrics().horizontalAdvance(QStringLiteral("Tile 100 r10c10.txt   H 127   V 127   E "
                                                                  "-1234567.25   N -1234567.25   Reading "
                                                                  "-1234.56   ")));
    m_readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_readout);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    connect(m_canvas, &SiteCanvas::hovered, this, &SiteMosaicWindow::showPoint);
    connect(m_canvas, &SiteCanvas::left, this, [this] {
        // (-1, -1) marks that no point is shown: redrawPicture and takeGeoreference refresh the
        // read-out only when x is not negative.
        m_lastPoint = QPointF(-1, -1);
        m_readout->clear();
    });
    connect(m_canvas, &SiteCanvas::clicked, this, [this](const QPointF &p) {
        // A click selects the tile under it, or clears the choice over no tile; the list's row
        // change then runs showSelection.
        const std::optional<SitePoint> s = sitePointAt(m_site, m_assembly, p);
        m_tiles->setCurrentRow(s ? s->tile : -1);
    });
    // A tile dragged on the canvas goes through moveTile, so it swaps with a tile already on that
    // square and can be undone.
    connect(m_canvas, &SiteCanvas::tileDropped, this, &SiteMosaicWindow::moveTile);

    resize(1280, 760);
    // Called last, since it fills the list, editors, status line and canvas built above, and fits
    // the view to the empty site.
    newSite();
}

SiteMosaicWindow::~SiteMosaicWindow() = default;

QWidget *SiteMosaicWindow::buildControls()
{
    auto *panel = new QWidget(this);
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    // Makes a named push button; a null run leaves it unconnected so it can be wired by hand
    // further down.
    auto button = [&](const char *name, const QString &text, void (SiteMosaicWindow::*run)(),
                      const QString &tip = QString()) {
        auto *b = new QPushButton(text, panel);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        if (run)
            connect(b, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
        return b;
    };
    auto *files = new QGridLayout;
    files->addWidget(button("newButton", QStringLiteral("New"), &SiteMosaicWindow::newSite), 0, 0);
    files->addWidget(
        button("openButton", QStringLiteral("Open..."), static_cast<void (SiteMosaicWindow::*)()>(nullptr)),
        0, 1);
    files->addWidget(
        button("saveButton", QStringLiteral("Save"), static_cast<void (SiteMosaicWindow::*)()>(nullptr)), 1,
        0);
    files->addWidget(button("saveAsButton", QStringLiteral("Save as..."),
                            static_cast<void (SiteMosaicWindow::*)()>(nullptr)),
                     1, 1);
    box->addLayout(files);

    auto *tilesBox = new QGroupBox(QStringLiteral("Tiles"), panel);
    auto *tiles = new QVBoxLayout(tilesBox);
    tiles->addWidget(button("addButton", QStringLiteral("Add surveys..."), &SiteMosaicWindow::addSurveys,
                            QStringLiteral("Pick survey files; each goes to the next free square")));
    auto *foreign = new QHBoxLayout;
    foreign->addWidget(
        button("addRasterButton", QStringLiteral("Add raster..."), &SiteMosaicWindow::addRaster,
               QStringLiteral("A GeoTIFF, ASCII or Surfer grid, placed by its own coordinates")));
    foreign->addWidget(button("addPointsButton", QStringLiteral("Add points..."),
                              &SiteMosaicWindow::addPoints,
                              QStringLiteral("A CSV file of points, gridded into the site's cells")));
    tiles->addLayout(foreign);
    m_tiles = new QListWidget(tilesBox);
    m_tiles->setObjectName(QStringLiteral("tileList"));
    m_tiles->setMinimumHeight(120);
    tiles->addWidget(m_tiles);
    auto *place = new QFormLayout;
    m_row = new RangeSpinBox(tilesBox);
    m_row->setObjectName(QStringLiteral("rowField"));
    m_column = new RangeSpinBox(tilesBox);
    m_column->setObjectName(QStringLiteral("columnField"));
    m_slot = new RangeSpinBox(tilesBox);
    m_slot->setObjectName(QStringLiteral("slotField"));
    // Starts at slot 1; the value applies to surveys added next and, with a survey tile chosen, to
    // that tile.
    m_slot->setRange(0, Site::MaxSlot);
    m_slot->setValue(1);
    m_slot->setToolTip(QStringLiteral("The slot the survey is read in; new surveys take this one"));
    // Keyboard tracking is off so a typed value acts only once it is committed: typing 12 moves
    // the tile once, to 12, not first to 1 and then to 12.
    for (QSpinBox *s : {m_row, m_column}) {
        s->setRange(0, 999);
        s->setKeyboardTracking(false);
        s->setToolTip(QStringLiteral("The chosen tile's place; a tile already there changes places with it"));
    }
    place->addRow(QStringLiteral("Row"), m_row);
    place->addRow(QStringLiteral("Column"), m_column);
    place->addRow(QStringLiteral("Slot"), m_slot);
    m_offset = new RangeDoubleSpinBox(tilesBox);
    m_offset->setObjectName(QStringLiteral("offsetField"));
    // Also acts only on committed values, since each new value pushes an undo copy and reassembles
    // the site.
    m_offset->setRange(-1e9, 1e9);
    m_offset->setDecimals(4);
    m_offset->setKeyboardTracking(false);
    m_offset->setToolTip(QStringLiteral("Added to every reading of the chosen tile"));
    place->addRow(QStringLiteral("Offset"), m_offset);
    tiles->addLayout(place);
    auto *turn = new QHBoxLayout;
    auto *rotate = button("rotateButton", QStringLiteral("Rotate"), &SiteMosaicWindow::rotateTile,
                          QStringLiteral("Turn the chosen tile a quarter clockwise"));
    auto *mirror = button("mirrorButton", QStringLiteral("Mirror"), &SiteMosaicWindow::mirrorTile,
                          QStringLiteral("Flip the chosen tile's H"));
    auto *remove = button("removeButton", QStringLiteral("Remove"), &SiteMosaicWindow::removeTile,
                          QStringLiteral("Take the chosen tile off the site (its survey is kept)"));
    turn->addWidget(rotate);
    turn->addWidget(mirror);
    turn->addWidget(remove);
    tiles->addLayout(turn);
    // showSelection enables these three by name: Remove for any chosen tile, Rotate and Mirror
    // only for a square tile.
    m_tileButtons = {rotate, mirror, remove};
    box->addWidget(tilesBox);

    auto *coloursBox = new QGroupBox(QStringLiteral("Colours"), panel);
    auto *colours = new QFormLayout(coloursBox);
    m_scale = new QComboBox(coloursBox);
    m_scale->setObjectName(QStringLiteral("scaleBox"));
    m_scale->addItems(
        {QStringLiteral("Grey ramp"), QStringLiteral("Colour bands"), QStringLiteral("Shade ramp")});
    // Index 2 is the shade ramp; it is set before currentIndexChanged is connected, so it triggers
    // no redraw.
    m_scale->setCurrentIndex(2);
    m_low = new RangeDoubleSpinBox(coloursBox);
    m_low->setObjectName(QStringLiteral("lowPercentile"));
    m_high = new RangeDoubleSpinBox(coloursBox);
    m_high->setObjectName(QStringLiteral("highPercentile"));
    for (QDoubleSpinBox *s : {m_low, m_high}) {
        s->setRange(0, 100);
        s->setDecimals(1);
        s->setSuffix(QStringLiteral(" %"));
        s->setKeyboardTracking(false);
    }
    // The 2 and 98 percent defaults go to SitePicture::clipRange on every redraw.
    m_low->setValue(2);
    m_high->setValue(98);
    m_low->setToolTip(QStringLiteral("Readings up to this percentile take the first colour"));
    m_high->setToolTip(QStringLiteral("Readings from this percentile on take the last colour"));
    colours->addRow(QStringLiteral("Scale"), m_scale);
    colours->addRow(QStringLiteral("First colour at"), m_low);
    colours->addRow(QStringLiteral("Last colour at"), m_high);
    m_outlines = new QCheckBox(QStringLiteral("Tile outlines and names"), coloursBox);
    m_outlines->setObjectName(QStringLiteral("outlinesBox"));
    colours->addRow(m_outlines);
    box->addWidget(coloursBox);
    m_viewControls = new SiteViewControls(panel);
    // Mode, relief and interval are read back from these controls on each redraw.
    connect(m_viewControls, &SiteViewControls::changed, this, [this] { redrawPicture(); });
    box->addWidget(m_viewControls);

    m_geo = new GeoreferenceEditor(GeoreferenceEditor::Kind::Site, panel);
    // Each edit of the georeference goes straight into the site through takeGeoreference.
    connect(m_geo, &GeoreferenceEditor::edited, this, &SiteMosaicWindow::takeGeoreference);
    box->addWidget(m_geo);

    auto *levels = new QHBoxLayout;
    levels->addWidget(
        button("balanceButton", QStringLiteral("Balance levels..."), &SiteMosaicWindow::balanceLevels,
               QStringLiteral("Offsets that make the readings agree across the tiles' shared edges; "
                              "the chosen tile keeps its own")));
    levels->addWidget(button("resetOffsetsButton", QStringLiteral("Reset offsets"),
                             &SiteMosaicWindow::resetOffsets, QStringLiteral("Every tile's offset back to 0")));
    m_undoButton = button("undoButton", QStringLiteral("Undo"), &SiteMosaicWindow::undo,
                          QStringLiteral("Takes back the last move, offset or balancing (Ctrl+Z)"));
    // The undo shortcut runs undo through the button; the button stays disabled until
    // rememberForUndo stores a copy.
    m_undoButton->setShortcut(QKeySequence::Undo);
    m_undoButton->setEnabled(false);
    levels->addWidget(m_undoButton);
    box->addLayout(levels);
    auto *out = new QHBoxLayout;
    out->addWidget(button("exportButton", QStringLiteral("Export..."), &SiteMosaicWindow::exportSite));
    out->addWidget(button("reportButton", QStringLiteral("Report..."), &SiteMosaicWindow::reportSite));
    box->addLayout(out);
    box->addStretch(1);

    // The file commands return whether they went through; the buttons drop that.
    connect(panel->findChild<QPushButton *>(QStringLiteral("openButton")), &QPushButton::clicked, this,
            [this] { openSite(); });
    connect(panel->findChild<QPushButton *>(QStringLiteral("saveButton")), &QPushButton::clicked, this,
            [this] { saveSite(); });
    connect(panel->findChild<QPushButton *>(QStringLiteral("saveAsButton")), &QPushButton::clicked, this,
            [this] { saveSiteAs(); });

    // Choosing a row loads that tile's values into the fields and tells the canvas which tile is
    // chosen.
    connect(m_tiles, &QListWidget::currentRowChanged, this, [this] { showSelection(); });
    // Row and column share one handler that sends both fields' values, so changing either moves
    // the chosen tile to that square.
    auto place2 = [this] {
        const int i = selectedTile();
        if (i >= 0)
            moveTile(i, m_row->value(), m_column->value());
    };
    // setTileOffset ignores -1, so with no tile chosen the field's value goes nowhere.
    connect(m_offset, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double offset) {
        setTileOffset(selectedTile(), offset);
    });
    connect(m_row, qOverload<int>(&QSpinBox::valueChanged), this, place2);
    connect(m_column, qOverload<int>(&QSpinBox::valueChanged), this, place2);
    // Raster and point tiles have no slot; for a survey a new slot means reading it again, so the
    // site is reassembled.
    connect(m_slot, qOverload<int>(&QSpinBox::valueChanged), this, [this](int slot) {
        const int i = selectedTile();
        if (i < 0 || m_site.tiles[std::size_t(i)].isForeign() || m_site.tiles[std::size_t(i)].slot == slot)
            return;
        m_site.tiles[std::size_t(i)].slot = slot;
        setModified(true);
        reassemble(true);
    });
    // Connected after the starting values above, so none of them redraws during construction.
    connect(m_scale, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { redrawPicture(); });
    connect(m_low, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this] { redrawPicture(); });
    connect(m_high, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this] { redrawPicture(); });
    // Outlines are drawn by the canvas alone; the picture is not redrawn.
    connect(m_outlines, &QCheckBox::toggled, this, [this](bool on) { m_canvas->setShowOutlines(on); });
    return panel;
}

int SiteMosaicWindow::selectedTile() const
{
    // currentRow can run past the tiles while the list lags an edit: with three tiles, row 2
    // chosen and that tile erased, this returns -1 until showTiles rebuilds the list.
    const int i = m_tiles->currentRow();
    return i >= 0 && i < int(m_site.tiles.size()) ? i : -1;
}

void SiteMosaicWindow::showGeoreference()
{
    m_geo->setGeoreference(m_site.georeference);
}

void SiteMosaicWindow::takeGeoreference()
{
    // The site is marked changed at once; how much work follows depends on whether any tile is
    // placed by its coordinates.
    m_site.georeference = m_geo->georeference();
    setModified(true);
    // Raster and point tiles land where the new georeference puts their coordinates.
    if (std::any_of(m_site.tiles.begin(), m_site.tiles.end(),
                    [](const SiteTile &t) { return t.isForeign(); }))
        return reassemble(true);
    // Only where the readings lie changes: no survey is read again.
    m_assembly.raster.setGeoTransform(m_site.geoTransform());
    m_assembly.raster.setEpsg(m_site.georeference.epsg);
    if (!m_processed.isEmpty()) {
        m_processed.setGeoTransform(m_site.geoTransform());
        m_processed.setEpsg(m_site.georeference.epsg);
    }
    // Eastings and northings move with the georeference, so the read-out for the last point is
    // rebuilt.
    if (m_lastPoint.x() >= 0)
        showPoint(m_lastPoint);
}

QString SiteMosaicWindow::readout() const
{
    return m_readout->text();
}

void SiteMosaicWindow::setModified(bool modified)
{
    // The title names the site file, or new site before there is one, and ends in " *" while
    // changes are unsaved, e.g. "Site mosaic - new site *".
    m_modified = modified;
    const QString name = m_path.isEmpty() ? QStringLiteral("new site") : QFileInfo(m_path).fileName();
    setWindowTitle(kTitle + QStringLiteral(" - ") + name + (modified ? QStringLiteral(" *") : QString()));
}

void SiteMosaicWindow::reassemble(bool keepView)
{
    // Every tile is read again, relative to m_folder, with the same reader kept for raster and
    // point tiles.
    m_assembly = assembleSite(m_site, m_folder, &m_foreignReader);
    showAssembly(keepView);
}

void SiteMosaicWindow::showAssembly(bool keepView)
{
    // The assembly's left and top tell the canvas which site cell lies at the picture's pixel (0,
    // 0).
    m_canvas->setPictureCorner(QPoint(m_assembly.left, m_assembly.top));
    processSite(); // and the status line
    redrawPicture();
    // A new or first-filled site fits its view; edits keep the current pan and zoom.
    if (!keepView)
        m_canvas->fitSite();
}

void SiteMosaicWindow::redrawPicture()
{
    SitePictureSettings s;
    s.scale = m_scale->currentIndex();
    // Both the clip range and the picture come from the processed raster, so the recipe's result
    // sets the colours.
    m_clip = SitePicture::clipRange(processed(), m_low->value(), m_high->value());
    SitePicture::renderInto(processed(), m_clip, SitePicture::colours(s.scale, false), m_picture);
    m_viewLayer.setMode(m_viewControls->mode());
    m_viewLayer.setRelief(m_viewControls->relief());
    m_viewLayer.setInterval(m_viewControls->interval());
    // When the view layer fails, its error joins the assembly's problems in the status line, in
    // place of the text processSite wrote.
    if (!m_viewLayer.apply(processed(), m_picture))
        m_status->setText((m_assembly.problems + QStringList{m_viewLayer.error()}).join(QLatin1Char('\n')));
    // The canvas keeps a pointer to the lines, which live in m_viewLayer and change with it.
    m_canvas->setLines(&m_viewLayer.lines());
    m_canvas->update();
    // The reading under the cursor may have changed with the recipe, so the read-out is rebuilt.
    if (m_lastPoint.x() >= 0)
        showPoint(m_lastPoint);
}

void SiteMosaicWindow::showTiles()
{
    // The chosen row is kept across the rebuild, and signals are blocked so clearing and refilling
    // the list does not run showSelection on a half-built list.
    const int keep = m_tiles->currentRow();
    const QSignalBlocker block(m_tiles);
    m_tiles->clear();
    for (std::size_t i = 0; i < m_site.tiles.size(); ++i) {
        const SiteTile &t = m_site.tiles[i];
        // Numbered as the read-out and the messages number the tiles.
        QString text = t.isForeign() ? QStringLiteral("Tile %1  %2  %3").arg(i + 1).arg(t.kindName(), t.file)
                                     : QStringLiteral("Tile %1  row %2, column %3  %4")
                                           .arg(i + 1)
                                           .arg(t.row)
                                           .arg(t.column)
                                           .arg(t.file);
        // Extras follow only when set: the turn in degrees, "mirrored", and the offset, with a
        // plus sign added only when it is positive.
        if (t.rotate)
            text += QStringLiteral("  %1°").arg(t.rotate);
        if (t.mirror)
            text += QStringLiteral("  mirrored");
        if (t.offset != 0)
            text += QStringLiteral("  %1%2").arg(t.offset > 0 ? QStringLiteral("+") : QString(),
                                                 figure(t.offset));
        m_tiles->addItem(text);
    }
    // Clamped to the new length: row 4 kept in a list of 3 becomes row 2, and an empty list gives
    // -1.
    m_tiles->setCurrentRow(std::min(keep, m_tiles->count() - 1));
    // Called by hand because the blocker kept currentRowChanged from doing it.
    showSelection();
}

void SiteMosaicWindow::showSelection()
{
    const int i = selectedTile();
    // A raster or point tile lies where its coordinates put it: it has no square to move or turn.
    const bool square = i >= 0 && !m_site.tiles[std::size_t(i)].isForeign();
    for (QPushButton *b : std::as_const(m_tileButtons))
        b->setEnabled(b->objectName() == QLatin1String("removeButton") ? i >= 0 : square);
    m_row->setEnabled(square);
    m_column->setEnabled(square);
    m_offset->setEnabled(i >= 0);
    if (i >= 0) {
        const SiteTile &t = m_site.tiles[std::size_t(i)];
        // Blocked while loading the tile's values, or each setValue would run its handler and
        // could move the tile or push an undo copy.
        const QSignalBlocker a(m_row), b(m_column), c(m_slot), d(m_offset);
        m_row->setValue(t.row);
        m_column->setValue(t.column);
        m_slot->setValue(t.slot);
        m_offset->setValue(t.offset);
    }
    // The canvas is told even with -1, so a cleared choice is cleared there too.
    m_canvas->setSelectedTile(i);
}

void SiteMosaicWindow::showPoint(const QPointF &sitePoint)
{
    m_lastPoint = sitePoint;
    // With no site point there the read-out is cleared; a point over no tile still shows its
    // easting and northing.
    const std::optional<SitePoint> s = sitePointAt(m_site, m_assembly, sitePoint);
    if (!s) {
        m_readout->clear();
        return;
    }
    QString text;
    if (s->tile >= 0 && m_site.tiles[std::size_t(s->tile)].isForeign()) {
        const SiteTile &t = m_site.tiles[std::size_t(s->tile)];
        text = QStringLiteral("Tile %1 %2 (%3)   ")
                   .arg(s->tile + 1)
                   .arg(QFileInfo(t.file).fileName(), t.kindName());
    } else if (s->tile >= 0) {
        text = QStringLiteral("Tile %1 %2   H %3   V %4   ")
                   .arg(s->tile + 1)
                   .arg(QFileInfo(m_site.tiles[std::size_t(s->tile)].file).fileName())
                   .arg(s->h)
                   .arg(s->v);
    } else {
        text = QStringLiteral("No tile   ");
    }
    text += QStringLiteral("E %1   N %2").arg(figure(s->easting), figure(s->northing));
    const Raster &r = processed();
    // Site cells become raster indexes through the assembly's corner: with top 5, site row 7 is
    // raster row 2.
    const int row = s->row - m_assembly.top, column = s->column - m_assembly.left;
    if (s->tile >= 0 && row >= 0 && column >= 0 && row < r.height() && column < r.width()) {
        const double x = r.at(row, column);
        // A reading of 0 counts as none, as in holdsReadings; others show to two decimals, with
        // the site's unit when it has one.
        text += QStringLiteral("   Reading ") +
                (x == 0 ? QStringLiteral("none")
                        : figure(x) + (m_site.georeference.unit.isEmpty() ? QString() : QLatin1Char(' ') + m_site.georeference.unit));
    }
    m_readout->setText(text);
}

bool SiteMosaicWindow::confirmDiscard()
{
    // With nothing to lose, the caller goes on without asking.
    if (!m_modified)
        return true;
    const int answer = Global::dialogs().message(
        this, kTitle, QStringLiteral("The site has changes that are not saved. Save them first?"),
        UserDialogs::Icon::Question, UserDialogs::Yes | UserDialogs::No | UserDialogs::Cancel);
    // Yes goes on only if the save succeeds; a cancelled Save as dialog or a failed write returns
    // false.
    if (answer == UserDialogs::Yes)
        return saveSite();
    return answer == UserDialogs::No;
}

void SiteMosaicWindow::closeEvent(QCloseEvent *event)
{
    // The window closes only when there are no unsaved changes or the user chose to save or drop
    // them.
    if (confirmDiscard())
        event->accept();
    else
        event->ignore();
}

QStringList SiteMosaicWindow::chooseFiles(FileChooser::Mode mode, const QString &title, const QString &filter,
                                          const QString &objectName, const QString &defaultSuffix)
{
    FileChooser::Request request;
    request.mode = mode;
    request.title = title;
    request.filter = filter;
    // Every dialog starts in surveyFolder, whatever its title or mode.
    request.folder = surveyFolder();
    request.objectName = objectName;
    request.defaultSuffix = defaultSuffix;
    return FileChooser::chooseFiles(this, request);
}

QStringList SiteMosaicWindow::siteFiles() const
{
    // Every file the site reads: its site file, when it has one, and each tile's file made
    // absolute from m_folder.
    QStringList files;
    if (!m_path.isEmpty())
        files << m_path;
    for (const SiteTile &t : m_site.tiles)
        files << tileFilePath(m_folder, t.file);
    return files;
}

QString SiteMosaicWindow::chosenTarget(const QString &title, const QString &filter, const QString &objectName,
                                      const QString &defaultSuffix, WriteGuard::Writes kind)
{
    const QStringList files = chooseFiles(FileChooser::Mode::Save, title, filter, objectName, defaultSuffix);
    if (files.isEmpty())
        return QString();
    const QString path = files.first();
    // A site's Save may replace its own site file, never one of its surveys.
    QStringList inputs = siteFiles();
    if (kind == WriteGuard::Writes::Site)
        inputs.removeAll(m_path);
    // An empty string means no target: the dialog was cancelled, the write guard refused the path,
    // or replacing it was declined.
    if (FileChooser::refused(this, kTitle, WriteGuard::refusal(path, kind, inputs)) ||
        !FileChooser::confirmReplace(this, kTitle, path))
        return QString();
    return path;
}

QString SiteMosaicWindow::surveyFolder() const
{
    if (!m_folder.isEmpty())
        return m_folder;
    // Before a site has a folder: where surveys were last taken from, else the folder of the
    // survey the main window shows, rather than the program's working folder.
    if (!m_lastSurveyFolder.isEmpty() && QFileInfo(m_lastSurveyFolder).isDir())
        return m_lastSurveyFolder;
    const SessionState &state = Global::state();
    const QString shown = state.slotFilePath[state.activeSlot];
    if (shown != kNoFileSelectedYet && QFileInfo(shown).isFile())
        return QFileInfo(shown).absolutePath();
    return QDir::currentPath();
}

namespace {
// Whether the file reads as a survey with at least one reading over V and H 0..127.
bool holdsReadings(const QString &path, int slot)
{
    // The reader fills a grid of V and H 0 to 127 for the chosen slot; a failed or overflowing
    // read counts as no readings.
    auto grid = std::make_unique<SurveyGrid>();
    SurveyReader reader(*grid, slot);
    const SurveyReader::Status status = reader.readAll(path);
    if (status == SurveyReader::Status::Failed || status == SurveyReader::Status::Overflow)
        return false;
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h)
            if (grid->at(v, h) != 0)
                return true;
    return false;
}
} // namespace

void SiteMosaicWindow::newSite()
{
    // The order matters: the site is reset before the editors, list and title show it, and
    // reassemble(false) comes last to fit the view.
    if (!confirmDiscard())
        return;
    m_site = Site();
    m_path.clear();
    m_folder.clear();
    clearUndo();
    showRecipe();
    showGeoreference();
    showTiles();
    setModified(false);
    reassemble(false);
}

bool SiteMosaicWindow::openSite()
{
    // False when the user keeps the changes, cancels the dialog, or the file cannot be opened.
    if (!confirmDiscard())
        return false;
    const QStringList files =
        chooseFiles(FileChooser::Mode::Open, QStringLiteral("Open site"),
                    QStringLiteral("Site files (*.qvsite);;All files (*)"), QStringLiteral("openSiteDialog"));
    return !files.isEmpty() && openSiteFile(files.first());
}

bool SiteMosaicWindow::openSiteFile(const QString &path)
{
    const SiteReadResult read = readSiteFile(path);
    // A file that cannot be read leaves the current site untouched.
    if (!read.ok()) {
        Global::dialogs().message(this, kTitle,
                                  QStringLiteral("%1 cannot be opened:\n").arg(QFileInfo(path).fileName()) +
                                      read.problems.join(QLatin1Char('\n')),
                                  UserDialogs::Icon::Warning, UserDialogs::Ok);
        return false;
    }
    m_site = read.site;
    m_path = QFileInfo(path).absoluteFilePath();
    clearUndo();
    showRecipe();
    // The folder is set before reassemble, since tile paths resolve from it.
    m_folder = QFileInfo(path).absolutePath();
    // Cleared first because showTiles keeps the current row, which belongs to the old site.
    m_tiles->setCurrentRow(-1);
    showGeoreference();
    showTiles();
    setModified(false);
    reassemble(false);
    // A missing survey leaves its square empty; say which, once.
    if (!m_assembly.problems.isEmpty())
        Global::dialogs().message(this, kTitle, m_assembly.problems.join(QLatin1Char('\n')),
                                  UserDialogs::Icon::Warning, UserDialogs::Ok);
    return true;
}

bool SiteMosaicWindow::writeTo(const QString &path)
{
    // Works on a copy: m_site, m_path and m_folder change only once the file is written.
    const QString folder = QFileInfo(path).absolutePath();
    Site site = m_site;
    // The tiles' paths start at the site file's folder: find each survey from the new one.
    QStringList outside;
    for (SiteTile &t : site.tiles) {
        // Each path is made absolute from the old folder and relative to the new one: with old
        // folder A, tile b/t.txt saved into A/b becomes t.txt, while saved into a sibling of A it
        // lies outside.
        const QString absolute = tileFilePath(m_folder, t.file);
        const QString relative = relativeTilePath(folder, absolute);
        if (relative.isEmpty())
            outside << QDir::toNativeSeparators(absolute);
        else
            t.file = relative;
    }
    if (!outside.isEmpty()) {
        Global::dialogs().message(
            this, kTitle,
            QStringLiteral("A site file must lie in a folder that holds all its surveys; "
                           "these lie outside %1:\n")
                    .arg(QDir::toNativeSeparators(folder)) +
                outside.join(QLatin1Char('\n')),
            UserDialogs::Icon::Warning, UserDialogs::Ok);
        return false;
    }
    // An unnamed site takes the file's base name, e.g. north for north.qvsite.
    if (site.name.isEmpty())
        site.name = QFileInfo(path).completeBaseName();
    QStringList tiles = siteFiles();
    // The site's own file may be replaced, but none of its tiles' files may be.
    tiles.removeAll(m_path);
    if (FileChooser::refused(this, kTitle, WriteGuard::refusal(path, WriteGuard::Writes::Site, tiles)))
        return false;
    QString error;
    if (!writeSiteFile(path, site, &error)) {
        Global::dialogs().message(this, kTitle, error, UserDialogs::Icon::Warning, UserDialogs::Ok);
        return false;
    }
    m_site = site;
    m_path = QFileInfo(path).absoluteFilePath();
    m_folder = folder;
    // The list is rebuilt since tile paths are now relative to the new folder.
    showTiles();
    setModified(false);
    return true;
}

bool SiteMosaicWindow::saveSite()
{
    // A site never saved goes through Save as.
    return m_path.isEmpty() ? saveSiteAs() : writeTo(m_path);
}

bool SiteMosaicWindow::saveSiteAs()
{
    const QString path = chosenTarget(QStringLiteral("Save site"), QStringLiteral("Site files (*.qvsite)"),
                                      QStringLiteral("saveSiteDialog"), QStringLiteral("qvsite"),
                                      WriteGuard::Writes::Site);
    return !path.isEmpty() && writeTo(path);
}

int SiteMosaicWindow::nextFreeColumn(int row, int column) const
{
    while (m_site.tileAt(row, column) >= 0)
        ++column;
    return column;
}

void SiteMosaicWindow::addSurveys()
{
    const QStringList picked =
        chooseFiles(FileChooser::Mode::OpenMany, QStringLiteral("Add surveys"),
                    QStringLiteral("Surveys (*.txt);;All files (*)"), QStringLiteral("addSurveysDialog"));
    if (picked.isEmpty())
        return;
    // Remembered so later dialogs start here while the site has no folder.
    m_lastSurveyFolder = QFileInfo(picked.first()).absolutePath();
    // A file without readings (a settings file, say) would be an empty square that fixes
    // the site's folder: refuse it by name.
    QStringList files, empty;
    // Each file is read in the slot field's slot; those with no reading there are reported by name
    // and skipped.
    for (const QString &file : picked)
        (holdsReadings(file, m_slot->value()) ? files : empty) << file;
    if (!empty.isEmpty()) {
        QStringList names;
        for (const QString &file : std::as_const(empty))
            names << QDir::toNativeSeparators(file);
        Global::dialogs().message(this, kTitle,
                                  QStringLiteral("These files hold no readings in slot %1 and were not "
                                                 "added:\n")
                                          .arg(m_slot->value()) +
                                      names.join(QLatin1Char('\n')),
                                  UserDialogs::Icon::Warning, UserDialogs::Ok);
    }
    if (files.isEmpty())
        return;
    // The first accepted file fixes the folder of a site that has none yet.
    if (m_folder.isEmpty())
        m_folder = QFileInfo(files.first()).absolutePath();
    QStringList outside;
    int added = 0;
    for (const QString &file : std::as_const(files)) {
        const QString relative = relativeTilePath(m_folder, file);
        if (relative.isEmpty()) {
            outside << QDir::toNativeSeparators(file);
            continue;
        }
        // Squares fill row by row over a grid about as wide as it is high.
        const int count = int(m_site.tiles.size()) + 1;
        // Width grows with each tile: adding the 5th gives ceil(sqrt(5)) = 3 at least, so the tile
        // takes the first gap of the lowest row whose first gap lies below 3.
        const int width = std::max(m_site.columns(), int(std::ceil(std::sqrt(double(count)))));
        SiteTile tile;
        tile.file = relative;
        tile.slot = m_slot->value();
        // The scan ends at the first row with a gap below the width; a row with no tiles gives
        // column 0 and width is at least 1, so it always ends.
        for (int r = 0;; ++r) {
            const int c = nextFreeColumn(r, 0);
            if (c < width) {
                tile.row = r;
                tile.column = c;
                break;
            }
        }
        m_site.tiles.push_back(tile);
        ++added;
    }
    if (!outside.isEmpty())
        Global::dialogs().message(
            this, kTitle,
            QStringLiteral("A site holds only surveys in the folder of its site file (%1) "
                           "and below it; these were not added:\n")
                    .arg(QDir::toNativeSeparators(m_folder)) +
                outside.join(QLatin1Char('\n')),
            UserDialogs::Icon::Warning, UserDialogs::Ok);
    if (added == 0)
        return;
    // When every tile is new the view is fitted; otherwise it stays where it is.
    const bool first = int(m_site.tiles.size()) == added;
    showTiles();
    // The last added tile is chosen.
    m_tiles->setCurrentRow(int(m_site.tiles.size()) - 1);
    setModified(true);
    reassemble(!first);
}

void SiteMosaicWindow::removeTile()
{
    const int i = selectedTile();
    if (i < 0)
        return;
    // Later tiles move up one place, so their numbers in the list and read-out drop by one.
    m_site.tiles.erase(m_site.tiles.begin() + i);
    // An empty site not yet saved is tied to no folder: the next survey may come from any.
    if (m_site.tiles.empty() && m_path.isEmpty())
        m_folder.clear();
    showTiles();
    setModified(true);
    reassemble(true);
}

void SiteMosaicWindow::rotateTile()
{
    const int i = selectedTile();
    if (i < 0)
        return;
    SiteTile &t = m_site.tiles[std::size_t(i)];
    // Quarter turns cycle through 0, 90, 180 and 270 and back to 0.
    t.rotate = (t.rotate + 90) % 360;
    showTiles();
    setModified(true);
    reassemble(true);
}

void SiteMosaicWindow::mirrorTile()
{
    const int i = selectedTile();
    if (i < 0)
        return;
    m_site.tiles[std::size_t(i)].mirror = !m_site.tiles[std::size_t(i)].mirror;
    showTiles();
    setModified(true);
    reassemble(true);
}

void SiteMosaicWindow::moveTile(int index, int row, int column)
{
    // Raster and point tiles, bad indexes and negative squares are ignored.
    if (index < 0 || index >= int(m_site.tiles.size()) || row < 0 || column < 0 ||
        m_site.tiles[std::size_t(index)].isForeign())
        return;
    SiteTile &t = m_site.tiles[std::size_t(index)];
    // Staying on the same square pushes no undo copy.
    if (t.row == row && t.column == column)
        return;
    rememberForUndo();
    // The tile on the target square takes the moved tile's old place before that place is
    // overwritten: moving tile 1 from (0, 0) onto tile 2 at (0, 1) puts tile 2 at (0, 0).
    const int other = m_site.tileAt(row, column);
    if (other >= 0) {
        m_site.tiles[std::size_t(other)].row = t.row;
        m_site.tiles[std::size_t(other)].column = t.column;
    }
    t.row = row;
    t.column = column;
    showTiles();
    setModified(true);
    reassemble(true);
}

void SiteMosaicWindow::rememberForUndo()
{
    // At most 100 copies are kept: the 101st push drops the oldest.
    constexpr std::size_t Kept = 100;
    if (m_undo.size() == Kept)
        m_undo.erase(m_undo.begin());
    m_undo.push_back(m_site);
    m_undoButton->setEnabled(true);
}

void SiteMosaicWindow::clearUndo()
{
    m_undo.clear();
    m_undoButton->setEnabled(false);
}

void SiteMosaicWindow::undo()
{
    if (m_undo.empty())
        return;
    // The recipe's edits have an undo of their own.
    Recipe recipe = m_site.recipe;
    // The site comes back from the last copy, but with the current recipe put back into it.
    m_site = std::move(m_undo.back());
    m_site.recipe = std::move(recipe);
    m_undo.pop_back();
    m_undoButton->setEnabled(!m_undo.empty());
    showTiles();
    // Marked changed even when this returns to the saved state.
    setModified(true);
    reassemble(true);
}

void SiteMosaicWindow::setTileOffset(int index, double offset)
{
    // No tile or an unchanged value does nothing, so no undo copy is pushed for it.
    if (index < 0 || index >= int(m_site.tiles.size()) || m_site.tiles[std::size_t(index)].offset == offset)
        return;
    rememberForUndo();
    m_site.tiles[std::size_t(index)].offset = offset;
    showTiles();
    setModified(true);
    reassemble(true);
}

void SiteMosaicWindow::resetOffsets()
{
    // When every offset is already zero there is nothing to do and no undo copy.
    if (std::all_of(m_site.tiles.begin(), m_site.tiles.end(), [](const SiteTile &t) { return t.offset == 0; }))
        return;
    rememberForUndo();
    for (SiteTile &t : m_site.tiles)
        t.offset = 0;
    showTiles();
    setModified(true);
    reassemble(true);
}

void SiteMosaicWindow::balanceLevels()
{
    // The chosen tile keeps its level; without a choice, the first tile does.
    const int fixed = std::max(selectedTile(), 0);
    const SiteBalance balance = balanceSite(m_site, m_assembly, fixed);
    // No shared edge with readings on both sides: nothing is changed.
    if (balance.edges == 0) {
        Global::dialogs().message(
            this, kTitle,
            QStringLiteral("No two tiles share an edge with readings on both sides: there is "
                           "nothing to balance."),
            UserDialogs::Icon::Information, UserDialogs::Ok);
        return;
    }
    QStringList lines;
    for (std::size_t i = 0; i < m_site.tiles.size(); ++i) {
        const SiteTile &t = m_site.tiles[i];
        const QString place = t.isForeign() ? t.kindName()
                                            : QStringLiteral("row %1, column %2").arg(t.row).arg(t.column);
        QString line = QStringLiteral("Tile %1 %2 (%3): %4")
                           .arg(i + 1)
                           .arg(t.file, place, figure(balance.offsets[i]));
        // Notes the old offset only where balancing changes it.
        if (balance.offsets[i] != t.offset)
            line += QStringLiteral(" (was %1)").arg(figure(t.offset));
        if (!balance.linked[i])
            line += QStringLiteral(", shares no edge: kept");
        lines << line;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("balanceDialog"));
    dialog.setWindowTitle(QStringLiteral("Balance levels"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *summary =
        new QLabel(QStringLiteral("Offsets that level %1 shared edges; the differences across them "
                                  "(root mean square) go from %2 to %3. Tile %4 keeps its offset "
                                  "(choose another tile in the list to keep that one).")
                       .arg(balance.edges)
                       .arg(figure(balance.rmsBefore), figure(balance.rmsAfter))
                       .arg(fixed + 1),
                   &dialog);
    summary->setWordWrap(true);
    layout->addWidget(summary);
    auto *list = new QPlainTextEdit(lines.join(QLatin1Char('\n')), &dialog);
    list->setObjectName(QStringLiteral("offsets"));
    list->setReadOnly(true);
    list->setMinimumSize(460, 220);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(&dialog);
    // A saved site is written back as soon as the offsets are accepted, so the button says so.
    buttons->addButton(m_path.isEmpty() ? QStringLiteral("Use these offsets")
                                        : QStringLiteral("Store in the site file"),
                       QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (Global::dialogs().exec(dialog) != QDialog::Accepted)
        return;

    // One undo copy covers every tile's new offset.
    rememberForUndo();
    for (std::size_t i = 0; i < m_site.tiles.size(); ++i)
        m_site.tiles[i].offset = balance.offsets[i];
    showTiles();
    setModified(true);
    reassemble(true);
    if (!m_path.isEmpty())
        writeTo(m_path);
}

void SiteMosaicWindow::exportSite()
{
    // An empty assembled raster is turned away before any dialog opens.
    if (m_assembly.raster.isEmpty()) {
        Global::dialogs().message(this, kTitle, QStringLiteral("The site has no tiles to export yet."),
                                  UserDialogs::Icon::Information, UserDialogs::Ok);
        return;
    }
    if (recipeRefused())
        return;
    const QString path =
        chosenTarget(QStringLiteral("Export site"),
                     QStringLiteral("GeoTIFF (*.tif);;ESRI ASCII grid (*.asc);;Surfer text grid (*.grd);;"
                                    "XYZ text (*.xyz);;CSV (*.csv);;Picture with world file (*.png)"),
                     QStringLiteral("exportSiteDialog"), QStringLiteral("tif"), WriteGuard::Writes::Export);
    if (path.isEmpty())
        return;
    // The format comes from the name's ending; any other ending is reported as a problem.
    const std::optional<ExportFormat> format = SurveyExporter::formatForPath(path);
    QString problem;
    if (!format)
        problem = QStringLiteral("%1: the name must end in .tif, .asc, .grd, .xyz, .csv or .png").arg(path);
    if (problem.isEmpty()) {
        SitePictureSettings picture;
        picture.scale = m_scale->currentIndex();
        picture.lowPercentile = m_low->value();
        picture.highPercentile = m_high->value();
        SiteExporter exporter;
        // Writes the processed raster with the site's name, the colour settings, the site's unit
        // and the recipe's text.
        if (exporter.write(processed(), m_site.name, picture, *format, path, m_site.georeference.unit,
                           m_site.recipe.text()))
            m_status->setText(QStringLiteral("Exported to %1").arg(QDir::toNativeSeparators(path)));
        else
            problem = exporter.error();
    }
    if (!problem.isEmpty())
        Global::dialogs().message(this, kTitle, problem, UserDialogs::Icon::Warning, UserDialogs::Ok);
}

void SiteMosaicWindow::reportSite()
{
    if (m_assembly.raster.isEmpty()) {
        Global::dialogs().message(this, kTitle, QStringLiteral("The site has no tiles to report on yet."),
                                  UserDialogs::Icon::Information, UserDialogs::Ok);
        return;
    }
    if (recipeRefused())
        return;
    // The header first: it is kept in the site, whatever becomes of the report.
    QDialog headerDialog(this);
    headerDialog.setObjectName(QStringLiteral("siteReportDialog"));
    headerDialog.setWindowTitle(QStringLiteral("Site report"));
    auto *layout = new QVBoxLayout(&headerDialog);
    auto *fields = new ReportHeaderFields(&headerDialog);
    ReportHeader header = m_site.header;
    // The site's name is edited among the header fields, but it is stored in m_site.name, not in
    // the header.
    header.siteName = m_site.name;
    fields->setHeader(header);
    layout->addWidget(fields);
    auto *open = new QCheckBox(QStringLiteral("Open the report in the desktop's viewer once it is written"),
                               &headerDialog);
    open->setObjectName(QStringLiteral("openWhenWritten"));
    open->setChecked(m_openReport);
    auto *viewRow = new QHBoxLayout;
    auto *viewLabel = new QLabel(QStringLiteral("Beside the map"), &headerDialog);
    QComboBox *view = secondViewChoice(&headerDialog);
    view->setToolTip(QStringLiteral("A second view of the site beside the map, the same size"));
    view->setCurrentIndex(m_reportView);
    viewLabel->setBuddy(view);
    viewRow->addWidget(viewLabel);
    viewRow->addWidget(view);
    viewRow->addStretch();
    layout->addLayout(viewRow);
    layout->addWidget(open);
    auto *buttons = new QDialogButtonBox(&headerDialog);
    buttons->addButton(QStringLiteral("Write report..."), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &headerDialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &headerDialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (Global::dialogs().exec(headerDialog) != QDialog::Accepted)
        return;
    header = fields->header();
    // These choices are remembered even if the header then turns out to have problems.
    m_openReport = open->isChecked();
    m_reportView = view->currentIndex();
    if (const QStringList problems = header.problems(); !problems.isEmpty()) {
        Global::dialogs().message(this, kTitle,
                                  QStringLiteral("No report was written:\n") + problems.join(QLatin1Char('\n')),
                                  UserDialogs::Icon::Warning, UserDialogs::Ok);
        return;
    }
    // The name is cleared from the copy that is kept, so the stored header never carries it; the
    // site is marked changed only when header or name differs.
    ReportHeader kept = header;
    kept.siteName.clear();
    if (kept != m_site.header || header.siteName != m_site.name) {
        m_site.header = kept;
        m_site.name = header.siteName;
        setModified(true);
    }

    const QString path = chosenTarget(QStringLiteral("Site report"), QStringLiteral("PDF (*.pdf)"),
                                      QStringLiteral("reportSiteDialog"), QStringLiteral("pdf"),
                                      WriteGuard::Writes::Report);
    if (path.isEmpty())
        return;
    SiteReportInput input;
    // Points at the member that processed() returns, which outlives the report's write.
    input.raster = &processed();
    input.site = m_site;
    input.picture.scale = m_scale->currentIndex();
    input.picture.lowPercentile = m_low->value();
    input.picture.highPercentile = m_high->value();
    input.date = QDate::currentDate();
    input.view = chosenSecondView(*view);
    SiteReport report(input);
    if (!report.write(path)) {
        Global::dialogs().message(this, kTitle, report.error(), UserDialogs::Icon::Warning, UserDialogs::Ok);
        return;
    }
    m_status->setText(QStringLiteral("Report written to %1").arg(QDir::toNativeSeparators(path)));
    // Only tried when the box was ticked; a viewer that fails to start leaves the written report
    // and an information message.
    if (m_openReport && !m_opener->open(QUrl::fromLocalFile(path)))
        Global::dialogs().message(
            this, kTitle,
            QStringLiteral("The report was written to %1, but no viewer could be started for it.").arg(path),
            UserDialogs::Icon::Information, UserDialogs::Ok);
}
