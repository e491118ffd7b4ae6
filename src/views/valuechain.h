#pragma once

#include <QString>

// The value controls every picture of a survey goes through: the main map, the zoom view,
// the Tools windows and the exported pictures read the same fields, so none converts
// another's. Each view's own settings derive from it.
struct ValueChain
{
    QString correctionText = QStringLiteral("0"); // read as its leading number
    bool multiply = false;     // "X" multiplies, "/" divides
    int factor = 1;            // 1..20, never 0
    bool subtract = true;      // "-" subtracts, "+" adds
    int offset = 0;            // 0..250
    bool magnetometer = false; // readings shown inverted

    // The buttons show the operation as their caption; any other caption is the other one.
    static bool multiplies(const QString &caption) { return caption == QLatin1String("X"); }
    static bool subtracts(const QString &caption) { return caption == QLatin1String("-"); }
    static QString multiplyCaption(bool multiply) { return multiply ? QStringLiteral("X") : QStringLiteral("/"); }
    static QString addCaption(bool subtract) { return subtract ? QStringLiteral("-") : QStringLiteral("+"); }

    const ValueChain &chain() const { return *this; }
    ValueChain &chain() { return *this; }

    bool operator==(const ValueChain &o) const
    {
        return correctionText == o.correctionText && multiply == o.multiply && factor == o.factor &&
               subtract == o.subtract && offset == o.offset && magnetometer == o.magnetometer;
    }
    bool operator!=(const ValueChain &o) const { return !(*this == o); }
};
