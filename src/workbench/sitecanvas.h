#pragma once

#include "siteview.h"
#include "surveyview.h"

#include <QImage>
#include <QWidget>

struct Site;

// The drawing of the mosaic window: the site's picture, drawn from the window's cached image
// (so a pan or a zoom only copies the pixels that show), tile outlines and names on demand,
// and the chosen tile. Dragging pans, except from the chosen tile, which moves it; the wheel
// zooms around the cursor.
class SiteCanvas final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteCanvas)

public:
    explicit SiteCanvas(QWidget *parent = nullptr);

    // The site and its picture belong to the window and must outlive the canvas's use.
    void setSite(const Site *site, const QImage *picture);
    // The site's cell at the picture's pixel (0, 0): above or left of the squares where raster
    // or point tiles grew the grid.
    void setPictureCorner(const QPoint &cell);
    // Lines drawn over the picture (contours), in positions; owned by the window.
    void setLines(const ViewLayers *lines);
    void setSelectedTile(int index);
    void setShowOutlines(bool show);
    bool showOutlines() const { return m_outlines; }

    SiteView &view() { return m_view; }
    const SiteView &view() const { return m_view; }
    void fitSite();

    QSize sizeHint() const override { return QSize(640, 520); }

signals:
    // The site point under the cursor (in positions), after a move, a pan or a zoom.
    void hovered(const QPointF &sitePoint);
    void left();
    // A click without a drag.
    void clicked(const QPointF &sitePoint);
    // The chosen tile was dragged onto the square at (row, column).
    void tileDropped(int index, int row, int column);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // The square of tiles under a window point; false outside any square.
    bool squareAt(const QPointF &window, int &row, int &column) const;

    const Site *m_site = nullptr;
    const QImage *m_picture = nullptr;
    QPoint m_pictureCorner;
    const ViewLayers *m_lines = nullptr;
    SiteView m_view;
    int m_selected = -1;
    bool m_outlines = false;

    enum class Drag
    {
        None,
        Pending, // pressed, not yet moved far enough to be a drag
        Pan,
        Tile,
    };
    Drag m_drag = Drag::None;
    bool m_pressOnTile = false;
    QPointF m_pressAt;
    QPointF m_lastAt;
};
