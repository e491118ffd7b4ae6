/*
 * Builds the text of a failure and shows it in a warning box through the dialog seam.
 */
#include "failurebox.h"

#include "global.h"
#include "userdialogs.h"

QString failureText(const QString &what, const QString &why)
{
    QString text = what;
    if (!why.isEmpty())
        text += QStringLiteral("\n\n") + why;
    // With an empty why, what is followed directly by the closing sentence, with one blank line
    // between them.
    return text + QStringLiteral("\n\nNothing was changed.");
}

void showFailure(QWidget *parent, const QString &title, const QString &what, const QString &why)
{
    Global::dialogs().message(parent, title, failureText(what, why), UserDialogs::Icon::Warning,
                              UserDialogs::Ok);
}
