#pragma once

#include <QString>

class QDialog;
class QWidget;

// Every message box, beep and modal window of the program goes through this interface, so
// that tests can answer them instead of blocking. The widget implementation lives with the
// views; tests install a recording double.
class UserDialogs
{
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    enum Button { NoButton = 0, Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8, Retry = 0x10 };

    virtual ~UserDialogs() = default;

    // Shows a modal message box; buttons is an OR of Button values. Returns the button pressed.
    virtual int message(QWidget *parent, const QString &title, const QString &text, Icon icon,
                        int buttons) = 0;
    virtual void beep() = 0;
    // Runs a modal window and returns its result (QDialog::exec()).
    virtual int exec(QDialog &dialog) = 0;
};
