#include "designfont.h"

#include <QFontDatabase>
#include <QStringList>

QFont designFont(const QString &family, qreal pointSize, bool bold)
{
    const QStringList installed = QFontDatabase::families();
    QFont font;
    if (installed.contains(family, Qt::CaseInsensitive)) {
        font = QFont(family);
        font.setPointSizeF(pointSize);
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        const QString condensed = font.family() + QStringLiteral(" Condensed");
        if (installed.contains(condensed, Qt::CaseInsensitive)) {
            font.setFamily(condensed);
            font.setPointSizeF(pointSize * 10 / 11);
        } else {
            font.setPointSizeF(pointSize * 9 / 11);
        }
    }
    font.setBold(bold);
    return font;
}
