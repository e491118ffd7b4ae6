#include "mainmappainter.h"

#include "mapcells.h"

#include <QPainter>

void MainMapPainter::paint(QPainter &painter, const MapCells &cells, const QFont &font,
                           const QColor &textColour)
{
    painter.save();
    painter.setFont(font);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < MapCells::Count; ++i) {
        const MapCell &cell = cells[i];
        const QRect r = cell.rect();
        painter.fillRect(r, cell.backColor());
        if (cell.hasBorder()) {
            painter.setPen(QPen(textColour, 0));
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
        if (!cell.caption().isEmpty()) {
            painter.setPen(textColour);
            painter.drawText(r, Qt::AlignCenter, cell.caption());
        }
    }
    painter.restore();
}

QImage MainMapPainter::render(const MapCells &cells, const QFont &font, const QColor &textColour)
{
    QImage image(MapCells::AreaSize, MapCells::AreaSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, cells, font, textColour);
    painter.end();
    return image;
}
