/*
 * Draws a status bar of fixed-width panels laid out left to right. Each panel is found by a string
 * key and holds text, an optional picture and a tool tip. Setters change the panel and schedule a
 * repaint, and getters return empty values for an unknown key. Positions are recomputed from the
 * widths on each paint, tool tip and double click, and the key under the mouse is what the tool
 * tip and panelDoubleClicked use.
 */
#include "panelstatusbar.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace {
constexpr int Gap = 1;     // between panels
constexpr int Padding = 3; // inside a panel
} // namespace

PanelStatusBar::PanelStatusBar(QWidget *parent) : QWidget(parent) {}

void PanelStatusBar::addPanel(const QString &key, int width)
{
    // Panels keep the order they were added in; a repeated key is stored again, but find only ever
    // reaches the first one.
    m_panels.append(Panel{key, width, QString(), QPixmap(), QString()});
    update();
}

QStringList PanelStatusBar::keys() const
{
    QStringList k;
    for (const Panel &p : m_panels)
        k.append(p.key);
    return k;
}

PanelStatusBar::Panel *PanelStatusBar::find(const QString &key)
{
    for (Panel &p : m_panels)
        if (p.key == key)
            return &p;
    return nullptr;
}

const PanelStatusBar::Panel *PanelStatusBar::find(const QString &key) const
{
    // Reuses the non-const search; nothing is changed through the pointer.
    return const_cast<PanelStatusBar *>(this)->find(key);
}

void PanelStatusBar::setPanelText(const QString &key, const QString &text)
{
    if (Panel *p = find(key)) {
        p->text = text;
        update();
    }
}

QString PanelStatusBar::panelText(const QString &key) const
{
    const Panel *p = find(key);
    return p ? p->text : QString();
}

void PanelStatusBar::setPanelPicture(const QString &key, const QPixmap &picture)
{
    if (Panel *p = find(key)) {
        p->picture = picture;
        update();
    }
}

QPixmap PanelStatusBar::panelPicture(const QString &key) const
{
    const Panel *p = find(key);
    return p ? p->picture : QPixmap();
}

QString PanelStatusBar::panelToolTip(const QString &key) const
{
    const Panel *p = find(key);
    return p ? p->toolTip : QString();
}

void PanelStatusBar::setPanelToolTip(const QString &key, const QString &toolTip)
{
    // No update: the tool tip is not painted.
    if (Panel *p = find(key))
        p->toolTip = toolTip;
}

QRect PanelStatusBar::rectOf(int index) const
{
    // Panels sit one Gap apart: widths 100 and 50 put panel 1 at x = 101, 50 pixels wide and the
    // full bar height.
    int x = 0;
    for (int i = 0; i < index; ++i)
        x += m_panels[i].width + Gap;
    return QRect(x, 0, m_panels[index].width, height());
}

QRect PanelStatusBar::panelRect(const QString &key) const
{
    for (int i = 0; i < m_panels.size(); ++i)
        if (m_panels[i].key == key)
            return rectOf(i);
    return QRect();
}

QString PanelStatusBar::panelAt(const QPoint &pos) const
{
    for (int i = 0; i < m_panels.size(); ++i)
        if (rectOf(i).contains(pos))
            return m_panels[i].key;
    // Empty outside every panel, including on the one-pixel gaps.
    return QString();
}

bool PanelStatusBar::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const QString key = panelAt(help->pos());
        const QString tip = panelToolTip(key);
        // A point on a gap gives an empty key and so an empty tip, which hides any tip already
        // shown.
        if (!tip.isEmpty())
            QToolTip::showText(help->globalPos(), tip, this, panelRect(key));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

void PanelStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    for (int i = 0; i < m_panels.size(); ++i) {
        const Panel &p = m_panels[i];
        const QRect r = rectOf(i);
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = r;
        frame.lineWidth = 1;
        frame.midLineWidth = 0;
        frame.state |= QStyle::State_Sunken;
        frame.frameShape = QFrame::Panel;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);

        // Padding on the left and right and one pixel at the top and bottom keep the content off
        // the frame.
        QRect inner = r.adjusted(Padding, 1, -Padding, -1);
        if (!p.picture.isNull()) {
            const int side = inner.height();
            const QPixmap scaled =
                p.picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter.drawPixmap(inner.left(), inner.top() + (side - scaled.height()) / 2, scaled);
            // The picture takes a square as tall as the inner area, and the text starts Padding
            // after it.
            inner.setLeft(inner.left() + side + Padding);
        }
        painter.setPen(palette().color(QPalette::WindowText));
        // Text too long for the rest of the panel is cut short and ends in an ellipsis.
        const QString shown = fontMetrics().elidedText(p.text, Qt::ElideRight, inner.width());
        painter.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, shown);
    }
}

void PanelStatusBar::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QString key = panelAt(e->position().toPoint());
    if (!key.isEmpty())
        emit panelDoubleClicked(key);
    QWidget::mouseDoubleClickEvent(e);
}
