#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QWidget>

#include <optional>

class SiteView;

// One picture of the Process window. The pictures share one view, so that a zoom (the wheel,
// around the cursor) or a pan (dragging) in one moves all of them alike. Dragging with the
// right button, or with Shift held, draws a block of positions instead.
class ProcessCanvas final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProcessCanvas)

public:
    static constexpr int Positions = 128;

    // The view belongs to the window and must outlive the canvas.
    ProcessCanvas(SiteView &view, QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }
    // The position marked on every picture, the one under the cursor in any of them.
    void setMark(const std::optional<QPoint> &position);

    // The position (x = H, y = V) at a point of the canvas, or nothing off the survey.
    std::optional<QPoint> positionAt(const QPointF &point) const;

    QSize sizeHint() const override { return QSize(260, 260); }
    QSize minimumSizeHint() const override { return QSize(130, 130); }

signals:
    // After a zoom or a pan: the other pictures must be drawn again.
    void viewChanged();
    void hovered(const QPointF &point);
    void left();
    // A block was drawn: H from left to right, V from top to bottom, both ends included.
    void blockDrawn(const QRect &positions);
    void resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The block between two points, cut at the survey's edges; empty when it misses it.
    QRect blockBetween(const QPointF &a, const QPointF &b) const;

    SiteView &m_view;
    QImage m_picture;
    std::optional<QPoint> m_mark;

    enum class Drag
    {
        None,
        Pan,
        Block,
    };
    Drag m_drag = Drag::None;
    QPointF m_pressAt;
    QPointF m_lastAt;
};
