/*
 * Draws one 128-by-128 survey picture through a SiteView shared with the other canvases, and turns
 * the mouse into pans, zooms and block selections. A press records the drag kind and its point. A
 * move pans by the step since the last point, or repaints the rubber block. A release finishes the
 * pan, or emits blockDrawn for a non-empty block. Every pan and zoom changes the shared view and
 * emits viewChanged, so that the owner can repaint the other canvases.
 */
#include "processcanvas.h"

#include "siteview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// Fills the canvas around the survey.
const QColor kBackground(72, 72, 72);
// Used for both the marked position and the rubber block.
const QColor kMark(255, 210, 0);
} // namespace

ProcessCanvas::ProcessCanvas(SiteView &view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setMouseTracking(true);
    // paintEvent fills the whole rectangle itself, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setToolTip(QStringLiteral("Wheel: zoom. Drag: move. Right-drag or Shift-drag: a block for the step"));
}

void ProcessCanvas::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void ProcessCanvas::setMark(const std::optional<QPoint> &position)
{
    // The mark is set on every canvas on every move, so an unchanged mark (or one still empty)
    // skips the repaint.
    if (m_mark == position)
        return;
    m_mark = position;
    update();
}

std::optional<QPoint> ProcessCanvas::positionAt(const QPointF &point) const
{
    const QPointF p = m_view.toSite(point);
    // Floor, not truncation: a point at -0.5 becomes -1 and is rejected, instead of becoming
    // position 0.
    const int h = int(std::floor(p.x())), v = int(std::floor(p.y()));
    if (h < 0 || v < 0 || h >= Positions || v >= Positions)
        return std::nullopt;
    return QPoint(h, v);
}

QRect ProcessCanvas::blockBetween(const QPointF &a, const QPointF &b) const
{
    const QPointF p = m_view.toSite(a), q = m_view.toSite(b);
    // The corners are ordered so that a drag in any direction works, and both ends are included.
    // For example, site points (2.3, 5.9) and (0.7, 3.1) give H 0..2 and V 3..5.
    const QRect drawn(
        QPoint(int(std::floor(std::min(p.x(), q.x()))), int(std::floor(std::min(p.y(), q.y())))),
        QPoint(int(std::floor(std::max(p.x(), q.x()))), int(std::floor(std::max(p.y(), q.y())))));
    // The intersection clips the block to the survey, and is empty when the drag lies wholly
    // outside it.
    return drawn & QRect(0, 0, Positions, Positions);
}

void ProcessCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    const QRectF whole = m_view.toWindow(QRectF(0, 0, Positions, Positions));
    if (!m_picture.isNull()) {
        // Only the part that shows is drawn, each position a sharp square however large.
        const QRectF target = whole & QRectF(rect());
        // Image pixels per position; for example, a 256-wide picture gives 2.
        const double pixels = double(m_picture.width()) / Positions;
        // The visible window part, mapped back to positions and scaled by pixels, is the source
        // rectangle within the image.
        const QRectF part = m_view.toSite(target);
        // Empty when the survey has been panned wholly out of sight.
        if (!target.isEmpty())
            p.drawImage(target, m_picture, QRectF(part.topLeft() * pixels, part.size() * pixels));
    }
    p.setBrush(Qt::NoBrush);
    if (m_mark) {
        p.setPen(QPen(kMark, 1));
        p.drawRect(m_view.toWindow(QRectF(*m_mark, QSizeF(1, 1))));
    }
    // The dashed block is drawn only while a block drag is in progress, from the press point to
    // the latest point.
    if (m_drag == Drag::Block) {
        const QRect block = blockBetween(m_pressAt, m_lastAt);
        if (!block.isEmpty()) {
            p.setPen(QPen(kMark, 2, Qt::DashLine));
            p.drawRect(m_view.toWindow(QRectF(block)));
        }
    }
}

void ProcessCanvas::mousePressEvent(QMouseEvent *event)
{
    // The right button, or the left button with Shift held, starts a block. A plain left press
    // pans, and any other button is ignored.
    const bool block = event->button() == Qt::RightButton ||
                       (event->button() == Qt::LeftButton && event->modifiers() & Qt::ShiftModifier);
    if (!block && event->button() != Qt::LeftButton)
        return;
    m_pressAt = m_lastAt = event->position();
    m_drag = block ? Drag::Block : Drag::Pan;
}

void ProcessCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    if (m_drag == Drag::Pan) {
        // Pans by the step since the last event, because earlier steps have already moved the
        // view.
        m_view.pan(at - m_lastAt);
        emit viewChanged();
    }
    m_lastAt = at;
    if (m_drag == Drag::Block)
        update();
    emit hovered(at);
}

void ProcessCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    // m_drag is copied and then reset, so that the repaint after release no longer draws the
    // rubber block.
    const Drag drag = m_drag;
    if (drag == Drag::None)
        return;
    m_drag = Drag::None;
    const QPointF at = event->position();
    // Pans the final step if the release point moved since the last move event.
    if (drag == Drag::Pan && at != m_lastAt) {
        m_view.pan(at - m_lastAt);
        emit viewChanged();
    }
    m_lastAt = at;
    update();
    if (drag == Drag::Block) {
        const QRect block = blockBetween(m_pressAt, at);
        if (!block.isEmpty())
            emit blockDrawn(block);
    }
    emit hovered(at);
}

void ProcessCanvas::wheelEvent(QWheelEvent *event)
{
    // Qt reports the wheel in eighths of a degree, 120 to a typical notch.
    const int steps = event->angleDelta().y();
    if (steps == 0)
        return;
    // One notch of the wheel (120) zooms by a quarter, in or out.
    m_view.zoomAt(event->position(), std::pow(1.25, steps / 120.0));
    emit viewChanged();
    emit hovered(event->position());
    // Accepted, so the wheel does not also reach a parent widget.
    event->accept();
}

void ProcessCanvas::leaveEvent(QEvent *)
{
    emit left();
}

void ProcessCanvas::resizeEvent(QResizeEvent *)
{
    emit resized();
}
