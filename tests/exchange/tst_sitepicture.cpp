/*
 * Tests SitePicture: the clip range it takes from a raster's readings, the mapping of a reading
 * onto one of 37 colour bands (0 to 36) within that range, and the image render() paints from
 * those bands. A cell holding 0 counts as having no reading. It is left out of the percentiles and
 * left transparent in the picture. colours(…, true) is the same palette reversed, and a last
 * argument to render() enlarges each cell into a square block of pixels.
 */
#include "raster.h"
#include "sitepicture.h"
#include "surveystatistics.h"
#include "testenv.h"

#include <QTest>

#include <random>

class tst_SitePicture : public QObject
{
    Q_OBJECT

private slots:
    // The clip range is the statistics' own percentiles (closest ranks, interpolated), taken
    // over the readings only.
    void clipRangeIsTheStatisticsPercentiles()
    {
        // About one cell in five is set to 0, so the percentiles must skip the empty cells.
        // Rounding to tenths makes repeated values likely.
        Raster r(37, 23);
        std::mt19937 random(3);
        std::uniform_real_distribution<double> x(-50, 50);
        for (double &v : r.values())
            v = random() % 5 == 0 ? 0 : std::round(x(random) * 10) / 10;
        const SurveyStatistics stats = computeStatistics(r);
        // The pairs cover a typical range, the full 0–100, an interior span and a span only half a
        // percent wide.
        for (const auto &[low, high] : {std::pair{2.0, 98.0}, {0.0, 100.0}, {33.3, 50.0}, {10.0, 10.5}}) {
            const ClipRange clip = SitePicture::clipRange(r, low, high);
            QCOMPARE(clip.low, stats.percentile(low));
            QCOMPARE(clip.high, stats.percentile(high));
        }
        // A raster with no readings at all gives 0 as the high end.
        QCOMPARE(SitePicture::clipRange(Raster(4, 4), 2, 98).high, 0.0);
    }

    void bands_data()
    {
        QTest::addColumn<double>("reading");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<int>("band");
        // With low 10 and high 47 each band is one unit wide, so 11 falls in band 1 and 46.99 in
        // band 36. Readings outside the range are clamped to 0 or 36. With no spread, a reading
        // equal to both ends takes the middle band 18.
        QTest::newRow("at the low end") << 10.0 << 10.0 << 47.0 << 0;
        QTest::newRow("below") << -1e9 << 10.0 << 47.0 << 0;
        QTest::newRow("one band up") << 11.0 << 10.0 << 47.0 << 1;
        QTest::newRow("just below the high end") << 46.99 << 10.0 << 47.0 << 36;
        QTest::newRow("at the high end") << 47.0 << 10.0 << 47.0 << 36;
        QTest::newRow("above") << 1e9 << 10.0 << 47.0 << 36;
        QTest::newRow("no spread, equal") << 5.0 << 5.0 << 5.0 << 18;
        QTest::newRow("no spread, above") << 6.0 << 5.0 << 5.0 << 36;
    }

    void bands()
    {
        QFETCH(double, reading);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(int, band);
        QCOMPARE(SitePicture::band(reading, ClipRange{low, high}), band);
        // The picture colours a reading by the same band.
        Raster r(2, 1);
        r.set(0, 0, reading);
        const QImage image = SitePicture::render(r, ClipRange{low, high}, 1, false);
        QCOMPARE(image.pixel(0, 0), SitePicture::colours(1, false)[std::size_t(band)]);
        QCOMPARE(qAlpha(image.pixel(1, 0)), 0); // no reading: transparent
    }

    void reversedAndEnlarged()
    {
        const auto up = SitePicture::colours(0, false);
        const auto down = SitePicture::colours(0, true);
        QVERIFY(up[0] != up[36]);
        QCOMPARE(down[0], up[36]);
        QCOMPARE(down[36], up[0]);
        Raster r(2, 1);
        r.set(0, 0, 1);
        r.set(0, 1, 2);
        // An enlargement of 3 turns the 2×1 cells into 6×3 pixels. Pixel (2, 2) lies in the first
        // cell, whose reading 1 is the low end: band 0, which reversed is up[36]. Pixel (3, 0)
        // lies in the second cell, whose reading 2 is the high end: band 36, reversed up[0].
        const QImage image = SitePicture::render(r, ClipRange{1, 2}, 0, true, 3);
        QCOMPARE(image.size(), QSize(6, 3));
        QCOMPARE(image.pixel(2, 2), up[36]);
        QCOMPARE(image.pixel(3, 0), up[0]);
    }
};

QUORVANE_TEST_MAIN_CORE(tst_SitePicture)
#include "tst_sitepicture.moc"
