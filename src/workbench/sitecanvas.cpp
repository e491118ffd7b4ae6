/*
 * Draws a site's tiles on a pannable, zoomable canvas and turns mouse input into signals. m_view
 * maps between window and site positions. The picture and contour lines are drawn over the area
 * starting at the picture's corner, then the tile outlines with file names, then the selected
 * tile. A left press starts a pending drag. Once the mouse has moved 4 pixels it becomes a tile
 * move if it began on the selected tile, or a pan otherwise; a release before that emits clicked.
 * The site, picture and lines are held by pointer, not copied.
 */
#include "sitecanvas.h"

#include "site.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {
const QColor kBackground(72, 72, 72);
const QColor kOutline(255, 255, 255, 200);
const QColor kChosen(255, 210, 0);
} // namespace

SiteCanvas::SiteCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("siteCanvas"));
    setMouseTracking(true);
    // paintEvent fills the whole rect itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 160);
    setFocusPolicy(Qt::ClickFocus);
}

void SiteCanvas::setSite(const Site *site, const QImage *picture)
{
    m_site = site;
    m_picture = picture;
    update();
}

void SiteCanvas::setPictureCorner(const QPoint &cell)
{
    m_pictureCorner = cell;
    update();
}

void SiteCanvas::setLines(const ViewLayers *lines)
{
    m_lines = lines;
    update();
}

void SiteCanvas::setSelectedTile(int index)
{
    m_selected = index;
    update();
}

void SiteCanvas::setShowOutlines(bool show)
{
    m_outlines = show;
    update();
}

void SiteCanvas::fitSite()
{
    if (m_site) {
        QRectF area(0, 0, m_site->width(), m_site->height());
        if (m_picture && !m_picture->isNull())
            area |= QRectF(m_pictureCorner, m_picture->size());
        // The fitted area also covers the picture, which can start before or reach past the site's
        // own width and height.
        m_view.fit(area, QSizeF(size()));
    }
    update();
}

bool SiteCanvas::squareAt(const QPointF &window, int &row, int &column) const
{
    // A zero tile size would divide by zero below.
    if (!m_site || m_site->tileSize <= 0)
        return false;
    const QPointF p = m_view.toSite(window);
    // Points left of or above the site have no square. Points beyond its right or bottom edge
    // still give a row and column, past the last tile.
    if (p.x() < 0 || p.y() < 0)
        return false;
    // With tileSize 100, the site point (250, 130) gives row 1, column 2.
    row = int(std::floor(p.y() / m_site->tileSize));
    column = int(std::floor(p.x() / m_site->tileSize));
    return true;
}

void SiteCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    if (!m_site)
        return;
    // The picture covers the assembled raster, which starts at the picture's corner; the
    // contour lines are in its positions too.
    const QRectF whole = m_picture && !m_picture->isNull()
                             ? m_view.toWindow(QRectF(m_pictureCorner, m_picture->size()))
                             : m_view.toWindow(QRectF(0, 0, m_site->width(), m_site->height()));
    if (m_picture && !m_picture->isNull()) {
        // Only the part that shows is copied: a pan costs the window's pixels, not the site's.
        const QRectF target = whole & QRectF(rect());
        if (!target.isEmpty())
            p.drawImage(target, *m_picture, m_view.toSite(target).translated(-QPointF(m_pictureCorner)));
    }
    if (m_lines && !m_lines->contours.empty())
        SurveyView::paint(p, *m_lines, whole);
    const int n = m_site->tileSize;
    const int count = int(m_site->tiles.size());
    if (m_outlines) {
        p.setPen(QPen(kOutline, 1));
        for (int i = 0; i < count; ++i) {
            const SiteTile &t = m_site->tiles[std::size_t(i)];
            if (t.isForeign()) // no square of its own
                continue;
            const QRectF square = m_view.toWindow(QRectF(t.column * n, t.row * n, n, n));
            // Squares wholly outside the window are neither drawn nor labelled.
            if (!square.intersects(rect()))
                continue;
            p.drawRect(square);
            const QString name = QFileInfo(t.file).fileName();
            const QRectF label = square.adjusted(4, 2, -4, -2);
            p.setPen(Qt::black);
            // The name is drawn in black one pixel down and right, then in white, so it stays
            // legible on light and dark pictures alike.
            p.drawText(label.translated(1, 1), Qt::AlignLeft | Qt::AlignTop, name);
            p.setPen(Qt::white);
            p.drawText(label, Qt::AlignLeft | Qt::AlignTop, name);
            // The label pens replaced the outline pen, so it is set again for the next square.
            p.setPen(QPen(kOutline, 1));
        }
    }
    if (m_selected >= 0 && m_selected < count && !m_site->tiles[std::size_t(m_selected)].isForeign()) {
        const SiteTile &t = m_site->tiles[std::size_t(m_selected)];
        p.setPen(QPen(kChosen, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_view.toWindow(QRectF(t.column * n, t.row * n, n, n)));
        int row = 0, column = 0;
        // While a tile is dragged, a dashed square marks where it would land under the mouse.
        if (m_drag == Drag::Tile && squareAt(m_lastAt, row, column)) {
            p.setPen(QPen(kChosen, 2, Qt::DashLine));
            p.drawRect(m_view.toWindow(QRectF(column * n, row * n, n, n)));
        }
    }
}

void SiteCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // m_lastAt also starts at the press, so the first pan step is measured from there.
    m_pressAt = m_lastAt = event->position();
    m_drag = Drag::Pending;
    int row = 0, column = 0;
    // A press counts as on the tile only when the selected tile has a square of its own and the
    // square under the press is that one.
    m_pressOnTile = m_site && m_selected >= 0 && m_selected < int(m_site->tiles.size()) &&
                    !m_site->tiles[std::size_t(m_selected)].isForeign() && squareAt(m_pressAt, row, column) &&
                    m_site->tiles[std::size_t(m_selected)].row == row &&
                    m_site->tiles[std::size_t(m_selected)].column == column;
}

void SiteCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    // A press turns into a drag once the Manhattan distance from the press reaches 4; 2 right and
    // 2 down is enough, 3 right alone is not.
    if (m_drag == Drag::Pending && (at - m_pressAt).manhattanLength() >= 4)
        m_drag = m_pressOnTile ? Drag::Tile : Drag::Pan;
    if (m_drag == Drag::Pan) {
        m_view.pan(at - m_lastAt);
        update();
    } else if (m_drag == Drag::Tile) {
        update();
    }
    m_lastAt = at;
    // Mouse tracking is on, so hovered is sent on every move, with or without a button held.
    emit hovered(m_view.toSite(at));
}

void SiteCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Drag drag = m_drag;
    // The drag is reset before any signal goes out, so a slot reacting to it sees no drag in
    // progress.
    m_drag = Drag::None;
    const QPointF at = event->position();
    if (drag == Drag::Pending) {
        emit clicked(m_view.toSite(at));
    } else if (drag == Drag::Tile) {
        int row = 0, column = 0;
        if (squareAt(at, row, column))
            emit tileDropped(m_selected, row, column);
    } else if (drag == Drag::Pan) {
        // The last stretch of movement since the previous move event is still applied to the pan.
        m_view.pan(at - m_lastAt);
    }
    m_lastAt = at;
    update();
    emit hovered(m_view.toSite(at));
}

void SiteCanvas::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y();
    if (steps == 0)
        return;
    // One notch of the wheel (120) zooms by a quarter, in or out.
    m_view.zoomAt(event->position(), std::pow(1.25, steps / 120.0));
    m_lastAt = event->position();
    update();
    emit hovered(m_view.toSite(event->position()));
    event->accept();
}

void SiteCanvas::leaveEvent(QEvent *)
{
    // Sent when the mouse leaves, so that what hovered last reported can be cleared.
    emit left();
}
