/*
 * Tests the range logic of the plot panel without any widgets: countRange gives the points caption
 * and whether PLOT may run, IsDigitKey filters keys, autoRangePair turns a scrollbar value into a
 * box pair, and autoPlotRange and typedPlotRange turn the boxes into an optional PlotRange. grid()
 * turns a short text such as "V3-5 H10-12" into a filled block through block(), and fitted()
 * builds the PlotRange expected when the view equals the data bounds. The toString overload lets
 * QCOMPARE print optional ranges when they differ.
 */
#include "plotrange.h"
#include "rangepanelmodel.h"
#include "surveygrid.h"
#include "testenv.h"

#include <QTest>

// Needed so that QFETCH and the data columns can carry these types.
Q_DECLARE_METATYPE(RangeBoxes)
Q_DECLARE_METATYPE(std::optional<PlotRange>)

char *toString(const std::optional<PlotRange> &r)
{
    // QtTest frees the returned buffer with delete[], hence qstrdup.
    if (!r)
        return qstrdup("no plot");
    return qstrdup(QStringLiteral("rows %1..%2 cols %3..%4 view rows %5..%6 view cols %7..%8")
                       .arg(r->minrow)
                       .arg(r->maxrow)
                       .arg(r->mincol)
                       .arg(r->maxcol)
                       .arg(r->ViewMinRow)
                       .arg(r->ViewMaxRow)
                       .arg(r->ViewMinCol)
                       .arg(r->ViewMaxCol)
                       .toUtf8()
                       .constData());
}

namespace {
// The arguments are in V-then-H order, but V fills the column fields and H fills the row fields.
// The view bounds equal the data bounds.
PlotRange fitted(short minV, short maxV, short minH, short maxH)
{
    PlotRange r;
    r.mincol = r.ViewMinCol = minV;
    r.maxcol = r.ViewMaxCol = maxV;
    r.minrow = r.ViewMinRow = minH;
    r.maxrow = r.ViewMaxRow = maxH;
    return r;
}

// A survey whose readings fill V minV..maxV and H minH..maxH.
SurveyGrid block(int minV, int maxV, int minH, int maxH)
{
    // Readings are 10 + v + h, so every cell in the block holds a value above 0.
    SurveyGrid g;
    for (int v = minV; v <= maxV; ++v)
        for (int h = minH; h <= maxH; ++h)
            g.set(v, h, 10.0 + v + h);
    return g;
}
} // namespace

class tst_RangePanelModel : public QObject
{
    Q_OBJECT

private slots:
    // Worked counts: 89*89=7921. 90*90=8100 is too many, while 100*80=8000 is still allowed.
    // 120..130 by 0..10 gives 121, flagged with (>127). Reversed H gives (10-50+1)*89=-3471, an
    // error. Reversed on both axes gives (-39)*(-39)=1521, which is allowed. An empty box counts
    // as 0. A zero count is an error. A box that does not parse gives " error" with no number.
    // When a count is too many, the (>127) flag is not shown.
    void count_data()
    {
        QTest::addColumn<QString>("minH");
        QTest::addColumn<QString>("maxH");
        QTest::addColumn<QString>("minV");
        QTest::addColumn<QString>("maxV");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("good");

        QTest::newRow("start values") << "0"
                                      << "88"
                                      << "0"
                                      << "88"
                                      << " 7921" << true;
        QTest::newRow("too many") << "0"
                                  << "89"
                                  << "0"
                                  << "89"
                                  << " 8100 too many" << false;
        QTest::newRow("exactly 8000") << "0"
                                      << "99"
                                      << "0"
                                      << "79"
                                      << " 8000" << true;
        QTest::newRow("above 127") << "120"
                                   << "130"
                                   << "0"
                                   << "10"
                                   << " 121 (>127)" << false;
        QTest::newRow("reversed H") << "50"
                                    << "10"
                                    << "0"
                                    << "88"
                                    << "-3471 error" << false;
        QTest::newRow("reversed both") << "50"
                                       << "10"
                                       << "80"
                                       << "40"
                                       << " 1521" << true;
        QTest::newRow("empty box is 0") << ""
                                        << "9"
                                        << "0"
                                        << "9"
                                        << " 100" << true;
        QTest::newRow("blanks around") << " 1 "
                                       << "  "
                                       << "2"
                                       << "3"
                                       << " 0 error" << false;
        QTest::newRow("error then above 127") << "130"
                                              << "120"
                                              << "0"
                                              << "0"
                                              << "-9 error (>127)" << false;
        QTest::newRow("too many hides above 127") << "0"
                                                  << "128"
                                                  << "0"
                                                  << "88"
                                                  << " 11481 too many" << false;
        QTest::newRow("whole grid of 127") << "127"
                                           << "127"
                                           << "127"
                                           << "127"
                                           << " 1" << true;
        QTest::newRow("letters") << "ab"
                                 << "9"
                                 << "0"
                                 << "9"
                                 << " error" << false;
        QTest::newRow("minus sign") << "-5"
                                    << "9"
                                    << "0"
                                    << "9"
                                    << " error" << false;
        QTest::newRow("plus sign") << "+5"
                                   << "9"
                                   << "0"
                                   << "9"
                                   << " error" << false;
        QTest::newRow("inner blank") << "1 2"
                                     << "9"
                                     << "0"
                                     << "9"
                                     << " error" << false;
        QTest::newRow("four digits") << "0"
                                     << "1000"
                                     << "0"
                                     << "9"
                                     << " error" << false;
    }

    void count()
    {
        QFETCH(QString, minH);
        QFETCH(QString, maxH);
        QFETCH(QString, minV);
        QFETCH(QString, maxV);
        // RangeBoxes takes V min, V max, H min and H max, which is not the order of the data
        // columns.
        const RangeCount c = RangePanelModel::countRange(RangeBoxes{minV, maxV, minH, maxH});
        QTEST(c.caption, "caption");
        QTEST(c.good, "good");
    }

    void digitKeys()
    {
        // Only the codes 48..57 (the digits) and 8 (backspace) pass, across all 256 codes.
        for (int code = 0; code < 256; ++code) {
            const bool expected = (code >= 48 && code <= 57) || code == 8;
            QCOMPARE(RangePanelModel::IsDigitKey(code), expected);
        }
    }

    void autoRangeFollowsWindow()
    {
        // The pair runs from the value to the value plus 19, so 108 ends at 127.
        QCOMPARE(RangePanelModel::autoRangePair(40), std::make_pair(QString("40"), QString("59")));
        QCOMPARE(RangePanelModel::autoRangePair(108), std::make_pair(QString("108"), QString("127")));
    }

    void autoRange_data()
    {
        QTest::addColumn<QString>("survey");
        QTest::addColumn<RangeBoxes>("boxes");
        QTest::addColumn<std::optional<PlotRange>>("expected");

        // The window boxes in RangeBoxes order: V 0..19 and H 0..19.
        const RangeBoxes window{"0", "19", "0", "19"};
        QTest::newRow("3 by 3 in the window")
            << "V3-5 H10-12" << window << std::optional<PlotRange>(fitted(3, 5, 10, 12));
        // The H readings 10..30 are cut to the window end at 19.
        QTest::newRow("cut to the window")
            << "V3-5 H10-30" << window << std::optional<PlotRange>(fitted(3, 5, 10, 19));
        QTest::newRow("no reading in the window") << "V3-5 H30-40" << window << std::optional<PlotRange>();
        // Auto range plots a single V row, which typedRange refuses.
        QTest::newRow("single row plots")
            << "V7 H0-40" << window << std::optional<PlotRange>(fitted(7, 7, 0, 19));
        QTest::newRow("empty survey") << "" << window << std::optional<PlotRange>();
        // A box that does not parse gives no plot.
        QTest::newRow("damaged box") << "V3-5 H10-12" << RangeBoxes{"x", "19", "0", "19"}
                                     << std::optional<PlotRange>();
    }

    void autoRange()
    {
        QFETCH(QString, survey);
        QFETCH(RangeBoxes, boxes);
        QFETCH(std::optional<PlotRange>, expected);
        // autoPlotRange needs the grid itself, because it fits the readings inside the window.
        QCOMPARE(autoPlotRange(grid(survey), boxes), expected);
    }

    void typedRange_data()
    {
        QTest::addColumn<QString>("survey");
        QTest::addColumn<RangeBoxes>("boxes");
        QTest::addColumn<std::optional<PlotRange>>("expected");

        // The data bounds come from the extent (V 2..60, H 0..40), and the view keeps the typed V
        // 0..80 and H 0..90.
        PlotRange clipped;
        clipped.mincol = 2;
        clipped.maxcol = 60;
        clipped.ViewMinCol = 0;
        clipped.ViewMaxCol = 80;
        clipped.minrow = 0;
        clipped.maxrow = 40;
        clipped.ViewMinRow = 0;
        clipped.ViewMaxRow = 90;
        QTest::newRow("clipped, axes kept")
            << "V2-60 H0-40" << RangeBoxes{"0", "80", "0", "90"} << std::optional<PlotRange>(clipped);
        PlotRange inside = fitted(10, 20, 5, 6);
        QTest::newRow("inside the data")
            << "V2-60 H0-40" << RangeBoxes{"10", "20", "5", "6"} << std::optional<PlotRange>(inside);
        // Empty and all-blank boxes read as 0, and the result is the typed range, because it lies
        // inside the readings.
        QTest::newRow("empty boxes are 0")
            << "V0-60 H0-40" << RangeBoxes{"", "3", " ", "4"} << std::optional<PlotRange>(fitted(0, 3, 0, 4));
        // Any bound that lies entirely outside the readings on one axis gives no plot.
        QTest::newRow("V min above data")
            << "V2-60 H0-40" << RangeBoxes{"61", "80", "0", "40"} << std::optional<PlotRange>();
        QTest::newRow("V max below data")
            << "V2-60 H0-40" << RangeBoxes{"0", "1", "0", "40"} << std::optional<PlotRange>();
        QTest::newRow("H min above data")
            << "V2-60 H5-40" << RangeBoxes{"0", "80", "41", "90"} << std::optional<PlotRange>();
        QTest::newRow("H max below data")
            << "V2-60 H5-40" << RangeBoxes{"0", "80", "0", "4"} << std::optional<PlotRange>();
        // A typed range over readings that span one V row or one H column gives no plot.
        QTest::newRow("single row") << "V7 H0-40" << RangeBoxes{"0", "88", "0", "88"}
                                    << std::optional<PlotRange>();
        QTest::newRow("single column")
            << "V0-40 H7" << RangeBoxes{"0", "88", "0", "88"} << std::optional<PlotRange>();
        QTest::newRow("empty survey") << "" << RangeBoxes{"0", "88", "0", "88"} << std::optional<PlotRange>();
        // countRange accepts a range reversed on both axes, but this gives no plot.
        QTest::newRow("reversed both axes")
            << "V2-60 H0-40" << RangeBoxes{"40", "10", "30", "5"} << std::optional<PlotRange>();
        QTest::newRow("damaged box") << "V2-60 H0-40" << RangeBoxes{"0", "8x", "0", "40"}
                                     << std::optional<PlotRange>();
    }

    void typedRange()
    {
        QFETCH(QString, survey);
        QFETCH(RangeBoxes, boxes);
        QFETCH(std::optional<PlotRange>, expected);
        QCOMPARE(typedPlotRange(computeExtent(grid(survey)), boxes), expected);
    }

    void colourScaleFromButtons()
    {
        // The mapping of the two flags to a scale: (true, false) gives 0, neither gives 1, and
        // (false, true) gives 2.
        QCOMPARE(plotColorScale(true, false), short(0));
        QCOMPARE(plotColorScale(false, false), short(1));
        QCOMPARE(plotColorScale(false, true), short(2));
    }

private:
    // "V3-5 H10-12", "V7 H0-40" or "" (no readings).
    static SurveyGrid grid(const QString &survey)
    {
        // An empty spec gives a grid with no readings.
        if (survey.isEmpty())
            return SurveyGrid();
        const QRegularExpressionMatch m =
            QRegularExpression(R"(V(\d+)(?:-(\d+))? H(\d+)(?:-(\d+))?)").match(survey);
        // A spec that does not match is only caught by Q_ASSERT, which does nothing in release
        // builds.
        Q_ASSERT(m.hasMatch());
        const int minV = m.captured(1).toInt();
        // A missing upper bound means a single row or column, as in "V7".
        const int maxV = m.captured(2).isEmpty() ? minV : m.captured(2).toInt();
        const int minH = m.captured(3).toInt();
        const int maxH = m.captured(4).isEmpty() ? minH : m.captured(4).toInt();
        return block(minV, maxV, minH, maxH);
    }
};

QUORVANE_TEST_MAIN_CORE(tst_RangePanelModel)
#include "tst_rangepanelmodel.moc"
