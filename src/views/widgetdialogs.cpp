/*
 * Shows message boxes through QMessageBox by turning the UserDialogs icon and button flags into
 * Qt's, then turning the pressed Qt button back into the matching flag; beep and dialog execution
 * go straight to Qt.
 */
#include "widgetdialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

int WidgetDialogs::message(QWidget *parent, const QString &title, const QString &text, Icon icon, int buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(displayText(text));
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    struct Map
    {
        Button ours;
        QMessageBox::StandardButton qt;
    };
    // Pairs each of our button flags with its Qt button; the loop that builds the box and the loop
    // that reads the result both go through it.
    static constexpr Map map[] = {{Ok, QMessageBox::Ok},
                                  {Yes, QMessageBox::Yes},
                                  {No, QMessageBox::No},
                                  {Retry, QMessageBox::Retry},
                                  {Cancel, QMessageBox::Cancel}};
    QMessageBox::StandardButtons qtButtons;
    for (const Map &m : map)
        if (buttons & m.ours)
            qtButtons |= m.qt;
    // With no recognised flag the box still gets an Ok button, so it can always be dismissed.
    if (!qtButtons)
        qtButtons = QMessageBox::Ok;
    box.setStandardButtons(qtButtons);
    // exec returns the StandardButton value of the button pressed, which the table maps back.
    const int pressed = box.exec();
    for (const Map &m : map)
        if (pressed == m.qt)
            return m.ours;
    // Closed by the frame or Escape: the cancelling button if there is one.
    if (buttons & Cancel)
        return Cancel;
    // Without Cancel, No stands for closing; failing both, the result is Ok.
    if (buttons & No)
        return No;
    return Ok;
}

void WidgetDialogs::beep()
{
    QApplication::beep();
}

int WidgetDialogs::exec(QDialog &dialog)
{
    return dialog.exec();
}
