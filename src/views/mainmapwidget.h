#pragma once

#include "mapcells.h"

#include <QWidget>

// The 400 map cells painted by one widget (far cheaper to redraw than 400 labels), with a
// tool tip and a mouse-move report per cell.
class MainMapWidget final : public QWidget
{
    Q_OBJECT

public:
    explicit MainMapWidget(QWidget *parent = nullptr);

    const MapCells &cells() const { return m_cells; }
    const MapCell *cell(int i) const { return m_cells.cell(i); }
    // A cell's place in the parent's coordinates.
    QRect cellGeometry(int i) const { return m_cells[i].rect().translated(pos()); }

    void setCells(const MainMapOutput &out);
    void setBorders(bool on);

    QSize sizeHint() const override { return QSize(MapCells::AreaSize, MapCells::AreaSize); }

signals:
    void cellMouseMove(int cell);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    MapCells m_cells;
};
