/*
 * Checks that the exported survey picture reproduces the main map's colour for every cell, draws
 * each cell as a square block of pixels, and that its colour bar and readingAt() agree with the
 * colours given to readings. Two data-driven tests share the rows from addSettingsRows(). Expected
 * colours come from one ColourTable that is built once and reused. The main-map test runs
 * MainMapModel::compute over several windows and compares every cell it reports with the rendered
 * pixel.
 */
#include "colourtable.h"
#include "exchangefixtures.h"
#include "mainmapmodel.h"
#include "surveypicture.h"
#include "testenv.h"

#include <QTest>

Q_DECLARE_METATYPE(PictureSettings)

namespace {
// Builds the settings from positional values in field order, so each data row fits on one line.
PictureSettings settings(int scale, const char *correction, bool multiply, int factor, bool subtract,
                         int offset, bool magnetometer)
{
    PictureSettings s;
    s.scale = scale;
    s.correctionText = QString::fromLatin1(correction);
    s.multiply = multiply;
    s.factor = factor;
    s.subtract = subtract;
    s.offset = offset;
    s.magnetometer = magnetometer;
    return s;
}

// Shared by matchesTheMainMap and colourBar: the default settings, then grey and band scales with
// multiply or divide, subtract or add, and the magnetometer flag.
void addSettingsRows()
{
    QTest::addColumn<PictureSettings>("s");
    QTest::newRow("shade ramp, as the map opens") << PictureSettings();
    QTest::newRow("grey, correction 2.5, x3") << settings(0, "2.5", true, 3, true, 0, false);
    QTest::newRow("bands, /2, +20") << settings(1, "0", false, 2, false, 20, false);
    QTest::newRow("bands, -10, magnetometer") << settings(1, "-4", false, 1, true, 10, true);
}

const ColourTable &table()
{
    // The lambda fills the table once, on first use, with fillLegendScales after fill; every later
    // call returns that same table.
    static const ColourTable t = [] {
        ColourTable c;
        c.fill();
        c.fillLegendScales();
        return c;
    }();
    return t;
}

QRgb indexColour(int index, int scale)
{
    // Colour of one table index on one scale, with mid grey as toQRgb's second argument.
    return ColourTable::toQRgb(table().at(index, scale), qRgb(128, 128, 128));
}
} // namespace

class tst_SurveyPicture : public QObject
{
    Q_OBJECT

private slots:
    // Every position of the picture has the colour that the main map gives it, whichever
    // window of the map shows it.
    void matchesTheMainMap_data() { addSettingsRows(); }

    void matchesTheMainMap()
    {
        QFETCH(PictureSettings, s);
        const auto grid = fixtureSurvey();
        // One pixel per cell, so pixel (h, v) is cell (h, v) and the 128 by 128 grid gives a 128
        // by 128 picture.
        s.pixelsPerCell = 1;
        const QImage picture = SurveyPicture::render(*grid, s);
        QCOMPARE(picture.size(), QSize(128, 128));

        MainMapInputs in;
        in.grid = grid.get();
        in.colours = &table();
        in.chain() = s.chain();
        in.scale = s.scale;
        MainMapOutput out;
        QSet<QRgb> coloursSeen;
        // Several window origins, so that cells are reached from different map positions; each
        // cell's position is the window origin plus its column and row.
        for (const QPoint &origin : {QPoint(0, 0), QPoint(37, 91), QPoint(108, 108), QPoint(55, 3)}) {
            in.h0 = origin.x();
            in.v0 = origin.y();
            MainMapModel::compute(in, out);
            for (int cell = 0; cell < MainMapModel::CellCount; ++cell) {
                const int h = in.h0 + MainMapModel::column(cell), v = in.v0 + MainMapModel::row(cell);
                // A cell with reading 0 must come out fully transparent, not in any map colour.
                const QRgb expected = grid->at(v, h) == 0 ? qRgba(0, 0, 0, 0) : out.cells[cell].colour;
                QCOMPARE(picture.pixel(h, v), expected);
                coloursSeen.insert(expected);
            }
        }
        QVERIFY(coloursSeen.size() > 5); // the readings spread over the scale
    }

    void cellsArePixelBlocks()
    {
        SurveyGrid grid;
        grid.set(2, 3, 10);      // V 2, H 3
        grid.set(127, 127, 300); // beyond the top of the scale
        grid.set(4, 4, 2.5);     // equal to the correction: the map's "No Data" grey, not empty
        PictureSettings s;
        s.correctionText = QStringLiteral("2.5");
        s.pixelsPerCell = 5;
        // greyText is the colour the picture is expected to paint for a reading equal to the
        // correction.
        s.greyText = qRgb(1, 2, 3);
        const QImage picture = SurveyPicture::render(grid, s);
        QCOMPARE(picture.size(), QSize(640, 640));
        QCOMPARE(picture.format(), QImage::Format_ARGB32);
        for (int y = 0; y < 640; ++y)
            for (int x = 0; x < 640; ++x) {
                // With 5 pixels per cell, x 17 falls in cell H 3 and x 14 in H 2; every cell not
                // set above is empty and must be transparent.
                const int h = x / 5, v = y / 5;
                QRgb expected = qRgba(0, 0, 0, 0);
                if (v == 2 && h == 3)
                    expected = indexColour(7, 2); // (10 - 2.5) / 1 - 0
                else if (v == 127 && h == 127)
                    expected = indexColour(36, 2);
                else if (v == 4 && h == 4)
                    expected = qRgb(1, 2, 3);
                // A plain comparison, so that a failure reports the position of the wrong pixel as
                // x,y.
                if (picture.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
    }

    // The colour bar runs from low readings to high, each band in the colour the map gives
    // the readings that readingAt() puts into it.
    void colourBar_data() { addSettingsRows(); }

    void colourBar()
    {
        QFETCH(PictureSettings, s);
        const auto bar = SurveyPicture::colourBar(s);
        std::vector<double> inside;
        for (int k = 0; k < SurveyPicture::Bands; ++k) {
            // With the magnetometer flag the bar runs down the table: band k takes index 35 - k
            // (band 0 → 35, band 3 → 32), and never an index below 0.
            const int index = s.magnetometer ? std::max(35 - k, 0) : k;
            QCOMPARE(bar[k], indexColour(index, s.scale));
            // Two readings from just inside each end of band k, so that both edges of every band
            // are checked.
            inside.push_back(SurveyPicture::readingAt(k + 0.01, s));
            inside.push_back(SurveyPicture::readingAt(k + 0.99, s));
        }
        // Two readings per band in band order, so entries 2k and 2k + 1 must both have band k's
        // colour.
        const std::vector<QRgb> colours = SurveyPicture::colours(inside, s);
        for (int k = 0; k < SurveyPicture::Bands; ++k) {
            QCOMPARE(colours[2 * k], bar[k]);
            QCOMPARE(colours[2 * k + 1], bar[k]);
        }
    }

    void readingAt_data()
    {
        QTest::addColumn<PictureSettings>("s");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("reading");
        QTest::newRow("as the map opens") << PictureSettings() << 37.0 << 37.0;
        // The expected readings undo the offset, then the factor, then the correction: (37 + 10) /
        // 2 + 2.5 = 26; and with /4 and +8, (0 - 8) × 4 = -32.
        QTest::newRow("x2, -10, correction 2.5")
            << settings(1, "2.5", true, 2, true, 10, false) << 37.0 << 26.0;
        QTest::newRow("/4, +8") << settings(1, "0", false, 4, false, 8, false) << 0.0 << -32.0;
        // 18.5 is the middle of the 0 to 37 span of the bar; adding the correction of 1 gives
        // 19.5.
        QTest::newRow("middle, magnetometer") << settings(1, "1", false, 1, true, 0, true) << 18.5 << 19.5;
    }

    void readingAt()
    {
        QFETCH(PictureSettings, s);
        QFETCH(double, t);
        QFETCH(double, reading);
        QCOMPARE(SurveyPicture::readingAt(t, s), reading);
    }
};

QUORVANE_TEST_MAIN_CORE(tst_SurveyPicture)
#include "tst_surveypicture.moc"
