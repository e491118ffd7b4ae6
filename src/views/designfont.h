#pragma once

#include <QFont>
#include <QString>

// A font of the window designs ("MS Sans Serif", "Arial") at its design size when the
// family is installed. Otherwise the desktop's sans font stands in at 9/11 of the size: the
// usual replacements are wider than the design fonts, and the designs leave no room.
QFont designFont(const QString &family, qreal pointSize, bool bold = false);

// The two families of the designs, through designFont.
QFont sansSerifFont(qreal pointSize, bool bold = false);
QFont arialFont(qreal pointSize, bool bold = false);
