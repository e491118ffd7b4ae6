/*
 * Draws the program's pictures with QPainter on transparent 32 by 32 canvases, so no image files
 * are needed. programImage paints a four by four grid of colour cells inside a dark frame and
 * scales it to any side, and program is that picture at 32. connected and unconnected share
 * drawPlug and drawSocket and differ in colour, in where the plug sits, and in the red cross.
 */
#include "appicons.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int Side = 32;

QPixmap blank()
{
    // Starts fully transparent, so only what is painted afterwards shows.
    QPixmap pixmap(Side, Side);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A plug body facing right with two prongs, its cable running off to the left.
void drawPlug(QPainter &p, const QPointF &at, const QColor &body)
{
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(body);
    // The body spans x to x + 9 and five units above and below at's y; the prongs reach four units
    // past it, one on each side of the centre line.
    p.drawRoundedRect(QRectF(at.x(), at.y() - 5, 9, 10), 2, 2);
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(at.x() + 9, at.y() - 4, 4, 2));
    p.drawRect(QRectF(at.x() + 9, at.y() + 2, 4, 2));
}

void drawSocket(QPainter &p, const QPointF &at, const QColor &body)
{
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(body);
    // Taller than the plug body, 14 against 10; in connected the plug placed at x 8 ends its
    // prongs at 21, exactly where the socket starts.
    p.drawRoundedRect(QRectF(at.x(), at.y() - 7, 9, 14), 2, 2);
}
} // namespace

QPixmap AppIcons::program()
{
    return QPixmap::fromImage(programImage(Side));
}

QImage AppIcons::programImage(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Drawn on the 32 by 32 grid, so that every size shows the same cells and frame.
    p.scale(side / double(Side), side / double(Side));
    static const QColor colours[4][4] = {
        {{255, 0, 0}, {255, 128, 128}, {255, 224, 192}, {255, 255, 192}},
        {{255, 128, 128}, {255, 255, 192}, {192, 255, 192}, {192, 255, 255}},
        {{255, 224, 192}, {192, 255, 192}, {128, 128, 255}, {192, 192, 255}},
        {{255, 255, 192}, {192, 255, 255}, {192, 192, 255}, {0, 0, 192}},
    };
    // Seven-unit cells from offset 2 cover 2 to 29 on both axes and fill the space inside the
    // frame lines at 1 and 30.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            p.fillRect(2 + 7 * c, 2 + 7 * r, 7, 7, colours[r][c]);
    // A one-unit frame around the cells, from (1, 1) to (30, 30).
    const QColor frame(40, 40, 40);
    p.fillRect(1, 1, 30, 1, frame);
    p.fillRect(1, 30, 30, 1, frame);
    p.fillRect(1, 2, 1, 28, frame);
    p.fillRect(30, 2, 1, 28, frame);
    return image;
}

QPixmap AppIcons::connected()
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.drawLine(QPointF(1, 16), QPointF(8, 16));
    p.drawLine(QPointF(31, 16), QPointF(24, 16));
    drawPlug(p, QPointF(8, 16), QColor(40, 170, 60));
    drawSocket(p, QPointF(21, 16), QColor(40, 170, 60));
    return pixmap;
}

QPixmap AppIcons::unconnected()
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    // Set lower, at y 22, with a gap from 17 to 23 between the prongs and the socket, which leaves
    // room for the cross above them.
    p.drawLine(QPointF(1, 22), QPointF(4, 22));
    p.drawLine(QPointF(31, 22), QPointF(26, 22));
    drawPlug(p, QPointF(4, 22), QColor(150, 150, 150));
    drawSocket(p, QPointF(23, 22), QColor(150, 150, 150));
    p.setPen(QPen(QColor(210, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 2), QPointF(22, 12));
    p.drawLine(QPointF(22, 2), QPointF(10, 12));
    return pixmap;
}
