#include "numberconv.h"

// Placeholder until the scanner lands.
LeadingNumber leadingNumber(const char *begin, const char *end)
{
    return LeadingNumber{QByteArray(begin, int(end - begin)).trimmed().toDouble(), false};
}

LeadingNumber leadingNumber(const QByteArray &text)
{
    return leadingNumber(text.constData(), text.constData() + text.size());
}

LeadingNumber leadingNumber(const QString &text)
{
    return leadingNumber(text.toLatin1());
}

double leadingNumberValue(const QString &text)
{
    const LeadingNumber n = leadingNumber(text);
    return n.overflow ? 0.0 : n.value;
}

QString numberText(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}
