/*
 * Draws the main map's cells with a QPainter, onto a widget or into a standalone image: each cell
 * gets its background, an optional one-pixel frame in the text colour, and a centred caption.
 */
#include "mainmappainter.h"

#include "mapcells.h"

#include <QHash>
#include <QPainter>
#include <QStaticText>

void MainMapPainter::paint(QPainter &painter, const MapCells &cells, const QFont &font,
                           const QColor &textColour)
{
    // The caller's painter state comes back at the end through restore.
    painter.save();
    painter.setFont(font);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The captions are at most 38 different short texts: lay each out once per paint.
    QHash<QString, QStaticText> laidOut;
    for (int i = 0; i < MapCells::Count; ++i) {
        const MapCell &cell = cells[i];
        const QRect r = cell.rect();
        painter.fillRect(r, cell.backColor());
        if (cell.hasBorder()) {
            // Four one-pixel strips along the edges; r.bottom() and r.right() are the last pixel
            // row and column, 16 pixels on from the top-left of a 17 pixel cell.
            painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), textColour);
            painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), textColour);
            painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), textColour);
            painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), textColour);
        }
        if (!cell.caption().isEmpty()) {
            auto it = laidOut.find(cell.caption());
            if (it == laidOut.end()) {
                QStaticText text(cell.caption());
                text.setTextFormat(Qt::PlainText);
                // Laid out for the painter's current transform and this font, then reused by every
                // later cell with the same caption.
                text.prepare(painter.transform(), font);
                it = laidOut.insert(cell.caption(), text);
            }
            const QSizeF size = it->size();
            painter.setPen(textColour);
            // Centred: a 9 pixel wide caption in a 17 pixel cell starts 4 pixels in.
            painter.drawStaticText(QPointF(r.left() + (r.width() - size.width()) / 2,
                                           r.top() + (r.height() - size.height()) / 2),
                                   *it);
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
    // The painter is ended before the image is returned, so all the drawing is in it.
    painter.end();
    return image;
}
