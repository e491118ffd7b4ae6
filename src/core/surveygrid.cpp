/*
 * Empties a survey grid, and finds by a full scan the smallest and largest H and V that hold a
 * reading above 0.
 */
#include "surveygrid.h"

void SurveyGrid::clear()
{
    for (auto &row : m_cells)
        row.fill(0.0);
}

DataExtent computeExtent(const SurveyGrid &grid)
{
    // Minima start at 128 and maxima at 0, so a single reading at v=5, h=7 gives 7, 7, 5, 5.
    DataExtent e{128, 0, 128, 0};
    for (int h = 0; h < SurveyGrid::Size; ++h) {
        for (int v = 0; v < SurveyGrid::Size; ++v) {
            if (grid.at(v, h) > 0) {
                if (h < e.dataMinHz)
                    e.dataMinHz = short(h);
                if (h > e.dataMaxHz)
                    e.dataMaxHz = short(h);
                if (v < e.dataMinVt)
                    e.dataMinVt = short(v);
                if (v > e.dataMaxVt)
                    e.dataMaxVt = short(v);
            }
        }
    }
    return e;
}
