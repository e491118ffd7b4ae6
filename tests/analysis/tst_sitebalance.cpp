/*
 * Checks that balanceSite, given a site and the assembly that assembleSite builds from its files,
 * returns offsets that bring adjoining tiles to one level relative to a chosen fixed tile. It also
 * checks the count of edges, a linked flag per tile, and the misfit before and after. Surveys are
 * written into a temporary folder, either generated with a known level per tile or as flat 6 by 6
 * grids. Raster and point tiles come from FlatTiles, a reader handed to assembleSite that returns
 * a rectangle at one level. Each test writes its files and sets any starting offsets before it
 * assembles, and it balances only the assembly made from them.
 */
#include "sitebalance.h"
#include "sitefixtures.h"
#include "testenv.h"

#include <QJsonArray>
#include <QTest>

using sitefixtures::writeSurvey;
using Lines = std::vector<std::vector<double>>;
// Registered so QTest data columns can hold a grid of readings, and lists of such grids.
Q_DECLARE_METATYPE(Lines)

namespace {
// Gives every cell the same reading, so the median of any boundary strip is exactly this level.
// Six by six matches a site with tileSize 6.
Lines flat(double level)
{
    return Lines(6, std::vector<double>(6, level));
}

// Raster and point tiles as a reader of other programs' files would give them: a rectangle
// of the site's cells at one level, by file name.
class FlatTiles final : public ForeignTileReader
{
public:
    QHash<QString, QList<double>> tiles; // left, top, right, bottom, level

    // Ignores the site and the folder, and returns the rectangle stored under the tile's file name
    // with every cell at the fifth value. For {6, 0, 12, 6, 13}, that is 6 × 6 = 36 readings of 13
    // over columns 6 to 12 and rows 0 to 6. Every file that the assembly reads must have been
    // inserted with five values beforehand.
    bool read(const Site &, const SiteTile &tile, const QString &, ForeignTileData &data,
              QString &) const override
    {
        const QList<double> t = tiles.value(tile.file);
        data.left = int(t[0]);
        data.top = int(t[1]);
        data.right = int(t[2]);
        data.bottom = int(t[3]);
        data.values.assign(std::size_t(data.right - data.left) * std::size_t(data.bottom - data.top), t[4]);
        return true;
    }
};
} // namespace

class tst_SiteBalance : public QObject
{
    Q_OBJECT

private slots:
    void recoversKnownOffsets_data()
    {
        QTest::addColumn<int>("fixedTile");
        QTest::addColumn<double>("startOffset");
        // The first tile is fixed, and all tiles start at 0.
        QTest::newRow("first tile fixed, no offsets yet") << 0 << 0.0;
        // Start offsets repeat 0, 2.5, 5 by index, so tile 7 starts at (7 % 3) × 2.5 = 2.5, and
        // the result must keep that value.
        QTest::newRow("a middle tile fixed, offsets set before") << 7 << 2.5;
    }

    // A 4 x 5 site with a hole, cut from one field; each tile walked at its own level.
    void recoversKnownOffsets()
    {
        QFETCH(int, fixedTile);
        QFETCH(double, startOffset);
        QTemporaryDir dir;
        // The site has four rows by five columns of 128-cell squares, with the square at row 1,
        // column 2 left out, which gives 20 − 1 = 19 tiles. generated.levels holds the level at
        // which each tile was walked.
        const auto generated = sitefixtures::writeGeneratedSite(
            dir.path(), 4, 5, 128, 7u, [](int r, int c) { return r == 1 && c == 2; });
        QCOMPARE(int(generated.site.tiles.size()), 19);
        Site site = generated.site;
        for (std::size_t i = 0; i < site.tiles.size(); ++i)
            site.tiles[i].offset = startOffset * double(i % 3);

        const SiteAssembly assembly = assembleSite(site, dir.path());
        const SiteBalance b = balanceSite(site, assembly, fixedTile);
        // A full 4 by 5 grid has 4 rows of 4 side-by-side pairs and 3 rows of 5 stacked pairs,
        // which is 31 edges. The hole loses the edges to its four neighbours, which leaves 27.
        QCOMPARE(b.edges, 4 * 4 + 3 * 5 - 4);
        const double keep = site.tiles[std::size_t(fixedTile)].offset;
        QCOMPARE(b.offsets[std::size_t(fixedTile)], keep);
        for (std::size_t i = 0; i < site.tiles.size(); ++i) {
            QVERIFY(b.linked[i]);
            // The offsets are whole values, not changes to the starting ones. Each tile lands at
            // the fixed tile's level plus the offset the fixed tile already had, whatever the
            // other tiles started at.
            const double expected = keep + generated.levels[std::size_t(fixedTile)] - generated.levels[i];
            QVERIFY2(
                std::abs(b.offsets[i] - expected) < 0.01,
                qPrintable(QString("tile %1: %2, expected %3").arg(i + 1).arg(b.offsets[i]).arg(expected)));
        }
        // The generated levels make boundaries disagree by more than 1 before balancing, and the
        // fitted offsets remove nearly all of that disagreement.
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
        // Levels 10 and 13 side by side. With the left tile fixed, the right tile takes −3; with
        // the right tile fixed, the left tile takes +3.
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
        // Around the loop the steps are 0→1 +0.5, 1→3 +0.5, 3→2 0 and 2→0 −0.5, which leaves 0.5
        // unclosed. With offsets 0, −0.375, −0.625 and −0.75, every one of the four edges misses
        // by 0.125; for example, the top strip of tile 3 gives 1.5 − 0.75 = 0.75 against tile 1's
        // 1 − 0.375 = 0.625.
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
        // Each survey is written with slot 1, at the row and column taken in pairs from places.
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
            // A tolerance of 1e-9 is enough, because flat tiles give the same median on every
            // strip.
            QVERIFY2(std::abs(b.offsets[std::size_t(i)] - offsets[i]) < 1e-9,
                     qPrintable(QString("tile %1: %2").arg(i + 1).arg(b.offsets[std::size_t(i)])));
            QCOMPARE(bool(b.linked[std::size_t(i)]), linked[i]);
        }
    }

    // Raster and point tiles take part like the surveys: levelled across whatever boundary
    // their readings share with another tile's, over a survey's square or beside it.
    void foreignTiles_data()
    {
        QTest::addColumn<QList<QList<double>>>("foreign"); // after the survey at (0, 0), level 10
        QTest::addColumn<int>("fixedTile");
        QTest::addColumn<QList<double>>("offsets");
        QTest::addColumn<QList<bool>>("linked");
        // Each foreign row lists left, top, right, bottom and level in site cells. The survey
        // covers 0 to 6 each way at level 10.
        QTest::newRow("raster beside the survey") << QList<QList<double>>{{6, 0, 12, 6, 13}} << 0
                                                  << QList<double>{0, -3} << QList<bool>{true, true};
        // Columns 3 to 6 overlap the survey. With the raster fixed, the survey rises by 13 − 10 =
        // 3.
        QTest::newRow("raster over half the survey, raster fixed")
            << QList<QList<double>>{{3, 0, 12, 6, 13}} << 1 << QList<double>{3, 0} << QList<bool>{true, true};
        // The points square, 6 to 12 both ways, meets the survey only at a corner but lies below
        // the raster. After balancing, the raster sits at 10, which the points reach with 10 − 7 =
        // 3.
        QTest::newRow("points beside the raster only")
            << QList<QList<double>>{{6, 0, 12, 6, 13}, {6, 6, 12, 12, 7}} << 0 << QList<double>{0, -3, 3}
            << QList<bool>{true, true, true};
        // The points lie far from every other tile and share no boundary, so they stay unlinked at
        // 0.
        QTest::newRow("points apart from everything")
            << QList<QList<double>>{{6, 0, 12, 6, 13}, {20, 20, 26, 26, 50}} << 0 << QList<double>{0, -3, 0}
            << QList<bool>{true, true, false};
    }

    void foreignTiles()
    {
        QFETCH(QList<QList<double>>, foreign);
        QFETCH(int, fixedTile);
        QFETCH(QList<double>, offsets);
        QFETCH(QList<bool>, linked);
        QTemporaryDir dir;
        Site site;
        site.tileSize = 6;
        // An EPSG code is set because tiles placed by their own coordinates need one, as the site
        // file reader demands.
        site.georeference.epsg = 32630;
        SiteTile survey;
        survey.file = "a.txt";
        survey.slot = 1;
        site.tiles.push_back(survey);
        QVERIFY(writeSurvey(dir.filePath("a.txt"), flat(10)));
        FlatTiles reader;
        for (int i = 0; i < foreign.size(); ++i) {
            SiteTile t;
            // Even entries become rasters and odd entries become point files. Three columns are
            // given, as a point tile needs.
            t.kind = i % 2 ? SiteTile::Kind::Points : SiteTile::Kind::Raster;
            t.file = QString("f%1").arg(i);
            t.columns = QJsonArray{1, 2, 3};
            site.tiles.push_back(t);
            reader.tiles.insert(t.file, foreign[i]);
            // An empty file is created so that each foreign tile exists on disk. Its contents go
            // unused, because FlatTiles supplies the readings.
            QFile f(dir.filePath(t.file));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const SiteAssembly assembly = assembleSite(site, dir.path(), &reader);
        // Reports any problem from the assembly here, instead of letting it show up later as wrong
        // offsets.
        QVERIFY2(assembly.problems.isEmpty(), qPrintable(assembly.problems.join('\n')));
        const SiteBalance b = balanceSite(site, assembly, fixedTile);
        for (int i = 0; i < offsets.size(); ++i) {
            QVERIFY2(std::abs(b.offsets[std::size_t(i)] - offsets[i]) < 1e-9,
                     qPrintable(QString("tile %1: %2").arg(i + 1).arg(b.offsets[std::size_t(i)])));
            QCOMPARE(bool(b.linked[std::size_t(i)]), linked[i]);
        }
        // Assembled again with them, the tiles agree across their boundaries.
        for (std::size_t i = 0; i < site.tiles.size(); ++i)
            site.tiles[i].offset = b.offsets[i];
        QVERIFY(balanceSite(site, assembleSite(site, dir.path(), &reader), fixedTile).rmsAfter < 1e-9);
    }

    void edgeNeedsReadingsOnBothSides()
    {
        QTemporaryDir dir;
        Site site;
        site.tileSize = 6;
        SiteTile a;
        a.file = "a.txt";
        a.slot = 1;
        // b copies a's slot and row 0 and moves one column right, so the two tiles share one
        // vertical boundary.
        SiteTile b = a;
        b.file = "b.txt";
        b.column = 1;
        site.tiles = {a, b};
        QVERIFY(writeSurvey(dir.filePath("a.txt"), flat(1)));
        // Only b's far columns hold readings: its facing strip is empty.
        QVERIFY(writeSurvey(dir.filePath("b.txt"), Lines(6, {0, 0, 0, 9, 9, 9})));
        // With readings on only one side of the boundary, no edge is counted, so both offsets stay
        // at 0.
        const SiteBalance r = balanceSite(site, assembleSite(site, dir.path()), 0, 3);
        QCOMPARE(r.edges, 0);
        QCOMPARE(r.offsets, (std::vector<double>{0, 0}));
    }
};

QUORVANE_TEST_MAIN_CORE(tst_SiteBalance)
#include "tst_sitebalance.moc"
