/*
 * Builds the one-line description in order: scale name, correction, factor with multiply or
 * divide, offset with add or subtract, and magnetometer when it is set.
 */
#include "mapcontrolstext.h"

QString mapControlsText(const MapControls &c)
{
    static const QString scales[] = {QStringLiteral("grey ramp"), QStringLiteral("colour bands"),
                                     QStringLiteral("shade ramp")};
    // A scale outside 0..2 falls back to "grey ramp".
    QString text = scales[c.scale >= 0 && c.scale <= 2 ? c.scale : 0];
    text += QStringLiteral(", correction ") + c.correctionText;
    text += (c.multiply ? QStringLiteral(", multiply by ") : QStringLiteral(", divide by ")) +
            QString::number(c.factor);
    text +=
        (c.subtract ? QStringLiteral(", subtract ") : QStringLiteral(", add ")) + QString::number(c.offset);
    if (c.magnetometer)
        text += QStringLiteral(", magnetometer");
    return text;
}
