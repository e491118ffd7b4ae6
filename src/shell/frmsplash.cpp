/*
 * Shows a frameless window covering the screen with a picture drawn in code: a dark gradient, a
 * 20-by-20 colour map computed from a synthetic field, and a title and subtitle below it. The
 * constructor sizes the window to its screen and draws the picture once at 800 by 600 into a label
 * that scales its contents. resizeEvent keeps that label filling the window, so the picture
 * stretches to whatever size the window takes.
 */
#include "frmsplash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>

frmSplash::frmSplash(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Without a window manager nothing maximises it: it takes the screen's size itself.
    if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
        setGeometry(s->geometry());
    // The maximised state is asked for as well, for when a window manager does handle it.
    setWindowState(Qt::WindowMaximized);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setPixmap(picture(QSize(800, 600)));
}

void frmSplash::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Image1->setGeometry(contentsRect());
}

QPixmap frmSplash::picture(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = size.width();
    const int h = size.height();

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, QColor(12, 28, 64));
    sky.setColorAt(1.0, QColor(4, 10, 24));
    p.fillRect(pixmap.rect(), sky);

    // A survey map of 20 by 20 cells over a made-up field with two buried features.
    const int cell = std::min(w, h) / 34;
    const int mapLeft = w / 2 - 10 * cell;
    const int mapTop = h / 2 - 12 * cell;
    for (int c = 0; c < 20; ++c) {
        for (int r = 0; r < 20; ++r) {
            const double x = c / 19.0;
            const double y = r / 19.0;
            const double field = std::exp(-((x - 0.3) * (x - 0.3) + (y - 0.4) * (y - 0.4)) * 18.0) +
                                 0.8 * std::exp(-std::pow(x + y - 1.3, 2) * 40.0) +
                                 0.1 * std::sin(7 * x) * std::cos(5 * y);
            // The field is clamped to 0..1 and mapped to a hue from 240 (blue) at 0 down to 0
            // (red) at 1; a field of 0.5 gives hue 120, green.
            const int hue = int(240 - 240 * std::clamp(field, 0.0, 1.0));
            // Filling cell - 1 pixels leaves a one-pixel gap of background between cells.
            p.fillRect(mapLeft + c * cell, mapTop + r * cell, cell - 1, cell - 1,
                       QColor::fromHsv(hue, 200, 230));
        }
    }
    p.setPen(QPen(QColor(220, 220, 220), 2));
    p.drawRect(mapLeft - 3, mapTop - 3, 20 * cell + 5, 20 * cell + 5);

    QFont title(QStringLiteral("Arial"));
    title.setBold(true);
    title.setPixelSize(h / 9);
    p.setFont(title);
    p.setPen(QColor(240, 240, 240));
    // The title sits just under the map: at 800 by 600 it starts at 96 + 340 + 15 = 451 and is 75
    // pixels high, with a 66-pixel font.
    const QRect below(0, mapTop + 20 * cell + h / 40, w, h / 8);
    p.drawText(below, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Quorvane"));

    QFont sub(QStringLiteral("Arial"));
    sub.setPixelSize(h / 30);
    p.setFont(sub);
    p.setPen(QColor(170, 190, 220));
    p.drawText(QRect(0, below.bottom(), w, h / 16), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Ground survey imaging"));
    return pixmap;
}
