/*
 * Tests buildSurfacePlot, which turns the readings of a SurveyGrid inside a PlotRange into flat X,
 * Z and Y arrays and a list of ChartSetting steps for a chart. It also tests surfaceColourTable.
 * Small helpers build the ranges and a sample grid, and trace renders a settings list as compact
 * text, so that a whole step sequence can be compared in one go. ChartState::fromSettings replays
 * those steps to check what the chart ends up holding: axes, colours, borders and which steps have
 * no effect. Further cases cover readings too large for a float, a new chart replacing the last
 * one, and a reversed range.
 */
#include "chartstate.h"
#include "colourtable.h"
#include "numberconv.h"
#include "plotrange.h"
#include "surfaceplot.h"
#include "surveygrid.h"
#include "testenv.h"

#include <QTest>
#include <QVector>

#include <cmath>
#include <limits>

namespace {
// Sets the data bounds and the view bounds to the same values; tests that need a wider view
// overwrite the View fields afterwards. V bounds go to columns and H bounds to rows.
PlotRange cells(short minV, short maxV, short minH, short maxH)
{
    PlotRange r;
    r.mincol = r.ViewMinCol = minV;
    r.maxcol = r.ViewMaxCol = maxV;
    r.minrow = r.ViewMinRow = minH;
    r.maxrow = r.ViewMaxRow = maxH;
    return r;
}

// Short tag for each width, used in trace lines; None, and any value not listed, gives "?".
QString widthName(ChartSetting::Width w)
{
    switch (w) {
    case ChartSetting::Width::Int16:
        return "I16";
    case ChartSetting::Width::Int32:
        return "I32";
    case ChartSetting::Width::Bool:
        return "B";
    case ChartSetting::Width::Float:
        return "F";
    case ChartSetting::Width::Text:
        return "T";
    case ChartSetting::Width::None:
        break;
    }
    return "?";
}

// The steps as text, one line each; a run of indexed entries stepping by one is one line.
QStringList trace(const QList<ChartSetting> &settings)
{
    QStringList lines;
    // runNumber -1 means no run is open. runStep 0 means the open run has one entry so far and no
    // direction yet.
    int runNumber = -1, runFirst = 0, runLast = 0, runStep = 0;
    auto closeRun = [&] {
        if (runNumber >= 0)
            lines << QString("%1[%2..%3]").arg(runNumber).arg(runFirst).arg(runLast);
        runNumber = -1;
    };
    for (const ChartSetting &s : settings) {
        if (s.kind == ChartSetting::Kind::Indexed) {
            // The step is measured from the last index in the run. For example, number 88 at
            // indices 69, 68 … 0 collapses to "88[69..0]": the first pair fixes runStep at -1, so
            // a later +1 step would start a new run.
            const int step = s.index - runLast;
            // A different number, a jump of more than one, or a change of direction closes the
            // run, and this entry opens a new one.
            if (runNumber == s.number && (step == 1 || step == -1) && (runStep == 0 || runStep == step)) {
                runLast = s.index;
                runStep = step;
                continue;
            }
            closeRun();
            runNumber = s.number;
            runFirst = runLast = s.index;
            runStep = 0;
            continue;
        }
        // Any other kind first flushes the open run, so lines stay in the order the steps were
        // written.
        closeRun();
        switch (s.kind) {
        case ChartSetting::Kind::Method:
            lines << QString("M%1").arg(s.number);
            break;
        case ChartSetting::Kind::Array:
            lines << QString("A%1[%2]").arg(s.number).arg(s.data.size());
            break;
        default:
            // Scalar steps print as number:width=value, with Bool values spelled out as true or
            // false.
            lines << QString("%1:%2=%3")
                         .arg(s.number)
                         .arg(widthName(s.width))
                         .arg(s.width == ChartSetting::Width::Bool ? (s.value.toBool() ? "true" : "false")
                                                                   : s.value.toString());
        }
    }
    // Flushes a run that reaches the end of the list.
    closeRun();
    return lines;
}

// Every number the steps hand the chart is finite: arrays, floats and whole numbers alike.
bool allFinite(const QList<ChartSetting> &settings)
{
    // Checks every array payload and every Float-width value; values of the other widths are not
    // inspected.
    for (const ChartSetting &s : settings) {
        for (float f : s.data)
            if (!std::isfinite(f))
                return false;
        if (s.width == ChartSetting::Width::Float && !std::isfinite(s.value.toDouble()))
            return false;
    }
    return true;
}

// Readings 1 + V + 10 H over V 0..3, H 0..2, with no reading at (1, 1) and a negative one at (2, 2).
SurveyGrid threeByFour()
{
    // With no gaps, the largest reading would be at V 3, H 2: 1 + 3 + 20 = 24. The cell at (5, 5)
    // lies outside every range used here with this grid.
    SurveyGrid g;
    for (int v = 0; v <= 3; ++v)
        for (int h = 0; h <= 2; ++h)
            g.set(v, h, 1 + v + 10 * h);
    g.set(1, 1, 0);
    g.set(2, 2, -3);
    g.set(5, 5, 999); // outside the range
    return g;
}
} // namespace

class tst_SurfacePlot : public QObject
{
    Q_OBJECT

private slots:
    void arraysAreHMajor()
    {
        // Index = H × 4 + V, so X repeats V + 1 and Z holds H + 1. Y at index 5 (V 1, H 1) and at
        // index 10 (V 2, H 2) is 0: both the missing reading and the -3 arrive as 0.
        const SurfacePlot p = buildSurfacePlot(threeByFour(), cells(0, 3, 0, 2), 1, false, false);
        QCOMPARE(p.X, (QVector<float>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
        QCOMPARE(p.Z, (QVector<float>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
        QCOMPARE(p.Y, (QVector<float>{1, 2, 3, 4, 11, 0, 13, 14, 21, 22, 0, 24}));
        QCOMPARE(p.smallest, 0.0); // pulled down by the missing-point value
        QCOMPARE(p.largest, 24.0);
    }

    void offsetRangeCountsFromOne()
    {
        SurveyGrid g;
        g.set(40, 7, 5.5);
        // X is V + 1 taken from the grid's own V, so V 40..41 gives 41, 42, not 1, 2. H 7 gives Z
        // 8. (41, 7) has no reading and shows as 0.
        const SurfacePlot p = buildSurfacePlot(g, cells(40, 41, 7, 7), 1, false, false);
        QCOMPARE(p.X, (QVector<float>{41, 42}));
        QCOMPARE(p.Z, (QVector<float>{8, 8}));
        QCOMPARE(p.Y, (QVector<float>{5.5f, 0}));
    }

    void stepsInOrder()
    {
        // The expected list is compared whole, so any added, dropped or reordered step fails. The
        // view bounds of 80 and 90 come out as the axis maxima 81 and 91 (steps 46 and 214).
        PlotRange r = cells(0, 3, 0, 2);
        r.ViewMaxCol = 80;
        r.ViewMaxRow = 90;
        const SurfacePlot p = buildSurfacePlot(threeByFour(), r, 1, false, false);
        const QStringList expected{
            "M337",
            "34:I32=4",
            "11:I32=3",
            "12:I32=4",
            "136:I16=0",
            "60:I16=0",
            "188:I16=0",
            "A2135[12]",
            "A2140[12]",
            "A2900[12]",
            "174:F=" + QVariant(24.0 / 58).toString(),
            "209:I16=2",
            "265:B=true",
            "156:B=true",
            "159:B=false",
            "88[69..0]",
            "196[0..59]",
            "44:I16=3",
            "45:I16=0",
            "46:I16=81",
            "41:I16=3",
            "42:F=0",
            "43:F=24",
            "212:I16=3",
            "213:I16=0",
            "214:I16=91",
            "263:B=true",
            "298:B=true",
            "314:I16=1",
            "9:T=Contoured Surface",
            "10:T=",
            "33:T=Quorvane Data",
            "32:T=V values",
            "147:T=H values",
            "161:I16=1",
            "162:I16=1",
            "155:I16=20",
            "148:I16=295",
            "19:I16=1",
            "3:B=true",
            "198:B=true",
            "123:B=false",
            "152:I16=2",
            "178:I16=0",
            "262:I32=0",
            "88[32000..32001]",
            "230:I16=200",
            "231:I16=200",
            "233:I16=200",
            "370:I32=1",
            "21:B=true",
            "25:B=true",
            "29:B=true",
            "19:I16=0",
            "65:I32=0",
        };
        QCOMPARE(trace(p.chart.settings()), expected);
        // Beyond the 70-entry table at 0..69, setting 88 also gets two fixed colours at indices
        // 32000 and 32001.
        QCOMPARE(p.chart.indexed(88, 32000), ColourTable::rgb(198, 0, 0));
        QCOMPARE(p.chart.indexed(88, 32001), ColourTable::rgb(0, 148, 0));
        QCOMPARE(p.chart.indexed(196, 59), ColourTable::rgb(237, 237, 237));
    }

    // Each row gives the two runs of setting 88 expected straight after step 159 when the
    // magnetometer flag is set. Grey and red-to-yellow have 61 entries (0..60); the spectrum has
    // 70, written 69..0 and then 0..69.
    void reversedTableIsWrittenAfterTheTable_data()
    {
        QTest::addColumn<short>("scale");
        QTest::addColumn<QString>("writes");
        QTest::newRow("grey") << short(0) << "88[0..60] 88[0..60]";
        QTest::newRow("spectrum") << short(1) << "88[69..0] 88[0..69]";
        QTest::newRow("red to yellow") << short(2) << "88[0..60] 88[0..60]";
    }

    void reversedTableIsWrittenAfterTheTable()
    {
        QFETCH(short, scale);
        QFETCH(QString, writes);
        // The fourth argument is the magnetometer flag and the fifth is polygon borders. When
        // borders are on, step 156 is written as false; without them it is true.
        const SurfacePlot p = buildSurfacePlot(threeByFour(), cells(0, 3, 0, 2), scale, true, true);
        const QStringList lines = trace(p.chart.settings());
        QVERIFY(lines.contains("156:B=false")); // borders ticked
        const int at = int(lines.indexOf("159:B=false"));
        QCOMPARE(lines.mid(at + 1, 2).join(' '), writes);
        QCOMPARE(lines.at(at + 3), QString("196[0..59]"));
    }

    void colourTables()
    {
        // Only the two ends of the grey table are checked. Red-to-yellow is checked entry by
        // entry: green rises 4 per step, so i = 60 gives 11 + 240 = 251.
        const QVector<quint32> grey = surfaceColourTable(0);
        QCOMPARE(grey.size(), 61);
        QCOMPARE(grey.first(), ColourTable::rgb(11, 11, 11));
        QCOMPARE(grey.last(), ColourTable::rgb(251, 251, 251));

        const QVector<quint32> redYellow = surfaceColourTable(2);
        QCOMPARE(redYellow.size(), 61);
        for (int i = 0; i <= 60; ++i)
            QCOMPARE(redYellow[i], ColourTable::rgb(192, 11 + 4 * i, 0));

        // Spot checks on the 70-entry spectrum, at entries where one ramp ends and the next
        // begins, from dark red at 0 to dark blue at 69.
        const QVector<quint32> spectrum = surfaceColourTable(1);
        QCOMPARE(spectrum.size(), 70);
        QCOMPARE(spectrum[0], ColourTable::rgb(84, 0, 0));
        QCOMPARE(spectrum[6], ColourTable::rgb(192, 0, 0));
        QCOMPARE(spectrum[7], ColourTable::rgb(192, 20, 20));
        QCOMPARE(spectrum[20], ColourTable::rgb(255, 192, 192));
        QCOMPARE(spectrum[21], ColourTable::rgb(255, 201, 192));
        QCOMPARE(spectrum[48], ColourTable::rgb(192, 192, 255));
        QCOMPARE(spectrum[56], ColourTable::rgb(108, 108, 246));
        QCOMPARE(spectrum[62], ColourTable::rgb(0, 0, 192));
        QCOMPARE(spectrum[63], ColourTable::rgb(0, 0, 172));
        QCOMPARE(spectrum[69], ColourTable::rgb(0, 0, 64));
    }

    void magnetometerReversesTheTable_data()
    {
        QTest::addColumn<short>("scale");
        QTest::newRow("grey") << short(0);
        QTest::newRow("spectrum") << short(1);
        QTest::newRow("red to yellow") << short(2);
    }

    // The replayed state keeps the last write to each colour, so with the magnetometer flag set,
    // entry i holds table[n − 1 − i]. For the spectrum, entry 0 gets (0, 0, 64).
    void magnetometerReversesTheTable()
    {
        QFETCH(short, scale);
        const QVector<quint32> table = surfaceColourTable(scale);
        const SurfacePlot p = buildSurfacePlot(threeByFour(), cells(0, 3, 0, 2), scale, true, false);
        const ChartState state = ChartState::fromSettings(p.chart.settings());
        QCOMPARE(state.colours.size(), table.size());
        for (int i = 0; i < table.size(); ++i)
            QCOMPARE(state.colours[i], table[table.size() - 1 - i]);
        if (scale == 1) {
            QCOMPARE(state.colours[0], ColourTable::rgb(0, 0, 64));
            QCOMPARE(state.colours[69], ColourTable::rgb(84, 0, 0));
        }
    }

    // rows counts H (0..2 gives 3) and columns counts V (0..3 gives 4). The V and H axis maxima
    // are the view bounds plus one, and the reading axis spans smallest to largest, 0..24.
    void chartStateTakesTheRoles()
    {
        PlotRange r = cells(0, 3, 0, 2);
        r.ViewMinCol = 0;
        r.ViewMaxCol = 80;
        r.ViewMinRow = 0;
        r.ViewMaxRow = 90;
        const SurfacePlot p = buildSurfacePlot(threeByFour(), r, 1, false, false);
        const ChartState s = ChartState::fromSettings(p.chart.settings());
        QVERIFY(s.hasSurface());
        QCOMPARE(s.rows, 3);
        QCOMPARE(s.columns, 4);
        QCOMPARE(s.x, p.X);
        QCOMPARE(s.y, p.Y);
        QCOMPARE(s.z, p.Z);
        QCOMPARE(s.vAxis.min, 0.0);
        QCOMPARE(s.vAxis.max, 81.0);
        QCOMPARE(s.vAxis.title, QString("V values"));
        QCOMPARE(s.readingAxis.min, 0.0);
        QCOMPARE(s.readingAxis.max, 24.0);
        QCOMPARE(s.readingAxis.title, QString("Quorvane Data"));
        QCOMPARE(s.hAxis.min, 0.0);
        QCOMPARE(s.hAxis.max, 91.0);
        QCOMPARE(s.hAxis.title, QString("H values"));
        QCOMPARE(s.title, QString("Contoured Surface"));
        QCOMPARE(s.subtitle, QString());
        QCOMPARE(s.colours, surfaceColourTable(1));
        QCOMPARE(s.polygonBorders, false);
        QCOMPARE(s.missingValue, 0.0);

        // withoutEffect lists the steps that ChartState records as having no effect on the chart.
        // Step 19 is written twice; either copy counts. QVERIFY2 prints the setting number, so a
        // failure names the step.
        QSet<int> ignored;
        for (const ChartSetting &w : s.withoutEffect)
            ignored.insert(w.number);
        for (int n : {34,  136, 188, 174, 209, 265, 159, 196, 44, 41,  212, 263, 298, 314, 161, 162, 155,
                      148, 19,  3,   198, 123, 152, 178, 262, 88, 230, 231, 233, 370, 21,  25,  29,  65})
            QVERIFY2(ignored.contains(n), qPrintable(QString::number(n)));
        for (int n : {11, 12, 60, 156, 9, 10, 32, 33, 147, 42, 43, 45, 46, 213, 214, 2135, 2140, 2900})
            QVERIFY2(!ignored.contains(n), qPrintable(QString::number(n)));

        const ChartState withBorders =
            ChartState::fromSettings(buildSurfacePlot(threeByFour(), r, 1, false, true).chart.settings());
        QCOMPARE(withBorders.polygonBorders, true);
    }

    void newChartForgetsTheLastOne()
    {
        // Both builds' steps are replayed as one list, and the state must match only the second
        // build: H 0..1 gives 2 rows, V 0..0 gives 1 column, and scale 1 gives 70 colours, not the
        // first build's 61 greys.
        QList<ChartSetting> twice =
            buildSurfacePlot(threeByFour(), cells(0, 3, 0, 2), 0, false, false).chart.settings();
        twice += buildSurfacePlot(threeByFour(), cells(0, 0, 0, 1), 1, false, false).chart.settings();
        const ChartState s = ChartState::fromSettings(twice);
        QCOMPARE(s.rows, 2);
        QCOMPARE(s.columns, 1);
        QCOMPARE(s.colours.size(), 70);
    }

    void readingsBeyondAFloatAreRefused_data()
    {
        QTest::addColumn<double>("reading");
        QTest::addColumn<int>("v");
        QTest::addColumn<bool>("refused");
        // The boundary cases sit at the largest float: a double just above it is refused, and the
        // value itself is accepted. 1E38 is below it and passes. A huge reading at V 5 is outside
        // the range and is not counted.
        const double largestFloat = std::numeric_limits<float>::max();
        QTest::newRow("1E39") << 1e39 << 2 << true;
        QTest::newRow("largest double") << std::numeric_limits<double>::max() << 2 << true;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 2 << true;
        QTest::newRow("just above the largest float") << largestFloat * (1 + 1e-15) << 2 << true;
        QTest::newRow("largest float") << largestFloat << 2 << false;
        QTest::newRow("1E38") << 1e38 << 2 << false;
        QTest::newRow("1E39 outside the range") << 1e39 << 5 << false;
    }

    void readingsBeyondAFloatAreRefused()
    {
        QFETCH(double, reading);
        QFETCH(int, v);
        QFETCH(bool, refused);
        SurveyGrid g = threeByFour();
        // Overwrites the reading at (v, 1); at V 2 the grid held 13.
        g.set(v, 1, reading);
        const SurfacePlot p = buildSurfacePlot(g, cells(0, 3, 0, 2), 1, false, false);
        // Must hold both ways: a refused plot writes no settings at all, and an accepted one
        // writes only finite floats.
        QVERIFY(allFinite(p.chart.settings()));
        QCOMPARE(p.tooLarge > 0, refused);
        if (!refused) {
            QCOMPARE(p.Y.size(), 12);
            // An accepted reading becomes the largest once narrowed to float. Outside the range it
            // has no effect, and 24 stays the largest.
            QCOMPARE(p.largest, v <= 3 ? double(float(reading)) : 24.0);
            return;
        }
        // Nothing reaches the chart, and the message names the reading and where it lies.
        QVERIFY(p.chart.settings().isEmpty());
        QVERIFY(p.X.isEmpty() && p.Y.isEmpty() && p.Z.isEmpty());
        QCOMPARE(p.tooLarge, 1);
        // The single-reading form of the message gives the value as numberText prints it and its
        // V, H position.
        QCOMPARE(p.tooLargeText(),
                 QStringLiteral("The selected range holds a reading too large for the 3-D plot: ") +
                     numberText(reading) +
                     QStringLiteral(" at V 2, H 1. The plot can show readings up to "
                                    "3.40282346638529E+38."));
    }

    void severalReadingsBeyondAFloatNameTheFirst()
    {
        SurveyGrid g = threeByFour();
        // "First" follows the H-major scan, not the order the readings were set. The indices H × 4
        // + V are 11 for (3, 2), 4 for (0, 1) and 3 for (3, 0), so (3, 0) is named.
        g.set(3, 2, 5e40);
        g.set(0, 1, 2e39);
        g.set(3, 0, 1e300);
        const SurfacePlot p = buildSurfacePlot(g, cells(0, 3, 0, 2), 1, false, false);
        QCOMPARE(p.tooLarge, 3);
        QCOMPARE(
            p.tooLargeText(),
            QStringLiteral("The selected range holds 3 readings too large for the 3-D plot, the first "
                           "1E+300 at V 3, H 0. The plot can show readings up to 3.40282346638529E+38."));
    }

    void reversedRangeDrawsNothing()
    {
        // A rows × columns check alone would accept this range (696 cells). The test expects no
        // arrays, rows reported as -24, and no surface.
        PlotRange r = cells(40, 10, 30, 5); // rows -24, columns -29: a positive product
        const SurfacePlot p = buildSurfacePlot(threeByFour(), r, 1, false, false);
        QVERIFY(p.X.isEmpty() && p.Y.isEmpty() && p.Z.isEmpty());
        const ChartState s = ChartState::fromSettings(p.chart.settings());
        QCOMPARE(s.rows, -24);
        QVERIFY(!s.hasSurface());
    }
};

QUORVANE_TEST_MAIN_CORE(tst_SurfacePlot)
#include "tst_surfaceplot.moc"
