/*
 * Shows the map cells in one widget: setCells and setBorders update the MapCells and schedule a
 * repaint, paintEvent hands the cells to MainMapPainter, and tool-tip and mouse-move events are
 * mapped to a cell with MapCells::cellAt.
 */
#include "mainmapwidget.h"

#include "mainmappainter.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

MainMapWidget::MainMapWidget(QWidget *parent) : QWidget(parent)
{
    // Mouse tracking lets moves without a pressed button reach mouseMoveEvent.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(sizeHint());
}

void MainMapWidget::setCells(const MainMapOutput &out)
{
    m_cells.apply(out);
    update();
}

void MainMapWidget::setBorders(bool on)
{
    m_cells.setBorders(on);
    update();
}

bool MainMapWidget::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const int i = MapCells::cellAt(help->pos());
        if (i >= 0 && !m_cells[i].toolTip().isEmpty()) {
            // Passing the cell's rectangle makes the tip disappear once the mouse leaves that
            // cell.
            QToolTip::showText(help->globalPos(), m_cells[i].toolTip(), this, m_cells[i].rect());
        } else {
            QToolTip::hideText();
            e->ignore();
        }
        return true;
    }
    return QWidget::event(e);
}

void MainMapWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    MainMapPainter::paint(painter, m_cells, font(), palette().color(QPalette::WindowText));
}

void MainMapWidget::mouseMoveEvent(QMouseEvent *e)
{
    const int i = MapCells::cellAt(e->position().toPoint());
    if (i >= 0)
        emit cellMouseMove(i);
    QWidget::mouseMoveEvent(e);
}
