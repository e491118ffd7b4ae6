#include "sitebalance.h"
#include "sitefixtures.h"
#include "testenv.h"

#include <QtTest>

using sitefixtures::writeSurvey;
using Lines = std::vector<std::vector<double>>;
Q_DECLARE_METATYPE(Lines)

namespace {
Lines flat(double level)
{
    return Lines(6, std::vector<double>(6, level));
}
} // namespace

class tst_SiteBalance : public QObject
{
    Q_OBJECT

private slots:
    void recoversKnownOffsets_data()
    {
        QTest::addColumn<int>("fixedTile");
        QTest::addColumn<double>("startOffset");
        QTest::newRow("first tile fixed, no offsets yet") << 0 << 0.0;
        QTest::newRow("a middle tile fixed, offsets set before") << 7 << 2.5;
    }

    // A 4 x 5 site with a hole, cut from one field; each tile walked at its own level.
    void recoversKnownOffsets()
    {
        QFETCH(int, fixedTile);
        QFETCH(double, startOffset);
        QTemporaryDir dir;
        const auto generated = sitefixtures::writeGeneratedSite(
            dir.path(), 4, 5, 128, 7u, [](int r, int c) { return r == 1 && c == 2; });
        QCOMPARE(int(generated.site.tiles.size()), 19);
        Site site = generated.site;
        for (std::size_t i = 0; i < site.tiles.size(); ++i)
            site.tiles[i].offset = startOffset * double(i % 3);

        const SiteAssembly assembly = assembleSite(site, dir.path());
        const SiteBalance b = balanceSite(site, assembly, fixedTile);
        QCOMPARE(b.edges, 4 * 4 + 3 * 5 - 4);
        const double keep = site.tiles[std::size_t(fixedTile)].offset;
        QCOMPARE(b.offsets[std::size_t(fixedTile)], keep);
        for (std::size_t i = 0; i < site.tiles.size(); ++i) {
            QVERIFY(b.linked[i]);
            const double expected = keep + generated.levels[std::size_t(fixedTile)] - generated.levels[i];
            QVERIFY2(
                std::abs(b.offsets[i] - expected) < 0.01,
                qPrintable(QString("tile %1: %2, expected %3").arg(i + 1).arg(b.offsets[i]).arg(expected)));
        }
        QVERIFY(b.rmsBefore > 1.0);
        QVERIFY(b.rmsAfter < 0.01);
    }

    void smallSites_data()
    {
        QTest::addColumn<QList<int>>("places"); // row, column of each tile
        QTest::addColumn<QList<Lines>>("tiles");
        QTest::addColumn<int>("fixedTile");
        QTest::addColumn<QList<double>>("offsets");
        QTest::addColumn<QList<bool>>("linked");
        QTest::newRow("pair") << QList<int>{0, 0, 0, 1} << QList<Lines>{flat(10), flat(13)} << 0
                              << QList<double>{0, -3} << QList<bool>{true, true};
        QTest::newRow("pair, right fixed") << QList<int>{0, 0, 0, 1} << QList<Lines>{flat(10), flat(13)} << 1
                                           << QList<double>{3, 0} << QList<bool>{true, true};
        // The last tile's top strip has a median of 1.5, its left strip one of 1: the steps
        // around the loop do not add up, and least squares shares the misfit out evenly.
        Lines split = flat(1);
        for (int v = 0; v < 3; ++v)
            for (int h = 3; h < 6; ++h)
                split[std::size_t(v)][std::size_t(h)] = 2;
        QTest::newRow("inconsistent loop")
            << QList<int>{0, 0, 0, 1, 1, 0, 1, 1} << QList<Lines>{flat(0.5), flat(1), flat(1), split} << 0
            << QList<double>{0, -0.375, -0.625, -0.75} << QList<bool>{true, true, true, true};
        // The first tile touches the others only at a corner; the pair keeps its first level.
        QTest::newRow("corner only") << QList<int>{0, 0, 1, 1, 1, 2}
                                     << QList<Lines>{flat(1), flat(2), flat(5)} << 0
                                     << QList<double>{0, 0, -3} << QList<bool>{false, true, true};
    }

    void smallSites()
    {
        QFETCH(QList<int>, places);
        QFETCH(QList<Lines>, tiles);
        QFETCH(int, fixedTile);
        QFETCH(QList<double>, offsets);
        QFETCH(QList<bool>, linked);
        QTemporaryDir dir;
        Site site;
        site.tileSize = 6;
        for (int i = 0; i < tiles.size(); ++i) {
            SiteTile t;
            t.file = QString("t%1.txt").arg(i);
            t.slot = 1;
            t.row = places[2 * i];
            t.column = places[2 * i + 1];
            site.tiles.push_back(t);
            QVERIFY(writeSurvey(dir.filePath(t.file), tiles[i]));
        }
        const SiteBalance b = balanceSite(site, assembleSite(site, dir.path()), fixedTile);
        for (int i = 0; i < tiles.size(); ++i) {
            QVERIFY2(std::abs(b.offsets[std::size_t(i)] - offsets[i]) < 1e-9,
                     qPrintable(QString("tile %1: %2").arg(i + 1).arg(b.offsets[std::size_t(i)])));
            QCOMPARE(bool(b.linked[std::size_t(i)]), linked[i]);
        }
    }

    void edgeNeedsReadingsOnBothSides()
    {
        QTemporaryDir dir;
        Site site;
        site.tileSize = 6;
        SiteTile a;
        a.file = "a.txt";
        a.slot = 1;
        SiteTile b = a;
        b.file = "b.txt";
        b.column = 1;
        site.tiles = {a, b};
        QVERIFY(writeSurvey(dir.filePath("a.txt"), flat(1)));
        // Only b's far columns hold readings: its facing strip is empty.
        QVERIFY(writeSurvey(dir.filePath("b.txt"), Lines(6, {0, 0, 0, 9, 9, 9})));
        const SiteBalance r = balanceSite(site, assembleSite(site, dir.path()), 0, 3);
        QCOMPARE(r.edges, 0);
        QCOMPARE(r.offsets, (std::vector<double>{0, 0}));
    }
};

QUORVANE_TEST_MAIN_CORE(tst_SiteBalance)
#include "tst_sitebalance.moc"
