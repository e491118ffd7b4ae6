#include "frmshowerror.h"

#include "global.h"
#include "userdialogs.h"

frmShowError::frmShowError(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmShowError"));
    setWindowTitle(QStringLiteral("Quorvane Error Message"));
}

void frmShowError::showModal(QWidget *owner)
{
    frmShowError window(owner);
    Global::dialogs().exec(window);
}
