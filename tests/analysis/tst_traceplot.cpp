#include "raster.h"
#include "traceplot.h"

#include "testenv.h"

#include <QTest>

namespace {
// width by height readings of 10, with the given changes.
Raster flat(int width, int height, std::initializer_list<std::tuple<int, int, double>> changes = {})
{
    Raster r(width, height);
    std::fill(r.values().begin(), r.values().end(), 10.0);
    for (const auto &[row, column, x] : changes)
        r.set(row, column, x);
    return r;
}

TraceSettings settings(double u, double low = 0, double high = 20, int every = 1)
{
    TraceSettings s;
    s.unitsPerTrace = u;
    s.clipLow = low;
    s.clipHigh = high;
    s.every = every;
    return s;
}

// The pieces of a trace as lists of (x, y).
QList<QList<QPointF>> piecesOf(const Trace &t)
{
    QList<QList<QPointF>> out;
    for (const auto &piece : t.pieces)
        out.append(QList<QPointF>(piece.begin(), piece.end()));
    return out;
}

bool near(const QList<QList<QPointF>> &a, const QList<QList<QPointF>> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return false;
        for (int k = 0; k < a[i].size(); ++k)
            if (std::abs(a[i][k].x() - b[i][k].x()) > 1e-9 || std::abs(a[i][k].y() - b[i][k].y()) > 1e-9)
                return false;
    }
    return true;
}
} // namespace

Q_DECLARE_METATYPE(TraceSettings)

class tst_TracePlot : public QObject
{
    Q_OBJECT

private slots:
    // A step of 4 readings in row 2 moves that trace, and only it, up by 4 / U line spacings
    // (a spacing is `every` rows), clipped to LOW..HIGH; the middle of LOW..HIGH stays on the line.
    void stepMovesItsTrace_data()
    {
        QTest::addColumn<TraceSettings>("s");
        QTest::addColumn<double>("lift"); // of the step, in positions
        QTest::newRow("U 2") << settings(2) << 2.0;
        QTest::newRow("U 4") << settings(4) << 1.0;
        QTest::newRow("every 2: spacing 2") << settings(2, 0, 20, 2) << 4.0;
        QTest::newRow("clipped to 12") << settings(2, 8, 12) << 1.0;
    }
    void stepMovesItsTrace()
    {
        QFETCH(TraceSettings, s);
        QFETCH(double, lift);
        const Raster r = flat(8, 5, {{2, 4, 14}, {2, 5, 14}, {2, 6, 14}, {2, 7, 14}});
        const std::vector<Trace> traces = TracePlot::traces(r, s);
        QCOMPARE(int(traces.size()), (5 + s.every - 1) / s.every);
        for (const Trace &t : traces) {
            QCOMPARE(int(t.pieces.size()), 1);
            const auto &p = t.pieces.front();
            QCOMPARE(int(p.size()), 8);
            for (int h = 0; h < 8; ++h) {
                const double up = t.line == 2 && h >= 4 ? lift : 0;
                QCOMPARE(p[std::size_t(h)], QPointF(h + 0.5, t.line + 0.5 - up));
            }
        }
    }

    // Columns lean east; a missing reading breaks the trace; every Nth column from 0.
    void columnsAndGaps()
    {
        const Raster r = flat(3, 4, {{1, 0, 12}, {2, 2, 0}});
        TraceSettings s = settings(1, 0, 20, 2);
        s.columns = true;
        const std::vector<Trace> traces = TracePlot::traces(r, s);
        QCOMPARE(int(traces.size()), 2);
        QCOMPARE(traces[0].line, 0);
        QVERIFY(
            near(piecesOf(traces[0]), {QList<QPointF>{{0.5, 0.5}, {0.5 + 4, 1.5}, {0.5, 2.5}, {0.5, 3.5}}}));
        QCOMPARE(traces[1].line, 2);
        QVERIFY(near(piecesOf(traces[1]), {{{2.5, 0.5}, {2.5, 1.5}}, {{2.5, 3.5}}}));
    }

    // A peak in the front row (the last) rising 2.5 rows hides the rows it passes in front of,
    // from where it crosses them; the row it does not reach stays whole.
    void hiddenLines()
    {
        const Raster r = flat(5, 4, {{3, 2, 12.5}});
        TraceSettings s = settings(1, 0, 20);
        s.hidden = true;
        const std::vector<Trace> traces = TracePlot::traces(r, s);
        QCOMPARE(int(traces.size()), 4);
        const QList<QPointF> row0 = {{0.5, 0.5}, {1.5, 0.5}, {2.5, 0.5}, {3.5, 0.5}, {4.5, 0.5}};
        QVERIFY(near(piecesOf(traces[0]), {row0}));
        QVERIFY(near(piecesOf(traces[1]),
                     {{{0.5, 1.5}, {1.5, 1.5}, {2.3, 1.5}}, {{2.7, 1.5}, {3.5, 1.5}, {4.5, 1.5}}}));
        QVERIFY(near(piecesOf(traces[2]),
                     {{{0.5, 2.5}, {1.5, 2.5}, {1.9, 2.5}}, {{3.1, 2.5}, {3.5, 2.5}, {4.5, 2.5}}}));
        QVERIFY(near(piecesOf(traces[3]),
                     {QList<QPointF>{{0.5, 3.5}, {1.5, 3.5}, {2.5, 1.0}, {3.5, 3.5}, {4.5, 3.5}}}));
        // Without hiding every row is whole.
        s.hidden = false;
        for (const Trace &t : TracePlot::traces(r, s))
            QCOMPARE(int(t.pieces.size()), 1);
    }

    void profile()
    {
        const Raster r = flat(3, 2, {{1, 2, 7}, {0, 1, 0}});
        QCOMPARE(TracePlot::profile(r, false, 1), (std::vector<double>{10, 10, 7}));
        QCOMPARE(TracePlot::profile(r, true, 1), (std::vector<double>{0, 10}));
        QVERIFY(TracePlot::profile(r, true, 3).empty());
        QVERIFY(TracePlot::profile(r, false, -1).empty());
    }
};

QUORVANE_TEST_MAIN_CORE(tst_TracePlot)
#include "tst_traceplot.moc"
