#pragma once

#include <QRgb>
#include <QString>

#include <array>

// Palette of both maps: 65 colour indices by 5 scales, packed as 0x00BBGGRR like the
// instrument's own software did; index 37 of scales 0..2 is the system grey-text colour,
// which is only resolved when drawn.
class ColourTable
{
public:
    static constexpr int IndexCount = 65;
    static constexpr int ScaleCount = 5;
    static constexpr int NoDataIndex = 37;
    static constexpr quint32 SystemGrayText = 0x80000011u; // marker, resolved at drawing time

    enum Scale { GreyRamp = 0, ColourBands = 1, ShadeRamp = 2 };

    static constexpr quint32 rgb(int red, int green, int blue)
    {
        return quint32(red) | (quint32(green) << 8) | (quint32(blue) << 16);
    }

    quint32 at(int index, int scale) const { return m_entries[index][scale]; }
    void set(int index, int scale, quint32 colour) { m_entries[index][scale] = colour; }

    // Early load step: scale 1 bands and index 37 of scales 0..2.
    void fill();

    // Colours of the legend strips; building the legends also stores scales 0 and 2.
    static quint32 greyRampColour(int k);
    static quint32 shadeRampColour(int k);
    void fillLegendScales(); // stores scales 0 and 2 as the legend build does

    // Resolves a packed entry (or the grey-text marker) to a QRgb for painting.
    // greyText is the desktop's disabled text colour, supplied by the caller.
    static QRgb toQRgb(quint32 entry, QRgb greyText);

private:
    std::array<std::array<quint32, ScaleCount>, IndexCount> m_entries{};
};

// Tool tip of legend label k.
QString legendToolTip(int k);
