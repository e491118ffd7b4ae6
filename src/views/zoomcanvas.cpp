/*
 * Keeps an off-screen RGB32 image the size of the widget, which the zoom redraw paints into and
 * paintEvent copies to the screen, one exposed rectangle at a time.
 */
#include "zoomcanvas.h"

#include <QPaintEvent>
#include <QPainter>

ZoomCanvas::ZoomCanvas(QWidget *parent) : QWidget(parent)
{
    // The image covers every pixel, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage &ZoomCanvas::image()
{
    // A size change discards the old picture; it stays black until the next redraw.
    if (m_image.size() != size()) {
        m_image = QImage(size(), QImage::Format_RGB32);
        m_image.fill(Qt::black);
    }
    return m_image;
}

void ZoomCanvas::clear()
{
    image().fill(Qt::black);
}

void ZoomCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.drawImage(event->rect(), image(), event->rect());
}
