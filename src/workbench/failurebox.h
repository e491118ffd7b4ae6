#pragma once

#include <QString>

class QWidget;

// The box every Tools window shows when its work failed: what failed, why, and that
// nothing was changed. Only call it when that is true.
void showFailure(QWidget *parent, const QString &title, const QString &what, const QString &why);

// The text of that box.
QString failureText(const QString &what, const QString &why);
