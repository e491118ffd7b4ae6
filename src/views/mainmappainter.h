#pragma once

#include <QColor>
#include <QImage>

class MapCells;
class QFont;
class QPainter;

// Paints the 400 cells in index order, so that each cell covers the one-pixel overlap of
// the cells before it, as labels placed on a window do.
class MainMapPainter
{
public:
    static void paint(QPainter &painter, const MapCells &cells, const QFont &font, const QColor &textColour);

    // The map area alone, 321 by 321 pixels.
    static QImage render(const MapCells &cells, const QFont &font, const QColor &textColour);
};
