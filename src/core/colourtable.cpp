/*
 * Fills the packed palette: fixed colour bands for scale 1, the grey-text marker at index 37 of
 * scales 0..2, and computed ramps for scales 0 and 2. toQRgb unpacks an entry for painting.
 */
#include "colourtable.h"

#include "numberconv.h"

void ColourTable::fill()
{
    struct Band
    {
        int first, last, red, green, blue;
    };
    static constexpr Band bands[] = {
        {0, 3, 255, 0, 0},       {4, 7, 255, 128, 128},   {8, 11, 255, 224, 192},
        {12, 15, 255, 255, 192}, {16, 19, 192, 255, 192}, {20, 23, 192, 255, 255},
        {24, 27, 192, 192, 255}, {28, 31, 128, 128, 255}, {32, 36, 0, 0, 192},
    };
    for (const Band &b : bands)
        for (int k = b.first; k <= b.last; ++k)
            set(k, ColourBands, rgb(b.red, b.green, b.blue));
    for (int s = GreyRamp; s <= ShadeRamp; ++s)
        set(NoDataIndex, s, SystemGrayText);
}

quint32 ColourTable::greyRampColour(int k)
{
    // Each step of k darkens by 5: k 0 gives 255 and k 36 gives 75.
    const int g = 255 - 5 * k;
    return rgb(g, g, g);
}

quint32 ColourTable::shadeRampColour(int k)
{
    return rgb(192, 255 - 5 * k, 0);
}

void ColourTable::fillLegendScales()
{
    for (int k = 0; k <= 36; ++k) {
        set(k, GreyRamp, greyRampColour(k));
        set(k, ShadeRamp, shadeRampColour(k));
    }
}

QRgb ColourTable::toQRgb(quint32 entry, QRgb greyText)
{
    if (entry == SystemGrayText)
        return greyText;
    // Red sits in the low byte, so the entry 0x0000FF unpacks to qRgb(255, 0, 0).
    return qRgb(int(entry & 0xff), int((entry >> 8) & 0xff), int((entry >> 16) & 0xff));
}

QString legendToolTip(int k)
{
    return QStringLiteral("Grid scale value = ") + numberText(k);
}
