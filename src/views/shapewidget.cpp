/*
 * Draws a rectangle outline in a set colour and width, repainting whenever either changes, and
 * lets mouse events pass through to whatever lies beneath.
 */
#include "shapewidget.h"

#include <QPainter>

#include <algorithm>

ShapeWidget::ShapeWidget(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeWidget::setBorderColour(const QColor &colour)
{
    m_borderColour = colour;
    update();
}

void ShapeWidget::setBorderWidth(int width)
{
    m_borderWidth = width;
    update();
}

void ShapeWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The width is capped at the widget's size so opposite edges cannot overlap past each other; a
    // border of 5 on a widget 3 pixels high draws bands 3 high.
    const int w = std::min({m_borderWidth, width(), height()});
    const QRect r = rect();
    painter.fillRect(QRect(r.left(), r.top(), r.width(), w), m_borderColour);
    // QRect::bottom() is top + height - 1, hence the + 1 that puts the band flush with the last
    // row; the same holds for right().
    painter.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), m_borderColour);
    painter.fillRect(QRect(r.left(), r.top(), w, r.height()), m_borderColour);
    painter.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), m_borderColour);
}
