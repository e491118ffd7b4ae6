/*
 * Gives a top-level window its keys and keeps it on its screen. installWindowKeys attaches a
 * WindowKeys filter that watches only that window and is its child, so it is deleted with it. The
 * filter answers Show and Resize by calling keepOnScreen and passes those events on; it turns Esc
 * into close and Enter into a click on the named main button. presentWindow and keepOnScreen are
 * also called directly.
 */
#include "windowkeys.h"

#include "rangespinbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

namespace {
class WindowKeys final : public QObject
{
public:
    WindowKeys(QWidget &window, const QString &mainButton)
        : QObject(&window), m_window(window), m_mainButton(mainButton)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Resize:
            keepOnScreen(m_window);
            return false;
        case QEvent::KeyPress:
            // The filter sits on the window itself, so it sees only the key presses sent to the
            // window, those no child took.
            return keyPress(*static_cast<QKeyEvent *>(event));
        default:
            return false;
        }
    }

private:
    bool keyPress(const QKeyEvent &key)
    {
        // The keypad flag is removed so keypad Enter counts as plain Enter; any other modifier
        // leaves the key unhandled.
        const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier)
            return false;
        if (key.key() == Qt::Key_Escape) {
            m_window.close();
            return true;
        }
        if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && !m_mainButton.isEmpty()) {
            auto *button = m_window.findChild<QAbstractButton *>(m_mainButton);
            // A number just refused is not a reason to go on with the old one.
            const auto *box = dynamic_cast<const RefusingBox *>(QApplication::focusWidget());
            // Enter is swallowed while the focused RefusingBox still has a refusal pending, so the
            // main button is not clicked.
            if (box && box->refusalPending())
                return true;
            // A hidden or disabled button lets the key go on unhandled.
            if (button && button->isVisible() && button->isEnabled()) {
                button->click();
                return true;
            }
        }
        return false;
    }

    QWidget &m_window;
    QString m_mainButton;
};
} // namespace

void installWindowKeys(QWidget &window, const QString &mainButton)
{
    window.installEventFilter(new WindowKeys(window, mainButton));
}

void presentWindow(QWidget &window)
{
    if (window.isMinimized())
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
    keepOnScreen(window);
}

void keepOnScreen(QWidget &window)
{
    // Child widgets, and maximised or full-screen windows, are left where they are.
    if (!window.isWindow() || window.isMaximized() || window.isFullScreen())
        return;
    QScreen *screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    QPoint shift;
    if (frame.right() > room.right())
        shift.rx() = room.right() - frame.right();
    // Checking the left side after the right puts the left edge on screen when the window is wider
    // than the room. With room 0 to 1919, a frame from 1800 to 2099 moves by -180; a 2200-wide
    // frame ends at left 0.
    if (frame.left() + shift.x() < room.left())
        shift.rx() = room.left() - frame.left();
    if (frame.bottom() > room.bottom())
        shift.ry() = room.bottom() - frame.bottom();
    if (frame.top() + shift.y() < room.top())
        shift.ry() = room.top() - frame.top();
    if (!shift.isNull())
        window.move(window.pos() + shift);
}
