#pragma once

#include "mainmapmodel.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <array>

// One cell of the main map as it is drawn: a 17 by 17 pixel label whose left and top
// edges overlap its neighbours by one pixel.
class MapCell
{
public:
    static constexpr int Pitch = 16; // 240 twips
    static constexpr int Size = 17;  // 255 twips

    int index() const { return m_index; }
    // Place inside the map area; cell i is at column i div 20, row i mod 20.
    QRect rect() const
    {
        return QRect(MainMapModel::column(m_index) * Pitch, MainMapModel::row(m_index) * Pitch, Size, Size);
    }
    QColor backColor() const { return m_backColor; }
    QString toolTip() const { return m_toolTip; }
    QString caption() const { return m_caption; }
    bool hasBorder() const { return m_border; }

private:
    friend class MapCells;

    int m_index = 0;
    QColor m_backColor{224, 224, 224};
    QString m_toolTip;
    QString m_caption;
    bool m_border = false;
};

// The 400 cells of the main map, shared by the window and the command-line render.
class MapCells
{
public:
    static constexpr int Count = MainMapModel::CellCount;
    // The whole map area: 20 cells at a 16 pixel pitch plus the last cell's overhang.
    static constexpr int AreaSize = (MainMapModel::Columns - 1) * MapCell::Pitch + MapCell::Size;

    MapCells();

    const MapCell &operator[](int i) const { return m_cells[i]; }
    const MapCell *cell(int i) const { return &m_cells[i]; }

    // Every redraw sets the background, tool tip and caption of all 400 cells.
    void apply(const MainMapOutput &out);
    void setBorders(bool on);

    // The cell drawn on top at a point of the map area (later cells cover earlier ones),
    // or -1 outside it.
    static int cellAt(const QPoint &p);

private:
    std::array<MapCell, Count> m_cells;
};
