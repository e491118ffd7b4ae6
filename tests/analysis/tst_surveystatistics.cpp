#include "sidefiles.h"
#include "surveystatistics.h"
#include "testenv.h"

#include <QtTest>

#include <algorithm>
#include <random>

namespace {
struct Placed
{
    int v, h;
    double x;
};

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

        QTest::newRow("odd count") << gridOf({{0, 0, 4},
                                              {0, 127, 1},
                                              {127, 0, 3},
                                              {127, 127, 2},
                                              {64, 9, 10},
                                              {128, 5, 99},
                                              {5, 128, 99}})
                                   << 5 << QList<double>{1, 10, 4, std::sqrt(12.5), 3}
                                   << QList<double>{1, 1.2, 1.4, 2, 3, 7.6, 10};
        QTest::newRow("even count") << gridOf({{3, 3, -2}, {3, 4, 6}, {100, 50, 1}, {20, 20, 3}}) << 4
                                    << QList<double>{-2, 6, 2, std::sqrt(34.0 / 3), 2}
                                    << QList<double>{-2, -1.55, -1.1, 0.25, 2, 5.1, 6};
        QTest::newRow("one reading") << gridOf({{7, 7, 12.5}}) << 1
                                     << QList<double>{12.5, 12.5, 12.5, 0, 12.5}
                                     << QList<double>{12.5, 12.5, 12.5, 12.5, 12.5, 12.5, 12.5};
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
        QTest::newRow("3 bins, last closed") << odd << 3 << QList<int>{3, 1, 1};
        QTest::newRow("9 bins") << odd << 9 << QList<int>{1, 1, 1, 1, 0, 0, 0, 0, 1};
        QTest::newRow("one bin") << odd << 1 << QList<int>{5};
        QTest::newRow("equal readings fall in the closed bin")
            << gridOf({{1, 1, 7}, {2, 2, 7}}) << 4 << QList<int>{0, 0, 0, 2};
        QTest::newRow("no readings") << SurveyGrid() << 2 << QList<int>{0, 0};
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
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> u(-1, 1);
        SurveyGrid g;
        std::vector<double> all;
        for (int v = 0; v < 128; ++v)
            for (int h = 0; h < 128; ++h) {
                double x = 0;
                const int i = v * 128 + h;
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
                if (x != 0)
                    all.push_back(x);
            }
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
                while (i + 1 < bins && x >= h.binLow(i + 1))
                    ++i;
                ++expected[std::size_t(i)];
            }
            QVERIFY2(h.counts == expected, qPrintable(QString::number(bins)));
        }
    }

    void sideFiles_data()
    {
        QTest::addColumn<QString>("survey");
        QTest::addColumn<QString>("recipe");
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
