/*
 * Builds the design fonts: the named family at its size when the font database lists it (the name
 * is matched ignoring case), otherwise the desktop's general font scaled down.
 */
#include "designfont.h"

#include <QFontDatabase>
#include <QStringList>

QFont designFont(const QString &family, qreal pointSize, bool bold)
{
    QFont font;
    if (QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
        font = QFont(family);
        font.setPointSizeF(pointSize);
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        // An 11 point design size becomes 9 points here, and 8.25 becomes 6.75.
        font.setPointSizeF(pointSize * 9 / 11);
    }
    font.setBold(bold);
    return font;
}

QFont sansSerifFont(qreal pointSize, bool bold)
{
    return designFont(QStringLiteral("MS Sans Serif"), pointSize, bold);
}

QFont arialFont(qreal pointSize, bool bold)
{
    return designFont(QStringLiteral("Arial"), pointSize, bold);
}
