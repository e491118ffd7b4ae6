/*
 * Checks the colour table the display reads by row and scale: a grey ramp, colour bands and a
 * shade ramp, each with rows 0 to 36, then row 37 for missing data and black elsewhere. The table
 * is filled in two steps, and the ramps stay black until the second step runs. Colours are packed
 * with red in the low byte, and toQRgb turns such a word into a colour for painting.
 */
#include "colourtable.h"
#include "testenv.h"

#include <QTest>

namespace {
// The table as the main window's load leaves it: filled early, legend scales later.
ColourTable loadedTable()
{
    // The steps run in the load's order, so entries() sees a complete table.
    ColourTable t;
    t.fill();
    t.fillLegendScales();
    return t;
}
} // namespace

class tst_ColourTable : public QObject
{
    Q_OBJECT

private slots:
    void entries_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("scale");
        QTest::addColumn<quint32>("colour");

        const quint32 yellow = ColourTable::rgb(255, 255, 192);
        const quint32 darkBlue = ColourTable::rgb(0, 0, 192);
        // Red sits in the low byte: white is 0x00FFFFFF, and pure red in band row 0 is 0x000000FF.
        QTest::newRow("grey 0 white") << 0 << 0 << 0x00FFFFFFu;
        QTest::newRow("grey 36") << 36 << 0 << ColourTable::rgb(75, 75, 75);
        // Grey falls by 5 per row from white: row 10 is 255 − 50 = 205, and row 36 is 255 − 180 =
        // 75.
        QTest::newRow("grey 10") << 10 << 0 << ColourTable::rgb(205, 205, 205);
        QTest::newRow("band 0 red") << 0 << 1 << 0x000000FFu;
        QTest::newRow("band 3") << 3 << 1 << ColourTable::rgb(255, 0, 0);
        QTest::newRow("band 4") << 4 << 1 << ColourTable::rgb(255, 128, 128);
        QTest::newRow("band 11") << 11 << 1 << ColourTable::rgb(255, 224, 192);
        for (int k = 12; k <= 15; ++k)
            QTest::addRow("band %d yellow", k) << k << 1 << yellow;
        QTest::newRow("band 16") << 16 << 1 << ColourTable::rgb(192, 255, 192);
        QTest::newRow("band 23") << 23 << 1 << ColourTable::rgb(192, 255, 255);
        QTest::newRow("band 24") << 24 << 1 << ColourTable::rgb(192, 192, 255);
        QTest::newRow("band 31") << 31 << 1 << ColourTable::rgb(128, 128, 255);
        for (int k = 32; k <= 36; ++k)
            QTest::addRow("band %d dark blue", k) << k << 1 << darkBlue;
        // In the shade ramp only green falls, by 5 per row: row 0 has 255, and row 36 has 75.
        QTest::newRow("shade 0") << 0 << 2 << ColourTable::rgb(192, 255, 0);
        QTest::newRow("shade 36") << 36 << 2 << 0x00004BC0u; // red 192, green 75, blue 0
        for (int s = 0; s <= 2; ++s)
            QTest::addRow("no data, scale %d", s) << 37 << s << ColourTable::SystemGrayText;
        // Rows above 37 and scales above 2 read as 0, which is black.
        QTest::newRow("38 black") << 38 << 1 << 0u;
        QTest::newRow("64 black") << 64 << 2 << 0u;
        QTest::newRow("scale 3 black") << 5 << 3 << 0u;
        QTest::newRow("scale 4 index 37 black") << 37 << 4 << 0u;
    }

    void entries()
    {
        QFETCH(int, index);
        QFETCH(int, scale);
        QFETCH(quint32, colour);
        QCOMPARE(loadedTable().at(index, scale), colour);
    }

    void rampsAreEmptyUntilTheLegendsAreBuilt()
    {
        ColourTable t;
        t.fill();
        // After fill() alone, both ramps read 0, while row 37 and the bands are already set.
        QCOMPARE(t.at(0, ColourTable::GreyRamp), 0u);
        QCOMPARE(t.at(36, ColourTable::ShadeRamp), 0u);
        QCOMPARE(t.at(37, ColourTable::GreyRamp), ColourTable::SystemGrayText);
        QCOMPARE(t.at(5, ColourTable::ColourBands), ColourTable::rgb(255, 128, 128));
    }

    void legendColoursMatchTheTable()
    {
        const ColourTable t = loadedTable();
        for (int k = 0; k <= 36; ++k) {
            QCOMPARE(ColourTable::greyRampColour(k), t.at(k, ColourTable::GreyRamp));
            QCOMPARE(ColourTable::shadeRampColour(k), t.at(k, ColourTable::ShadeRamp));
        }
    }

    void resolvesForPainting()
    {
        const QRgb grey = qRgb(109, 109, 109);
        // The marker takes the colour passed in; any other word is unpacked to its own red, green
        // and blue.
        QCOMPARE(ColourTable::toQRgb(ColourTable::SystemGrayText, grey), grey);
        QCOMPARE(ColourTable::toQRgb(ColourTable::rgb(192, 75, 0), grey), qRgb(192, 75, 0));
        QCOMPARE(ColourTable::toQRgb(0, grey), qRgb(0, 0, 0));
    }

    void legendToolTip()
    {
        QCOMPARE(::legendToolTip(5), QStringLiteral("Grid scale value = 5"));
        QCOMPARE(::legendToolTip(0), QStringLiteral("Grid scale value = 0"));
        QCOMPARE(::legendToolTip(36), QStringLiteral("Grid scale value = 36"));
    }
};

QUORVANE_TEST_MAIN_CORE(tst_ColourTable)
#include "tst_colourtable.moc"
