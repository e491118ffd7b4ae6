/*
 * Keeps the drawing state of the 400 cells, filled from the model's output, and maps points of the
 * map area to cells.
 */
#include "mapcells.h"

#include <QPoint>

#include <algorithm>

MapCells::MapCells()
{
    for (int i = 0; i < Count; ++i)
        m_cells[i].m_index = i;
}

void MapCells::apply(const MainMapOutput &out)
{
    for (int i = 0; i < Count; ++i) {
        MapCell &cell = m_cells[i];
        const MainMapCell &result = out.cells[i];
        cell.m_backColor = QColor::fromRgb(result.colour);
        cell.m_toolTip = result.toolTip;
        cell.m_caption = result.caption;
    }
}

void MapCells::setBorders(bool on)
{
    for (MapCell &cell : m_cells)
        cell.m_border = on;
}

int MapCells::cellAt(const QPoint &p)
{
    if (p.x() < 0 || p.y() < 0 || p.x() >= AreaSize || p.y() >= AreaSize)
        return -1;
    // A point on pixel 16 lies in both cell 0 and cell 1 and gets cell 1, the one painted later; x
    // = 320, the last cell's overhang, is clamped to column 19.
    const int c = std::min(p.x() / MapCell::Pitch, MainMapModel::Columns - 1);
    const int r = std::min(p.y() / MapCell::Pitch, MainMapModel::Rows - 1);
    return c * MainMapModel::Rows + r;
}
