/*
 * Checks the survey statistics, histograms, figure formatting and side-file paths against values
 * worked out by hand or by plain reference computations. Each `_data` slot fills rows that the
 * slot of the same name fetches and checks one at a time. `gridOf` builds a `SurveyGrid` from
 * placed readings. `computeStatistics` turns that grid into counts, sorted readings and moments,
 * and both histogram functions and the percentile checks work only from that result. Zero
 * readings, and readings placed at 128, are expected to be left out of every count.
 */
#include "sidefiles.h"
#include "surveystatistics.h"
#include "testenv.h"

#include <QTest>

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>

namespace {
// One reading and the place it goes: `gridOf` passes `v`, `h` and `x` to `SurveyGrid::set` in that
// order.
struct Placed
{
    int v, h;
    double x;
};

// Readings are set in list order, and places at 128 are passed on unchanged; `handWorked` expects
// those to be left out of the count.
SurveyGrid gridOf(const QList<Placed> &readings)
{
    SurveyGrid g;
    for (const Placed &p : readings)
        g.set(p.v, p.h, p.x);
    return g;
}
} // namespace

class tst_SurveyStatistics : public QObject
{
    Q_OBJECT

private slots:
    // Values worked out by hand; readings at 128 lie outside the survey and are not counted.
    void handWorked_data()
    {
        QTest::addColumn<SurveyGrid>("grid");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<double>>("minMaxMeanSdMedian");
        QTest::addColumn<QList<double>>("percentiles"); // p0, p5, p10, p25, p50, p90, p100

        // Sorted readings 1, 2, 3, 4, 10 give mean 20/5 = 4. The squared deviations sum to 50, and
        // 50/(5-1) = 12.5, so the deviation is the sample one. Percentiles interpolate between
        // sorted readings at rank p/100·(n-1): p90 sits at rank 3.6, giving 4 + 0.6·6 = 7.6.
        QTest::newRow("odd count") << gridOf({{0, 0, 4},
                                              {0, 127, 1},
                                              {127, 0, 3},
                                              {127, 127, 2},
                                              {64, 9, 10},
                                              {128, 5, 99},
                                              {5, 128, 99}})
                                   << 5 << QList<double>{1, 10, 4, std::sqrt(12.5), 3}
                                   << QList<double>{1, 1.2, 1.4, 2, 3, 7.6, 10};
        // Sorted -2, 1, 3, 6: the median is (1+3)/2 = 2 and the squared deviations sum to 34,
        // divided by 3. p5 sits at rank 0.15, giving -2 + 0.15·3 = -1.55; p90 sits at rank 2.7,
        // giving 3 + 0.7·3 = 5.1.
        QTest::newRow("even count") << gridOf({{3, 3, -2}, {3, 4, 6}, {100, 50, 1}, {20, 20, 3}}) << 4
                                    << QList<double>{-2, 6, 2, std::sqrt(34.0 / 3), 2}
                                    << QList<double>{-2, -1.55, -1.1, 0.25, 2, 5.1, 6};
        // A single reading must give a deviation of 0, not a division of zero by zero.
        QTest::newRow("one reading") << gridOf({{7, 7, 12.5}}) << 1
                                     << QList<double>{12.5, 12.5, 12.5, 0, 12.5}
                                     << QList<double>{12.5, 12.5, 12.5, 12.5, 12.5, 12.5, 12.5};
        // With nothing counted, every figure is expected to be 0 rather than undefined.
        QTest::newRow("no readings") << gridOf({{128, 128, 5}}) << 0 << QList<double>{0, 0, 0, 0, 0}
                                     << QList<double>{0, 0, 0, 0, 0, 0, 0};
    }

    void handWorked()
    {
        QFETCH(SurveyGrid, grid);
        QFETCH(int, count);
        QFETCH(QList<double>, minMaxMeanSdMedian);
        QFETCH(QList<double>, percentiles);

        const SurveyStatistics s = computeStatistics(grid);
        QCOMPARE(s.count, count);
        QCOMPARE(int(s.sorted.size()), count);
        QVERIFY(std::is_sorted(s.sorted.begin(), s.sorted.end()));
        QCOMPARE(s.minimum, minMaxMeanSdMedian[0]);
        QCOMPARE(s.maximum, minMaxMeanSdMedian[1]);
        QCOMPARE(s.mean, minMaxMeanSdMedian[2]);
        QCOMPARE(s.standardDeviation, minMaxMeanSdMedian[3]);
        QCOMPARE(s.median, minMaxMeanSdMedian[4]);
        // Same order as the percentiles column: p0, p5, p10, p25, p50, p90, p100.
        const double ps[] = {0, 5, 10, 25, 50, 90, 100};
        for (int i = 0; i < 7; ++i)
            QCOMPARE(s.percentile(ps[i]), percentiles[i]);
    }

    void histogram_data()
    {
        QTest::addColumn<SurveyGrid>("grid");
        QTest::addColumn<int>("bins");
        QTest::addColumn<QList<int>>("counts");

        const SurveyGrid odd = gridOf({{0, 0, 4}, {0, 127, 1}, {127, 0, 3}, {127, 127, 2}, {64, 9, 10}});
        // The span 1 to 10 splits into bins of width 3: [1,4) holds 1, 2 and 3, [4,7) holds 4, and
        // the last bin is closed at 10 so that it holds the maximum.
        QTest::newRow("3 bins, last closed") << odd << 3 << QList<int>{3, 1, 1};
        // Bins of width 1: the readings 1 to 4 fill the first four bins, and 10 falls in the
        // closed ninth bin.
        QTest::newRow("9 bins") << odd << 9 << QList<int>{1, 1, 1, 1, 0, 0, 0, 0, 1};
        QTest::newRow("one bin") << odd << 1 << QList<int>{5};
        // A span of zero puts every reading in the last, closed bin.
        QTest::newRow("equal readings fall in the closed bin")
            << gridOf({{1, 1, 7}, {2, 2, 7}}) << 4 << QList<int>{0, 0, 0, 2};
        QTest::newRow("no readings") << SurveyGrid() << 2 << QList<int>{0, 0};
        // Half the span rounds to zero: the bins are found from the edges alone.
        const double unit = std::numeric_limits<double>::denorm_min();
        QTest::newRow("span of one subnormal unit")
            << gridOf({{0, 0, unit}, {0, 1, 2 * unit}}) << 4 << QList<int>{0, 0, 1, 1};
    }

    void histogram()
    {
        QFETCH(SurveyGrid, grid);
        QFETCH(int, bins);
        QFETCH(QList<int>, counts);
        const Histogram h = computeHistogram(computeStatistics(grid), bins);
        QCOMPARE(QList<int>(h.counts.begin(), h.counts.end()), counts);
    }

    // Full surveys of awkward values: the order matches a comparison sort, and every reading
    // is counted in the bin whose edges hold it.
    void fullSurveyAgainstPlainComputation_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("mixed magnitudes, repeats and gaps") << 0;
        QTest::newRow("powers of two") << 1; // outliers squeeze the rest again and again
        QTest::newRow("two values") << 2;
    }

    void fullSurveyAgainstPlainComputation()
    {
        QFETCH(int, kind);
        // A fixed seed makes every run see the same readings.
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> u(-1, 1);
        SurveyGrid g;
        std::vector<double> all;
        for (int v = 0; v < 128; ++v)
            for (int h = 0; h < 128; ++h) {
                double x = 0;
                const int i = v * 128 + h;
                // Powers of two from 2^-300 to 2^299, with every third one negative, so the bins
                // are built over a huge, lopsided span.
                if (kind == 1)
                    x = std::ldexp(1.0, i % 600 - 300) * (i % 3 == 0 ? -1 : 1);
                else if (kind == 2)
                    x = i % 7 ? 3 : -3;
                else if (i % 5 == 0)
                    x = u(rng) * 1e-300;
                else if (i % 5 == 1)
                    x = std::round(u(rng) * 1000);
                else if (i % 5 == 2)
                    x = u(rng) * 1e12;
                else if (i % 5 == 3)
                    x = 0.1 * ((v + h) % 7); // some zeros: no reading
                else
                    x = 48000 + u(rng);
                g.set(v, h, x);
                // Zero is not a reading, so the reference list leaves it out, just as the
                // statistics must.
                if (x != 0)
                    all.push_back(x);
            }
        // The plain comparison sort is the reference for `s.sorted`.
        std::sort(all.begin(), all.end());
        const SurveyStatistics s = computeStatistics(g);
        QVERIFY(s.sorted == all);

        for (int bins : {1, 7, 50, 1000}) {
            const Histogram h = computeHistogram(s, bins);
            QCOMPARE(h.binLow(0), s.minimum);
            QCOMPARE(h.binHigh(bins - 1), s.maximum);
            std::vector<int> expected(std::size_t(bins), 0);
            for (double x : all) {
                int i = 0;
                // Reference binning: a reading goes in the last bin whose low edge is at or below
                // it. A reading on an inner edge therefore counts in the upper bin, and the
                // maximum counts in the last bin.
                while (i + 1 < bins && x >= h.binLow(i + 1))
                    ++i;
                ++expected[std::size_t(i)];
            }
            QVERIFY2(h.counts == expected, qPrintable(QString::number(bins)));
        }
    }

    // The histogram a person reads: one spike in readings 3 to 60 leaves the bars over the
    // survey and is counted beyond them; whole readings get whole-number edges.
    void trimmedHistogram()
    {
        SurveyGrid g;
        int n = 0;
        for (int v = 0; v < 100; ++v)
            for (int h = 0; h < 100; ++h)
                g.set(v, h, 3 + (n++ % 58)); // 3..60, evenly
        // The spike is inside the grid, so it is counted in `stats.count`, which makes 10001
        // readings.
        g.set(120, 120, 511);
        const SurveyStatistics stats = computeStatistics(g);
        const Histogram hist = computeTrimmedHistogram(stats, 40);
        QCOMPARE(hist.above, 1);
        QCOMPARE(hist.below, 0);
        QVERIFY2(hist.high <= 62, qPrintable(QString::number(hist.high)));
        QVERIFY(hist.low >= 3);
        // Counting starts with the readings beyond the bars, so the total must come to every
        // reading.
        int counted = hist.below + hist.above;
        for (std::size_t i = 0; i < hist.counts.size(); ++i) {
            const double lo = hist.binLow(int(i)), hi = hist.binHigh(int(i));
            QCOMPARE(lo, std::floor(lo));
            QCOMPARE(hi, std::floor(hi));
            // No comb: every bin spans the same number of possible readings and holds some.
            QCOMPARE(hi - lo, hist.binHigh(0) - hist.binLow(0));
            QVERIFY2(hist.counts[i] > 0, qPrintable(QStringLiteral("bin %1 empty").arg(i)));
            counted += hist.counts[i];
        }
        QVERIFY(hist.counts.size() <= 40);
        QCOMPARE(counted, stats.count);

        // Fractional readings: the ends are the percentiles themselves.
        SurveyGrid f;
        for (int i = 0; i < 1000; ++i)
            f.set(i / 128, i % 128, 0.01 * (i + 1));
        const SurveyStatistics fs = computeStatistics(f);
        const Histogram fh = computeTrimmedHistogram(fs, 10);
        QCOMPARE(fh.low, fs.percentile(1));
        QCOMPARE(fh.high, fs.percentile(99));
        QCOMPARE(int(fh.counts.size()), 10);
        QCOMPARE(fh.below + fh.above + std::accumulate(fh.counts.begin(), fh.counts.end(), 0), 1000);
        // `percentile(1)` sits at rank 9.99, between 0.10 and 0.11, so the ten readings 0.01 to
        // 0.10 fall below it. Likewise 9.91 to 10.00 lie above `percentile(99)`.
        QCOMPARE(fh.below, 10);
        QCOMPARE(fh.above, 10);

        // Without readings: empty bins, nothing beyond.
        const Histogram none = computeTrimmedHistogram(SurveyStatistics{}, 5);
        QCOMPARE(int(none.counts.size()), 5);
        QCOMPARE(none.below + none.above, 0);
    }

    // Figures true to the readings: a reading as finely as the survey resolves, a worked-out
    // figure with at least three significant digits and never coarser than the readings.
    void figureText_data()
    {
        QTest::addColumn<QList<double>>("readings");
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("asReading");
        QTest::addColumn<QString>("asFigure");
        // The finest step among these readings is a hundredth, so a reading is shown to two
        // decimals.
        const QList<double> hundredths{0.03, 0.97, -0.21, 0.5};
        const QList<double> whole{3, 511, 12};
        QTest::newRow("hundredths: maximum") << hundredths << 0.97 << "0.97" << "0.970";
        QTest::newRow("hundredths: mean") << hundredths << 0.15 << "0.15" << "0.150";
        // As a reading, 0.0325 rounds to the hundredths; as a figure it keeps three significant
        // digits.
        QTest::newRow("hundredths: small mean") << hundredths << 0.0325 << "0.03" << "0.0325";
        QTest::newRow("whole: reading") << whole << 3.0 << "3" << "3.00";
        QTest::newRow("whole: mean") << whole << 175.333333 << "175" << "175";
        // Three significant digits would be coarser than whole readings, so all five whole digits
        // are kept.
        QTest::newRow("whole: large mean") << whole << 12345.6 << "12346" << "12346";
        // As a reading, -0.0001 rounds to zero and is shown without a sign.
        QTest::newRow("negative, never -0") << hundredths << -0.0001 << "0" << "-0.000100";
        QTest::newRow("tenths of a small number") << QList<double>{1.5, 2} << -0.04 << "0" << "-0.0400";
        QTest::newRow("huge readings take an exponent")
            << QList<double>{-2.5e20, 1} << -2.5e20 << "-2.5E+20" << "-2.5E+20";
        QTest::newRow("huge worked-out figure") << QList<double>{1e39, 1} << 1.23456e38 << "1.23456E+38"
                                                << "1.23456E+38";
        QTest::newRow("zero") << whole << 0.0 << "0" << "0";
    }

    void figureText()
    {
        QFETCH(QList<double>, readings);
        QFETCH(double, x);
        QFETCH(QString, asReading);
        QFETCH(QString, asFigure);
        // One `FigureText` holds what it learned from the readings. `reading()` formats at the
        // survey's resolution, and calling the object formats a worked-out figure.
        const FigureText figure(std::vector<double>(readings.begin(), readings.end()));
        QCOMPARE(figure.reading(x), asReading);
        QCOMPARE(figure(x), asFigure);
    }

    void sideFiles_data()
    {
        QTest::addColumn<QString>("survey");
        QTest::addColumn<QString>("recipe");
        // The recipe path replaces only the last suffix of the survey's file name with
        // `.recipe.txt`, appends it when there is no suffix, and gives a bare relative name a `./`
        // directory.
        QTest::newRow("last suffix replaced") << "/d/Imaging 25Dec26 14-03-59.txt"
                                              << "/d/Imaging 25Dec26 14-03-59.recipe.txt";
        QTest::newRow("only the last suffix") << "/d/a.b.dat"
                                              << "/d/a.b.recipe.txt";
        QTest::newRow("no suffix") << "/d/survey"
                                   << "/d/survey.recipe.txt";
        QTest::newRow("relative") << "out.txt"
                                  << "./out.recipe.txt";
    }

    void sideFiles()
    {
        QFETCH(QString, survey);
        QFETCH(QString, recipe);
        QCOMPARE(sideFilePath(survey, recipeSuffix()), recipe);
    }
};

QUORVANE_TEST_MAIN_CORE(tst_SurveyStatistics)
#include "tst_surveystatistics.moc"
