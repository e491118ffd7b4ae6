/*
 * Checks that scaleLimits gives the reading range over which the main map's colour index climbs
 * from 0 to 36, and that suggestControls picks controls whose limits cover a requested range. Each
 * expected limit is checked twice: once against scaleLimits and once by passing single readings
 * through MainMapModel and reading the index it gives. The helpers build MapControls from table
 * values and convert a reading into that index. The suggestion tests require subtract and offset
 * to come back unchanged.
 */
#include "colourtable.h"
#include "mainmapmodel.h"
#include "scalelimits.h"
#include "surveygrid.h"
#include "testenv.h"

#include <QTest>

namespace {
// Takes the five values the table rows vary, in the order correction text, multiply, factor,
// subtract, offset. The correction stays text so that a row can give input such as "12abc".
MapControls controls(const QString &correction, bool multiply, int factor, bool subtract, int offset)
{
    MapControls c;
    c.correctionText = correction;
    c.multiply = multiply;
    c.factor = factor;
    c.subtract = subtract;
    c.offset = offset;
    return c;
}

// The colour index that the main map gives one reading under the controls.
int mapIndex(const MapControls &c, double reading)
{
    // The grid and colour table are static, so every call reuses the same pair. Clearing the grid
    // before cell (0, 0) is set leaves that one reading as the grid's only content, and the result
    // is that cell's index.
    static SurveyGrid grid;
    static ColourTable colours;
    grid.clear();
    grid.set(0, 0, reading);
    MainMapInputs in;
    in.grid = &grid;
    in.colours = &colours;
    in.chain() = c.chain();
    MainMapOutput out;
    MainMapModel::compute(in, out);
    return out.cells[0].index;
}

double gain(const MapControls &c)
{
    // A factor of 2 with multiply gives 2, and dividing by 5 gives 0.2. The inverse of this value
    // is one colour step in reading units, 0.5 or 5 in those cases.
    return c.multiply ? c.factor : 1.0 / c.factor;
}
} // namespace

// Registering MapControls lets the data functions use it as a QTest column type.
Q_DECLARE_METATYPE(MapControls)

class tst_ScaleLimits : public QObject
{
    Q_OBJECT

private slots:
    void limitsAreWhereTheMapChangesColour_data()
    {
        QTest::addColumn<MapControls>("c");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        // Every row spans 36 steps. The defaults use a unit of 1, so 0 to 36. Multiplying by 2
        // gives a unit of 0.5, so 12 to 30. Dividing by 5 gives a unit of 5, so 50 to 230.
        // Multiplying by 3 gives -20 to -8. The correction "12abc" is read as 12.
        QTest::newRow("defaults") << controls("0", false, 1, true, 0) << 0.0 << 36.0;
        QTest::newRow("multiply, subtract") << controls("10", true, 2, true, 4) << 12.0 << 30.0;
        QTest::newRow("divide, add") << controls("100", false, 5, false, 10) << 50.0 << 230.0;
        QTest::newRow("correction with trailing text")
            << controls("12abc", false, 1, false, 0) << 12.0 << 48.0;
        QTest::newRow("negative correction") << controls("-20", true, 3, true, 0) << -20.0 << -8.0;
    }

    void limitsAreWhereTheMapChangesColour()
    {
        QFETCH(MapControls, c);
        QFETCH(double, lower);
        QFETCH(double, upper);
        const ScaleLimits limits = scaleLimits(c);
        QCOMPARE(limits.lower, lower);
        QCOMPARE(limits.upper, upper);
        // Checked against the main map itself: the first colour change lies one unit above the
        // lower limit, the last colour starts at the upper one.
        const double unit = 1 / gain(c);
        // Half a unit above the lower limit falls in band 0 and 1.5 units above falls in band 1.
        // Half a unit below the upper limit falls in band 35, and the index stays at 36 from the
        // upper limit upward. The band-0 probe is skipped only when it lands on a reading of
        // exactly zero.
        if (lower + 0.5 * unit != 0)
            QCOMPARE(mapIndex(c, lower + 0.5 * unit), 0);
        QCOMPARE(mapIndex(c, lower + 1.5 * unit), 1);
        QCOMPARE(mapIndex(c, upper - 0.5 * unit), 35);
        QCOMPARE(mapIndex(c, upper), 36);
        QCOMPARE(mapIndex(c, upper + 10 * unit), 36);
    }

    void suggestionFitsTheRange_data()
    {
        QTest::addColumn<MapControls>("current");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<bool>("multiply");
        QTest::addColumn<int>("factor");
        // A range of 10 to 28 spans 18, which is 36 × 0.5, so the suggestion multiplies by 2. A
        // range of 100 to 460 spans 360, which is 36 × 10, so it divides by 10. Ranges of 1 to 1.5
        // or 0 to 5000 would need a larger factor, and 20 is returned instead.
        QTest::newRow("narrow range multiplies")
            << controls("0", false, 1, true, 0) << 10.0 << 28.0 << true << 2;
        QTest::newRow("wide range divides")
            << controls("5", true, 3, true, 0) << 100.0 << 460.0 << false << 10;
        QTest::newRow("offset kept") << controls("0", false, 1, true, 5) << 10.0 << 28.0 << true << 2;
        QTest::newRow("added offset kept") << controls("0", false, 1, false, 7) << -3.5 << 14.5 << true << 2;
        QTest::newRow("factor stops at the slider's top")
            << controls("0", false, 1, true, 0) << 1.0 << 1.5 << true << 20;
        QTest::newRow("divisor stops at the slider's top")
            << controls("0", false, 1, true, 0) << 0.0 << 5000.0 << false << 20;
    }

    void suggestionFitsTheRange()
    {
        QFETCH(MapControls, current);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(bool, multiply);
        QFETCH(int, factor);
        const std::optional<MapControls> next = suggestControls(current, low, high);
        QVERIFY(next);
        QCOMPARE(next->multiply, multiply);
        QCOMPARE(next->factor, factor);
        QCOMPARE(next->subtract, current.subtract);
        QCOMPARE(next->offset, current.offset);
        const ScaleLimits limits = scaleLimits(*next);
        // The correction is given to two decimals.
        QVERIFY(std::abs(limits.lower - low) <= 0.005 + 1e-9);
        // At a factor of 20 the span comes from the cap rather than from the range, so only the
        // lower limit is compared. Below the cap, the upper limit must lie within a tenth of the
        // range.
        if (factor < 20)
            QVERIFY(std::abs(limits.upper - high) <= 0.1 * (high - low));
    }

    void noSuggestionWithoutSpread()
    {
        // When low equals high, or high lies below low, no controls are suggested.
        QVERIFY(!suggestControls(MapControls{}, 12, 12));
        QVERIFY(!suggestControls(MapControls{}, 12, 11));
    }
};

QUORVANE_TEST_MAIN(tst_ScaleLimits)
#include "tst_scalelimits.moc"
