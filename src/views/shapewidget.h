#pragma once

#include <QColor>
#include <QWidget>

// A drawn rectangle outline, like the shape controls of the window designs: it has no
// events and is only repainted.
class ShapeWidget final : public QWidget
{
    Q_OBJECT

public:
    explicit ShapeWidget(QWidget *parent = nullptr);

    void setBorderColour(const QColor &colour);
    QColor borderColour() const { return m_borderColour; }
    void setBorderWidth(int width);
    int borderWidth() const { return m_borderWidth; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QColor m_borderColour{Qt::black};
    int m_borderWidth = 1;
};
