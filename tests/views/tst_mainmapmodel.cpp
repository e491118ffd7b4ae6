/*
 * Tests MainMapModel::compute, which turns a 20 by 20 window of a SurveyGrid, together with the
 * filter settings in MainMapInputs, into an index, colour, tooltip and caption for each cell plus
 * two range captions in MainMapOutput. init builds a fresh grid, colour table, inputs and output
 * for each test, with the window at H 40, V 5 unless a test moves it. Cells are numbered column by
 * column, 20 to a column, so cell k sits at H0 + k / 20, V0 + k % 20. MapCells and the static
 * caption helpers are checked for the pixel layout and coordinate text that go with that
 * numbering.
 */
#include "colourtable.h"
#include "mainmapmodel.h"
#include "mapcells.h"
#include "surveygrid.h"
#include "testenv.h"

#include <QTest>

#include <memory>

namespace {
// No-data cells are expected to return this colour unchanged, except when the magnetometer setting
// is on.
constexpr QRgb kGreyText = 0xff6d6d6d;

// A reading at column offset 3, row offset 7 of a window at H0 = 40, V0 = 5.
constexpr int kH0 = 40, kV0 = 5, kCell = 3 * 20 + 7;
} // namespace

class tst_MainMapModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<SurveyGrid> m_grid;
    ColourTable m_colours;
    MainMapInputs m_in;
    std::unique_ptr<MainMapOutput> m_out;

    const MainMapOutput &run()
    {
        // Each call writes into the same output object, so a later run must overwrite whatever an
        // earlier one left; redrawReplacesEveryCell depends on this.
        MainMapModel::compute(m_in, *m_out);
        return *m_out;
    }

private slots:
    void init()
    {
        m_grid = std::make_unique<SurveyGrid>();
        m_out = std::make_unique<MainMapOutput>();
        m_colours = ColourTable();
        m_colours.fill();
        m_colours.fillLegendScales();
        // Inputs start from defaults each test; only the grid, colours, grey text and window
        // corner are set here.
        m_in = MainMapInputs();
        m_in.grid = m_grid.get();
        m_in.colours = &m_colours;
        m_in.greyText = kGreyText;
        m_in.h0 = kH0;
        m_in.v0 = kV0;
    }

    void valueChain_data()
    {
        QTest::addColumn<double>("reading");
        QTest::addColumn<QString>("correction");
        QTest::addColumn<QString>("multiply");
        QTest::addColumn<int>("factor");
        QTest::addColumn<QString>("add");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("inverter");
        QTest::addColumn<int>("index");

        // Only the exact captions X and - select multiply and subtract; these four are the texts
        // the buttons show.
        const QString div = QStringLiteral("/"), mul = QStringLiteral("X");
        const QString sub = QStringLiteral("-"), add = QStringLiteral("+");
        QTest::newRow("start controls take the whole number below")
            << 12.7 << "0" << div << 1 << sub << 0 << false << 12;
        QTest::newRow("50 is cut to 36") << 50.0 << "0" << div << 1 << sub << 0 << false << 36;
        QTest::newRow("15 less correction 20 floors at 0")
            << 15.0 << "20" << div << 1 << sub << 0 << false << 0;
        QTest::newRow("the same inverted is 36") << 15.0 << "20" << div << 1 << sub << 0 << true << 36;
        // A value that the correction brings to exactly 0 is no data (index 37). In the row above,
        // 15 less 20 falls below zero and floors to index 0.
        QTest::newRow("20 less correction 20 is no data")
            << 20.0 << "20" << div << 1 << sub << 0 << false << 37;
        QTest::newRow("no data stays 37 inverted") << 20.0 << "20" << div << 1 << sub << 0 << true << 37;
        QTest::newRow("X 3 then + 10 turns 4 into 22") << 4.0 << "0" << mul << 3 << add << 10 << false << 22;
        // 30 less 10 is 20, divided by 4 is 5, and less 2 is 3.
        QTest::newRow("correction, divide, subtract in that order")
            << 30.0 << "10" << div << 4 << sub << 2 << false << 3;
        QTest::newRow("10.3 gives 10") << 10.3 << "0" << div << 1 << sub << 0 << false << 10;
        // 36 - 10.3 = 25.7 floors to 25. Inverting the already floored 10 would give 26.
        QTest::newRow("10.3 inverted gives 25, not 26") << 10.3 << "0" << div << 1 << sub << 0 << true << 25;
        // 50 is first cut to 36 and then inverted to 0.
        QTest::newRow("inversion comes after the cut") << 50.0 << "0" << div << 1 << sub << 0 << true << 0;
        QTest::newRow("negative reading floors at 0") << -5.0 << "0" << div << 1 << sub << 0 << false << 0;
        QTest::newRow("offset below 0 floors at 0") << 12.0 << "0" << div << 1 << sub << 30 << false << 0;
        QTest::newRow("any caption but X divides")
            << 30.0 << "0" << QStringLiteral("x") << 2 << sub << 0 << false << 15;
        QTest::newRow("any caption but - adds") << 3.0 << "0" << div << 1 << QString() << 2 << false << 5;
        QTest::newRow("a correction that is no number counts as 0")
            << 12.0 << "abc" << div << 1 << sub << 0 << false << 12;
        QTest::newRow("negative correction adds") << 12.0 << "-3" << div << 1 << sub << 0 << false << 15;
    }

    void valueChain()
    {
        QFETCH(double, reading);
        QFETCH(QString, correction);
        QFETCH(QString, multiply);
        QFETCH(int, factor);
        QFETCH(QString, add);
        QFETCH(int, offset);
        QFETCH(bool, inverter);
        QFETCH(int, index);

        // set takes the row (V) first, then the column (H).
        m_grid->set(kV0 + 7, kH0 + 3, reading);
        m_in.correctionText = correction;
        // The button captions are turned into flags here, so the rows above can check odd
        // captions.
        m_in.multiply = ValueChain::multiplies(multiply);
        m_in.factor = factor;
        m_in.subtract = ValueChain::subtracts(add);
        m_in.offset = offset;
        m_in.magnetometer = inverter;
        QCOMPARE(run().cells[kCell].index, index);
    }

    void cellLooksFollowIndexAndScale_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("inverter");
        QTest::addColumn<bool>("data");
        QTest::addColumn<double>("reading");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("caption");

        // Without the data flag the caption is empty, while the tooltip always shows the index or
        // No Data.
        QTest::newRow("bands, index 12") << 1 << false << false << 12.0 << qRgb(255, 255, 192) << "12"
                                         << "";
        QTest::newRow("bands, DATA shows the index")
            << 1 << false << true << 12.0 << qRgb(255, 255, 192) << "12"
            << "12";
        QTest::newRow("greys, index 36") << 0 << false << true << 40.0 << qRgb(75, 75, 75) << "36"
                                         << "36";
        QTest::newRow("shades, index 0") << 2 << false << false << 0.5 << qRgb(192, 255, 0) << "0"
                                         << "";
        QTest::newRow("no data is grey text") << 2 << false << true << 0.0 << kGreyText << "No Data"
                                              << "-";
        // With the magnetometer setting on, a no-data cell takes the index 0 colour of its scale
        // instead of grey text.
        QTest::newRow("no data, magnetometer: index 0 colour")
            << 0 << true << true << 0.0 << qRgb(255, 255, 255) << "No Data"
            << "-";
        // -3 floors to 0 and then inverts to 36.
        QTest::newRow("magnetometer reading at 0 is 36")
            << 2 << true << false << -3.0 << qRgb(192, 75, 0) << "36"
            << "";
    }

    void cellLooksFollowIndexAndScale()
    {
        QFETCH(int, scale);
        QFETCH(bool, inverter);
        QFETCH(bool, data);
        QFETCH(double, reading);
        QFETCH(QRgb, colour);
        QFETCH(QString, toolTip);
        QFETCH(QString, caption);

        m_grid->set(kV0 + 7, kH0 + 3, reading);
        m_in.scale = scale;
        m_in.magnetometer = inverter;
        m_in.data = data;
        const MainMapCell &cell = run().cells[kCell];
        QCOMPARE(cell.colour, colour);
        QCOMPARE(cell.toolTip, toolTip);
        QCOMPARE(cell.caption, caption);
    }

    void emptyWindowIsNoDataWithZeroRanges()
    {
        // Row 0, column 0 lies outside the window that starts at H 40, V 5, so it reaches no cell
        // and no range.
        m_grid->set(0, 0, 99); // outside the window
        m_in.data = true;
        const MainMapOutput &out = run();
        for (const MainMapCell &cell : out.cells) {
            QCOMPARE(cell.index, 37);
            QCOMPARE(cell.colour, kGreyText);
            QCOMPARE(cell.toolTip, QStringLiteral("No Data"));
            QCOMPARE(cell.caption, QStringLiteral("-"));
        }
        // Both captions fall back to 0 when the window holds no reading; the two texts differ in
        // spacing and capitals.
        QCOMPARE(out.label7, QStringLiteral("soil values Min = 0   Max = 0"));
        QCOMPARE(out.label12, QStringLiteral("Filter values Min = 0  Max = 0"));
    }

    void statistics_data()
    {
        QTest::addColumn<QList<double>>("readings");
        QTest::addColumn<QString>("correction");
        QTest::addColumn<QString>("label7");
        QTest::addColumn<QString>("label12");

        // 15, 20 and 30 less 20 give -5, 0 and 10. Only 10 is above zero and counts for the
        // filter, while the soil range uses the raw readings.
        QTest::newRow("correction hides 15 from the filter, 20 is counted raw")
            << QList<double>{15, 20, 30} << "20"
            << "soil values Min = 15   Max = 30"
            << "Filter values Min = 10  Max = 10";
        // The filter range is taken before the cut at 36 and floored only for display, so 12.7
        // shows as 12 and 50 stays 50.
        QTest::newRow("filter takes values before the cut, floored in the caption")
            << QList<double>{12.7, 50} << "0"
            << "soil values Min = 12.7   Max = 50"
            << "Filter values Min = 12  Max = 50";
        QTest::newRow("negative readings count as raw minimum") << QList<double>{-5, 8} << "0"
                                                                << "soil values Min = -5   Max = 8"
                                                                << "Filter values Min = 8  Max = 8";
        // When every reading is negative, the raw maximum is 0 and the minimum is reported as 0 as
        // well.
        QTest::newRow("a raw maximum of 0 resets the minimum") << QList<double>{-5, -2} << "0"
                                                               << "soil values Min = 0   Max = 0"
                                                               << "Filter values Min = 0  Max = 0";
        // Readings at or above 65535 keep their true minimum, as in the zoom window.
        QTest::newRow("all above 65535") << QList<double>{70000, 80000.5} << "0"
                                         << "soil values Min = 70000   Max = 80000.5"
                                         << "Filter values Min = 70000  Max = 80000";
        QTest::newRow("all exactly 65535") << QList<double>{65535, 65535} << "0"
                                           << "soil values Min = 65535   Max = 65535"
                                           << "Filter values Min = 65535  Max = 65535";
    }

    void statistics()
    {
        QFETCH(QList<double>, readings);
        QFETCH(QString, correction);
        QFETCH(QString, label7);
        QFETCH(QString, label12);

        // Readings go on the diagonal from (V0, H0), so up to 20 of them stay inside the window.
        for (int i = 0; i < readings.size(); ++i)
            m_grid->set(kV0 + i, kH0 + i, readings[i]);
        m_in.correctionText = correction;
        const MainMapOutput &out = run();
        QCOMPARE(out.label7, label7);
        QCOMPARE(out.label12, label12);
    }

    void cellsMapToGridPositions()
    {
        // H 40, V 15: cell 0 is H40 V15, 19 is H40 V34, 21 is H41 V16, 399 is H59 V34.
        m_in.h0 = 40;
        m_in.v0 = 15;
        m_grid->set(15, 40, 1);
        m_grid->set(34, 40, 2);
        m_grid->set(16, 41, 3);
        m_grid->set(34, 59, 4);
        // Column 39 and row 35 lie just outside the window starting at H 40, V 15, so 9 never
        // appears and soilMax stays 4.
        m_grid->set(15, 39, 9); // just outside
        m_grid->set(35, 59, 9);
        const MainMapOutput &out = run();
        QCOMPARE(out.cells[0].index, 1);
        QCOMPARE(out.cells[19].index, 2);
        QCOMPARE(out.cells[21].index, 3);
        QCOMPARE(out.cells[399].index, 4);
        QCOMPARE(out.soilMax, 4.0);

        // Cell 67 is column offset 3 and row offset 7, giving H 43, V 12.
        QCOMPARE(MainMapModel::graphValueCaption(40, 5, kCell), QStringLiteral("H43,V12"));
        QCOMPARE(MainMapModel::graphValueCaption(40, 15, 399), QStringLiteral("H59,V34"));
    }

    void lastWindowReachesColumn127Only()
    {
        // H0 108 puts the window's last column at 127, and cell 380 = 19 * 20 is H 127, V 0.
        m_in.h0 = 108;
        m_in.v0 = 0;
        m_grid->set(0, 127, 5);
        // Positions at 128 are past the 128 by 128 grid and are not counted, so soilMax stays 5.
        m_grid->set(0, 128, 7);
        m_grid->set(128, 127, 7);
        const MainMapOutput &out = run();
        QCOMPARE(out.cells[380].index, 5);
        QCOMPARE(out.soilMax, 5.0);
        // Both captions give inclusive ends, V0..V0 + 19 and H0..H0 + 19.
        QCOMPARE(MainMapModel::locationCaption(108, 0),
                 QStringLiteral("Survey location: Vert 0 to 19  Horiz 108 to 127"));
        QCOMPARE(MainMapModel::locationCaption(0, 0),
                 QStringLiteral("Survey location: Vert 0 to 19  Horiz 0 to 19"));
    }

    void cellPlacesOverlapByOnePixel()
    {
        MapCells cells;
        // Cells are 17 pixels square on a 16-pixel step, so neighbours share one row or column of
        // pixels, and 19 * 16 + 17 = 321 covers the whole area.
        QCOMPARE(cells[0].rect(), QRect(0, 0, 17, 17));
        QCOMPARE(cells[19].rect(), QRect(0, 304, 17, 17));
        QCOMPARE(cells[21].rect(), QRect(16, 16, 17, 17));
        QCOMPARE(cells[380].rect(), QRect(304, 0, 17, 17));
        QCOMPARE(cells[399].rect(), QRect(304, 304, 17, 17));
        QCOMPARE(MapCells::AreaSize, 321);
        // The shared pixel belongs to the later (upper) cell.
        QCOMPARE(MapCells::cellAt(QPoint(0, 0)), 0);
        // (16, 16) lies in both cell 0 and cell 21 and goes to 21, while (15, 15) lies only in
        // cell 0.
        QCOMPARE(MapCells::cellAt(QPoint(16, 16)), 21);
        QCOMPARE(MapCells::cellAt(QPoint(15, 15)), 0);
        QCOMPARE(MapCells::cellAt(QPoint(320, 320)), 399);
        // Points outside 0..320 on either axis give -1.
        QCOMPARE(MapCells::cellAt(QPoint(321, 5)), -1);
        QCOMPARE(MapCells::cellAt(QPoint(5, -1)), -1);
    }

    void redrawReplacesEveryCell()
    {
        // A first run with a reading and the data flag on, then a second with the reading removed
        // and the flag off, must leave neither the old caption nor the old range behind.
        m_grid->set(kV0 + 7, kH0 + 3, 12);
        m_in.data = true;
        run();
        m_grid->set(kV0 + 7, kH0 + 3, 0);
        m_in.data = false;
        const MainMapOutput &out = run();
        QCOMPARE(out.cells[kCell].toolTip, QStringLiteral("No Data"));
        QCOMPARE(out.cells[kCell].caption, QString());
        QCOMPARE(out.label7, QStringLiteral("soil values Min = 0   Max = 0"));
    }
};

QUORVANE_TEST_MAIN_CORE(tst_MainMapModel)
#include "tst_mainmapmodel.moc"
