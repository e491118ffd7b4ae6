/*
 * Implements the 3-D plot dialog: controls placed at fixed positions given in twips, a refresh
 * that rebuilds the chart from the public range values and the global survey grid, printing, and
 * two values kept in the settings store. The constructor lays out the controls, centres the window
 * and loads the stored border tick and maximised state. Form_Unload writes both back once, from
 * done or from the destructor, whichever comes first. RefreshPlot builds a SurfacePlot, refuses
 * one that reports readings too large, and otherwise keeps it and hands its settings to the chart
 * view. Printing asks the view for an image shaped like the on-screen chart and scales it onto the
 * page.
 */
#include "frm3d.h"

#include "chartview.h"
#include "global.h"
#include "plotrange.h"
#include "sessionstate.h"
#include "settingsstore.h"
#include "userdialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>

namespace {
const QString kSection = QStringLiteral("3D");
const QString kPolyBorderKey = QStringLiteral("SurfacePolyBorder");
const QString kWindowStateKey = QStringLiteral("WindowState");

// Twips to pixels at 96 dots per inch.
constexpr int px(int twips)
{
    // Integer division rounds down: 4575 twips give 305 pixels.
    return twips / 15;
}

QFont boldFont(const QString &family)
{
    QFont f(family);
    f.setPointSizeF(8.25);
    f.setBold(true);
    return f;
}

// The chart follows the window only while the window is larger than this both ways.
constexpr int kResizeLimitTwips = 6000;
constexpr int kChartTop = 50;
// Largest side of the image drawn for the printer; GL render targets stay well within it.
constexpr int kMaxPrintSide = 4096;
} // namespace

frm3D::frm3D(QWidget *owner, SurfaceChart *chart)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      frmOptions(new QGroupBox(this)), cmdRefresh(new QPushButton(QStringLiteral("REFRESH"), frmOptions)),
      optSurfacePolyBorders(new QCheckBox(QStringLiteral("Surface Polygon Borders"), frmOptions)),
      cmdPrint(new QPushButton(QStringLiteral("PRINT"), this)), Pe3do1(new ChartView(chart, this))
{
    setObjectName(QStringLiteral("frm3D"));
    setWindowTitle(QStringLiteral("Quorvane 3D Plot"));
    setSizeGripEnabled(true);

    frmOptions->setObjectName(QStringLiteral("frmOptions"));
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    optSurfacePolyBorders->setObjectName(QStringLiteral("optSurfacePolyBorders"));
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    Pe3do1->setObjectName(QStringLiteral("Pe3do1"));

    // The negative top places the group box's upper edge above the dialog's client area.
    frmOptions->setGeometry(px(60), px(-60), px(4575), px(735));
    cmdRefresh->setGeometry(px(2880), px(240), px(1515), px(375));
    cmdRefresh->setFont(boldFont(QStringLiteral("Arial")));
    // Switching off auto-default keeps Enter from pressing a button just because it has focus.
    cmdRefresh->setAutoDefault(false);
    optSurfacePolyBorders->setGeometry(px(180), px(300), px(2715), px(195));
    optSurfacePolyBorders->setFont(boldFont(QStringLiteral("MS Sans Serif")));
    cmdPrint->setGeometry(px(4920), px(180), px(1515), px(375));
    cmdPrint->setFont(boldFont(QStringLiteral("Arial")));
    cmdPrint->setAutoDefault(false);
    Pe3do1->setGeometry(px(60), px(660), px(5715), px(5595));

    connect(cmdRefresh, &QPushButton::clicked, this, &frm3D::cmdRefresh_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frm3D::cmdPrint_Click);

    // Opens centred on the screen.
    QRect area(0, 0, px(7245), px(6765));
    // Uses the owner's screen when there is an owner, else the dialog's own; with neither, the
    // area stays at the top-left corner.
    if (const QScreen *s = owner ? owner->screen() : screen())
        area.moveCenter(s->availableGeometry().center());
    setGeometry(area);

    // Loading runs last, so a stored maximised state is set after the centring geometry.
    Form_Load();
}

frm3D::~frm3D()
{
    // Covers windows destroyed without passing through done; the m_unloaded flag keeps the
    // settings from being written twice.
    Form_Unload();
}

void frm3D::Form_Load()
{
    // Any stored value other than 1, including a missing entry read as 0, leaves the box unticked.
    optSurfacePolyBorders->setChecked(SettingsStore::readInt16(kSection, kPolyBorderKey, 0) == 1);
    // A modal window without a minimise button only comes back normal or maximised.
    if (SettingsStore::readInt16(kSection, kWindowStateKey, 0) == 2)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void frm3D::Form_Unload()
{
    // done and the destructor both call here; only the first call stores anything.
    if (m_unloaded)
        return;
    m_unloaded = true;
    SettingsStore::store(kSection, kPolyBorderKey,
                         optSurfacePolyBorders->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Stored as 0 normal, 1 minimised, 2 maximised; Form_Load acts only on 2.
    int state = 0;
    if (isMinimized())
        state = 1;
    else if (isMaximized())
        state = 2;
    SettingsStore::store(kSection, kWindowStateKey, QString::number(state));
}

void frm3D::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

bool frm3D::RefreshPlot()
{
    // The public fields are copied into the PlotRange form that buildSurfacePlot takes.
    PlotRange range;
    range.minrow = minrow;
    range.maxrow = maxrow;
    range.mincol = mincol;
    range.maxcol = maxcol;
    range.ViewMinRow = ViewMinRow;
    range.ViewMaxRow = ViewMaxRow;
    range.ViewMinCol = ViewMinCol;
    range.ViewMaxCol = ViewMaxCol;
    SurfacePlot plot = buildSurfacePlot(Global::state().surveyGrid, range, ColorScale, InvertColors,
                                        optSurfacePolyBorders->isChecked());
    if (plot.tooLarge > 0) {
        // Before the window is shown the box belongs to the window that asked for the plot.
        QWidget *parent = isVisible() ? this : parentWidget();
        Global::dialogs().message(parent, kProgramTitle, plot.tooLargeText(), UserDialogs::Icon::Warning,
                                  UserDialogs::Ok);
        return false;
    }
    // The plot is kept only on success, so a refused refresh leaves both the chart and lastPlot as
    // they were.
    m_plot = std::move(plot);
    Pe3do1->apply(m_plot.chart.settings());
    return true;
}

void frm3D::cmdRefresh_Click()
{
    RefreshPlot();
}

void frm3D::cmdPrint_Click()
{
    // Without OpenGL there is nothing to render, so the print dialog is not opened at all.
    if (!Pe3do1->hasChart()) {
        Global::dialogs().message(this, kProgramTitle, ChartView::noOpenGLText(), UserDialogs::Icon::Warning,
                                  UserDialogs::Ok);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("printDialog"));
    // The dialog runs through the dialog seam; cancelling prints nothing and shows no message.
    if (Global::dialogs().exec(dialog) != QDialog::Accepted)
        return;
    if (!printChart(printer))
        Global::dialogs().message(this, kProgramTitle, QStringLiteral("The plot could not be printed."),
                                  UserDialogs::Icon::Warning, UserDialogs::Ok);
}

bool frm3D::printChart(QPrinter &printer) const
{
    // The printable area in device pixels at the printer's own resolution.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    if (page.isEmpty())
        return false;
    // The chart keeps its shape on paper: as large as the page allows, at the printer's
    // resolution where the graphics card can draw that much.
    QSize onScreen = Pe3do1->size();
    // A view with no size yet falls back to a 4:3 shape.
    if (onScreen.isEmpty())
        onScreen = QSize(4, 3);
    // For example, a 600×400 view on a 6600×4800 page is limited by width (ratio 11 against 12)
    // and gives a target of 6600×4400.
    const QSize target = onScreen.scaled(page.size(), Qt::KeepAspectRatio);
    // Only oversized targets are shrunk: 6600×4400 becomes 4096×2730, and the painter stretches it
    // back up to the target when drawing.
    const QSize drawn = target.width() > kMaxPrintSide || target.height() > kMaxPrintSide
                            ? target.scaled(kMaxPrintSide, kMaxPrintSide, Qt::KeepAspectRatio)
                            : target;
    const QImage image = Pe3do1->renderImage(drawn);
    if (image.isNull())
        return false;

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Smoothing softens that stretch when the image was capped below the target.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is centred across the page width and set at the top edge.
    const QRect placed(QPoint((page.width() - target.width()) / 2, 0), target);
    painter.drawImage(placed, image);
    // end reports whether painting on the printer finished.
    return painter.end();
}

void frm3D::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const QSize outer = frameGeometry().size();
    // The frame size in pixels times 15 gives twips. A 420×500 frame is 6300×7500 twips, so the
    // chart fills the client area below kChartTop; a frame with a 390-pixel side (5850 twips)
    // leaves the chart where it was.
    if (outer.width() * 15 > kResizeLimitTwips && outer.height() * 15 > kResizeLimitTwips)
        Pe3do1->setGeometry(0, kChartTop, width(), height() - kChartTop);
}
