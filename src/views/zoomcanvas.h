#pragma once

#include <QImage>
#include <QWidget>

// The zoom window's drawing area: a black frame that shows the picture of the last redraw.
// The redraw paints into the image, so the picture survives covering and uncovering.
class ZoomCanvas final : public QWidget
{
    Q_OBJECT

public:
    explicit ZoomCanvas(QWidget *parent = nullptr);

    // Image of the whole area, Format_RGB32; made again (black) when the size has changed.
    QImage &image();

    // Back to solid black (shown at the next paint).
    void clear();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
