/*
 * Lays a label's text out with QTextLayout so it wraps at word boundaries or, where a word is too
 * long, anywhere, and reports the height this needs for a width. heightForWidth, sizeHint and
 * paintEvent each build a fresh layout from the text with newlines turned into line separators and
 * hand it to layOut, which sets font, alignment and wrap mode and stacks the lines.
 */
#include "wrapanywherelabel.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {
QString layoutText(const QString &text)
{
    // The layout breaks lines only at its own separator.
    QString t = text;
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return t;
}
} // namespace

WrapAnywhereLabel::WrapAnywhereLabel(QWidget *parent) : QLabel(parent)
{
    QSizePolicy policy = sizePolicy();
    // The policy flag lets layouts ask heightForWidth when they place the label.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrapAnywhereLabel::layOut(QTextLayout &layout, int width) const
{
    // Only the horizontal alignment bits reach the layout; the text is always drawn from the top
    // of the contents.
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setFont(font());
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        qreal x = 0;
        // Each line is placed by hand: a width of 100 with natural width 60 starts at 20 when
        // centred, at 40 when right-aligned.
        if (alignment() & Qt::AlignHCenter)
            x = (width - line.naturalTextWidth()) / 2;
        else if (alignment() & Qt::AlignRight)
            x = width - line.naturalTextWidth();
        line.setPosition(QPointF(x, y));
        y += line.height();
    }
    layout.endLayout();
    // Line heights are fractional, so the total is rounded up: three lines of 13.5 give 40.5,
    // reported as 41, keeping the last line from being clipped.
    return int(std::ceil(y));
}

int WrapAnywhereLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    QTextLayout layout(layoutText(text()));
    // The text is laid out inside the margins, which are then added back to the height.
    return layOut(layout, width - m.left() - m.right()) + m.top() + m.bottom();
}

QSize WrapAnywhereLabel::sizeHint() const
{
    return QSize(width(), heightForWidth(width()));
}

QSize WrapAnywhereLabel::minimumSizeHint() const
{
    // Any single character can stand on a line of its own.
    const QMargins m = contentsMargins();
    return QSize(fontMetrics().maxWidth() + m.left() + m.right(),
                 fontMetrics().height() + m.top() + m.bottom());
}

void WrapAnywhereLabel::paintEvent(QPaintEvent *event)
{
    // QFrame's paint draws only the frame, leaving out QLabel's own text drawing, which would
    // otherwise show the text a second time.
    QFrame::paintEvent(event);
    const QRect area = contentsRect();
    QTextLayout layout(layoutText(text()));
    layOut(layout, area.width());
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    // Text taller than the contents area is clipped instead of being drawn over the frame.
    painter.setClipRect(area);
    layout.draw(&painter, area.topLeft());
}
