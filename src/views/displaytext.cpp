/*
 * Turns every line break into LF: CR LF pairs first, so each pair gives one break, then lone CRs.
 */
#include "displaytext.h"

QString displayText(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}
