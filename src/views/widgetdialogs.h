#pragma once

#include "displaytext.h"
#include "userdialogs.h"

// The real dialogs: QMessageBox, QApplication::beep and QDialog::exec.
class WidgetDialogs final : public UserDialogs
{
public:
    int message(QWidget *parent, const QString &title, const QString &text, Icon icon, int buttons) override;
    void beep() override;
    int exec(QDialog &dialog) override;
};
