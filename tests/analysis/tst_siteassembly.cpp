/*
 * Checks assembleSite, which lays a site's tiles into one georeferenced Raster. Survey files are
 * placed by tile row and column times tileSize, after their mirror, rotate and offset settings are
 * applied. Raster and point tiles are read through a ForeignTileReader and may grow the grid north
 * and west. Each tile gets a TileState, and every failure adds a problem line that names the tile
 * by its 1-based position. The later tests run statistics and recipe steps over the assembled
 * raster, and check that a step gives on a Raster what it gives on a lone SurveyGrid. Fixtures are
 * written into the current directory with writeSurvey.
 */
#include "processingstep.h"
#include "recipe.h"
#include "siteassembly.h"
#include "sitefixtures.h"
#include "surveystatistics.h"
#include "testenv.h"

#include <QTest>

#include <limits>
#include <map>

using sitefixtures::writeSurvey;
using Lines = std::vector<std::vector<double>>;
// Lets Lines serve as a QTest data column and be compared with QCOMPARE.
Q_DECLARE_METATYPE(Lines)

namespace {
// Copies the n by n square whose top left cell is (top, left) into nested vectors, so one QCOMPARE
// checks the whole square.
Lines rowsOf(const Raster &raster, int top, int left, int n)
{
    Lines out(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            out[std::size_t(r)][std::size_t(c)] = raster.at(top + r, left + c);
    return out;
}

// Slot 1 is the default. Slot 0 reads packed fields instead.
SiteTile tileAt(const QString &file, int row, int column, int slot = 1)
{
    SiteTile t;
    t.file = file;
    t.row = row;
    t.column = column;
    t.slot = slot;
    return t;
}
// Raster and point tiles as given: each file's cells, or a refusal.
class FakeForeignReader : public ForeignTileReader
{
public:
    // Keyed by bare file name, so any folder finds the same entry.
    std::map<QString, ForeignTileData> tiles;

    // An unknown name fails with "not a raster". assembleSite puts this text into the tile's
    // problem line.
    bool read(const Site &, const SiteTile &tile, const QString &path, ForeignTileData &data,
              QString &error) const override
    {
        const auto found = tiles.find(QFileInfo(path).fileName());
        if (found == tiles.end()) {
            error = QStringLiteral("not a raster");
            return false;
        }
        data = found->second;
        Q_UNUSED(tile);
        return true;
    }
};

// No row or column is set, because where a raster tile lands comes from the data the reader
// returns.
SiteTile foreignTile(const QString &file, double offset = 0)
{
    SiteTile t;
    t.kind = SiteTile::Kind::Raster;
    t.file = file;
    t.offset = offset;
    return t;
}
} // namespace

class tst_SiteAssembly : public QObject
{
    Q_OBJECT

private slots:
    void transformsTileInOrder_data()
    {
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<int>("rotate");
        QTest::addColumn<Lines>("expected");
        // The survey below as the map draws it: V downwards, H to the right.
        QTest::newRow("as read") << false << 0 << Lines{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
        // Turning clockwise makes the first column, read from the bottom up, the first row.
        QTest::newRow("90 clockwise") << false << 90 << Lines{{7, 4, 1}, {8, 5, 2}, {9, 6, 3}};
        QTest::newRow("180") << false << 180 << Lines{{9, 8, 7}, {6, 5, 4}, {3, 2, 1}};
        QTest::newRow("270") << false << 270 << Lines{{3, 6, 9}, {2, 5, 8}, {1, 4, 7}};
        QTest::newRow("mirror flips H") << true << 0 << Lines{{3, 2, 1}, {6, 5, 4}, {9, 8, 7}};
        // Mirroring after turning would give 1 4 7 / 2 5 8 / 3 6 9.
        QTest::newRow("mirror, then 90") << true << 90 << Lines{{9, 6, 3}, {8, 5, 2}, {7, 4, 1}};
        // Mirroring turns the rows into 3 2 1, and turning by 270 then gives the columns of the
        // original.
        QTest::newRow("mirror, then 270") << true << 270 << Lines{{1, 4, 7}, {2, 5, 8}, {3, 6, 9}};
    }

    void transformsTileInOrder()
    {
        QFETCH(bool, mirror);
        QFETCH(int, rotate);
        QFETCH(Lines, expected);
        const QString folder = QDir::currentPath();
        // The fourth field and line lie outside a tile of 3 and must not show.
        QVERIFY(
            writeSurvey(folder + "/t.txt", {{1, 2, 3, 99}, {4, 5, 6, 99}, {7, 8, 9, 99}, {99, 99, 99, 99}}));
        Site site;
        site.tileSize = 3;
        // Row 1, column 1 with a tile size of 3 covers cells 3 to 5, so the raster is 6 by 6 with
        // empty squares before it.
        SiteTile tile = tileAt("t.txt", 1, 1);
        tile.mirror = mirror;
        tile.rotate = rotate;
        site.tiles = {tile};

        const SiteAssembly a = assembleSite(site, folder);
        QCOMPARE(a.raster.width(), 6);
        QCOMPARE(a.raster.height(), 6);
        QCOMPARE(rowsOf(a.raster, 3, 3, 3), expected);
        // Nine readings show the cropped 99s were never placed.
        QCOMPARE(a.raster.readingCount(), std::size_t(9)); // nothing outside the tile's square
    }

    // The offset is added only to readings. A 0 stays a hole, and a result of exactly 0 becomes
    // ZeroStandIn so it is not mistaken for a hole. The file's missing third line stays empty.
    void offsetKeepsPositionsWithoutReading()
    {
        const QString folder = QDir::currentPath();
        QVERIFY(writeSurvey(folder + "/o.txt", {{5, 0, -2}, {0, 7.5, 2}}));
        Site site;
        site.tileSize = 3;
        SiteTile tile = tileAt("o.txt", 0, 0);
        tile.offset = 2;
        site.tiles = {tile};

        const Raster r = assembleSite(site, folder).raster;
        // -2 + 2 is a reading of level 0, not a hole in the survey.
        QCOMPARE(rowsOf(r, 0, 0, 3), (Lines{{7, 0, ZeroStandIn}, {0, 9.5, 4}, {0, 0, 0}}));
    }

    void assemblesSiteAroundMissingAndEmptySquares()
    {
        const QString folder = QDir::currentPath() + "/site";
        // Tile paths are relative to the site folder and may go into subfolders.
        QVERIFY(QDir().mkpath(folder + "/day2"));
        QVERIFY(writeSurvey(folder + "/a.txt", {{1, 2}, {3, 4}}));
        QVERIFY(writeSurvey(folder + "/day2/b.txt", {{5, 6}, {7, 8}}));
        // Slot 0 reads packed fields: 5130 is a reading of 10 under a current code.
        QVERIFY(writeSurvey(folder + "/packed.txt", {{5130, 5131}, {5132, 5133}}));
        // Under slot 0 this value cannot be read, so the tile is marked Unreadable.
        QVERIFY(writeSurvey(folder + "/huge.txt", {{20000000, 1}}));

        Site site;
        site.tileSize = 2;
        site.georeference.cellH = 0.5;
        site.georeference.cellV = 0.25;
        site.georeference.originEasting = 1000;
        site.georeference.originNorthing = 2000;
        site.georeference.epsg = 27700;
        site.tiles = {tileAt("a.txt", 0, 0), tileAt("day2/b.txt", 0, 2), tileAt("gone.txt", 1, 0),
                      tileAt("packed.txt", 1, 2, 0), tileAt("huge.txt", 2, 2, 0)};
        // (1, 1) and (2, 0), (2, 1), (0, 1) have no tile at all.

        const SiteAssembly a = assembleSite(site, folder);
        using S = SiteAssembly::TileState;
        // States follow the order of site.tiles, not the positions on the grid.
        QCOMPARE(a.tiles, (std::vector<S>{S::Placed, S::Placed, S::Missing, S::Placed, S::Unreadable}));
        // The missing tile and the unreadable one still widen the extent, which is why the bottom
        // rows are present but empty.
        QCOMPARE(a.raster.width(), 6);
        QCOMPARE(a.raster.height(), 6);
        QCOMPARE(a.raster.values(), (std::vector<double>{1, 2, 0, 0, 5,  6,  //
                                                         3, 4, 0, 0, 7,  8,  //
                                                         0, 0, 0, 0, 10, 11, //
                                                         0, 0, 0, 0, 12, 13, //
                                                         0, 0, 0, 0, 0,  0,  //
                                                         0, 0, 0, 0, 0,  0}));
        // Origin easting, cell width, 0, origin northing, 0, then the cell height as a negative
        // number because rows run south.
        QCOMPARE(a.raster.geoTransform(), (Raster::GeoTransform{1000, 0.5, 0, 2000, 0, -0.25}));
        QCOMPARE(a.raster.epsg(), 27700);
        // Placed tiles add no problem line, so only tiles 3 and 5 appear.
        QCOMPARE(a.problems.size(), 2);
        QCOMPARE(a.problems[0],
                 QString("Tile 3 (gone.txt): the survey file was not found; its square is left empty."));
        QVERIFY2(a.problems[1].startsWith("Tile 5 (huge.txt): the survey cannot be read"),
                 qPrintable(a.problems[1]));
    }

    // Raster and point tiles grow the grid by whole cells, north and west too, and the later
    // tile wins where tiles overlap: a survey's square over an earlier raster, a raster over
    // an earlier survey.
    void foreignTilesGrowTheGridAndLaterTilesWin()
    {
        const QString folder = QDir::currentPath() + "/foreign";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeSurvey(folder + "/a.txt", {{1, 2}, {3, 4}}));
        for (const char *name : {"low.tif", "over.tif", "bad.tif"})
            QVERIFY(writeSurvey(folder + "/" + name, {{1}}));
        const double none = std::numeric_limits<double>::quiet_NaN();
        FakeForeignReader reader;
        // low.tif covers rows and columns -1 and 0, row by row. NaN becomes a hole, 0 becomes
        // ZeroStandIn, and its 3 at (0, 0) gives way to the later a.txt.
        reader.tiles["low.tif"] = ForeignTileData{-1, -1, 1, 1, {1.5, none, 0, 3}};
        // over.tif covers row 0, columns 1 and 2. With its offset of 1, 7 and 8 become 8 and 9,
        // and the 8 replaces a.txt's 2.
        reader.tiles["over.tif"] = ForeignTileData{1, 0, 3, 1, {7, 8}};

        Site site;
        site.tileSize = 2;
        site.georeference.cellH = 0.5;
        site.georeference.cellV = 0.25;
        site.georeference.originEasting = 1000;
        site.georeference.originNorthing = 2000;
        site.georeference.epsg = 27700;
        site.tiles = {foreignTile("low.tif"), tileAt("a.txt", 0, 0), foreignTile("over.tif", 1),
                      foreignTile("bad.tif"), foreignTile("gone.tif")};
        const SiteAssembly a = assembleSite(site, folder, &reader);
        using S = SiteAssembly::TileState;
        QCOMPARE(a.tiles, (std::vector<S>{S::Placed, S::Placed, S::Placed, S::Unreadable, S::Missing}));
        // The grid now starts one cell north and one cell west of tile (0, 0). That makes it 4
        // columns (-1 to 2) by 3 rows (-1 to 1).
        QCOMPARE(a.top, -1);
        QCOMPARE(a.left, -1);
        QCOMPARE(a.raster.width(), 4);
        QCOMPARE(a.raster.height(), 3);
        QCOMPARE(a.raster.values(), (std::vector<double>{1.5, 0, 0, 0,         //
                                                         ZeroStandIn, 1, 8, 9, //
                                                         0, 3, 4, 0}));
        // The origin moves back by one cell: 1000 - 0.5 = 999.5 and 2000 + 0.25 = 2000.25.
        QCOMPARE(a.raster.geoTransform(), (Raster::GeoTransform{999.5, 0.5, 0, 2000.25, 0, -0.25}));
        QCOMPARE(a.problems, (QStringList{"Tile 4 (bad.tif): not a raster; it is left out.",
                                          "Tile 5 (gone.tif): the file was not found; it is left out."}));

        // Without a reader of such files they are left out with a message, and the surveys stay.
        const SiteAssembly plain = assembleSite(site, folder);
        // With no reader, none of the .tif tiles is placed, so only a.txt's 2 by 2 square is left.
        QCOMPARE(plain.raster.values(), (std::vector<double>{1, 2, 3, 4}));
        QCOMPARE(plain.problems.first(),
                 QString("Tile 1 (low.tif): raster and point tiles are not read here; it is left out."));
    }

    void refusesFaultySite()
    {
        Site site;
        site.tiles = {tileAt("a.txt", 0, 0), tileAt("b.txt", 2000000, 3)};
        const SiteAssembly a = assembleSite(site, QDir::currentPath());
        // For this site the assembly builds nothing and reports exactly what siteProblems finds.
        QVERIFY(a.raster.isEmpty());
        QCOMPARE(a.problems, siteProblems(site));
        QCOMPARE(a.problems.size(), 1);
    }

    // Two tiles side by side: 10s and 11s with a spike of 50 at the border on the left, 20s
    // with a hole on the right.
    Raster twoTiles()
    {
        const QString folder = QDir::currentPath();
        // If a write fails, an empty raster is returned so that the checks that follow fail.
        if (!writeSurvey(folder + "/ten.txt", {{10, 11, 10}, {11, 10, 50}, {10, 11, 10}}) ||
            !writeSurvey(folder + "/twenty.txt", {{20, 20, 20}, {20, 20, 20}, {20, 20, 0}}))
            return {};
        Site site;
        site.tileSize = 3;
        // Columns 0 and 1 put the tiles next to each other, 6 cells wide and 3 high.
        site.tiles = {tileAt("ten.txt", 0, 0), tileAt("twenty.txt", 0, 1)};
        return assembleSite(site, folder).raster;
    }

    void statisticsSpanTheWholeSite()
    {
        const SurveyStatistics s = computeStatistics(twoTiles());
        // 18 cells minus the one hole. The sum is 133 + 160 = 293. Sorted, the readings are five
        // 10s, three 11s, eight 20s and the 50, so the ninth value, the median, is 20.
        QCOMPARE(s.count, 17);
        QCOMPARE(s.minimum, 10.0);
        QCOMPARE(s.maximum, 50.0);
        QCOMPARE(s.mean, 293.0 / 17);
        QCOMPARE(s.median, 20.0);
        QCOMPARE(s.percentile(37.5), 11.0);
    }

    void stepsRunAcrossTileBorders_data()
    {
        QTest::addColumn<QString>("recipe");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<double>("expected");
        // The spike's window takes three readings of the right tile: its median is 11 (the
        // left tile alone would give 10.5).
        QTest::newRow("despike at the border") << "despike 1 3" << 1 << 2 << 11.0;
        // The window over rows 0 to 2 and columns 1 to 3 sums 11+10+20+10+50+20+11+10+20 = 162.
        QTest::newRow("lowpass at the border") << "lowpass 1" << 1 << 2 << 162.0 / 9;
        QTest::newRow("lowpass keeps the hole") << "lowpass 1" << 2 << 5 << 0.0;
        // The reading minus its window mean (190/9 over columns 2 to 4) plus the site mean 293/17.
        QTest::newRow("highpass at the border") << "highpass 1" << 1 << 3 << 20 - 190.0 / 9 + 293.0 / 17;
        QTest::newRow("destripe to the site's mean")
            << "destripe columns mean" << 0 << 0 << 10 - 31.0 / 3 + 293.0 / 17;
        // Row 1 moves right by one cell, so (1, 3) in the right tile takes the 50 from (1, 2).
        QTest::newRow("destagger moves a reading over the border") << "destagger rows 1" << 1 << 3 << 50.0;
        // Column 5 moves down one cell. Its top cell is left empty, and the hole at the bottom
        // takes the 20 above it.
        QTest::newRow("destagger along a column") << "destagger columns 1" << 0 << 5 << 0.0;
        QTest::newRow("destagger fills below") << "destagger columns 1" << 2 << 5 << 20.0;
    }

    void stepsRunAcrossTileBorders()
    {
        QFETCH(QString, recipe);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(double, expected);
        const Raster site = twoTiles();
        const RasterOutcome out = Recipe::parse(recipe).value().apply(site);
        QVERIFY2(out.ok(), qPrintable(out.error));
        QCOMPARE(out.raster.width(), 6);
        QCOMPARE(out.raster.height(), 3);
        QVERIFY2(std::abs(out.raster.at(row, column) - expected) < 1e-9,
                 qPrintable(QString::number(out.raster.at(row, column), 'g', 17)));
        // The steps change values only, not placement.
        QCOMPARE(out.raster.geoTransform(), site.geoTransform());
    }

    // A survey alone, and the same survey far inside a wide raster with nothing around it,
    // give the same results: the raster path sees the same windows and lines, also past
    // column 255.
    void stepsOnRasterMatchSurvey_data()
    {
        QTest::addColumn<QString>("step");
        for (const char *step :
             {"despike 1 3", "despike 10 2", "destripe rows median", "destripe columns mean", "highpass 3",
              "lowpass 2", "clip-percentile 5", "clip 210 230", "multiply -1.5", "add -200"})
            QTest::newRow(step) << QString(step);
    }

    void stepsOnRasterMatchSurvey()
    {
        QFETCH(QString, step);
        SurveyGrid survey;
        // Gives fixed values with holes (hash % 53 == 0), spikes of +400 (hash % 97 == 0) and odd
        // lines raised by 5, so every listed step has something to act on.
        for (int v = 0; v < 128; ++v)
            for (int h = 0; h < 128; ++h) {
                const long long hash = (v * 7919LL + h * 104729LL + v * h * 31LL) % 1000;
                double x = 200 + 30 * std::sin(v / 9.0) * std::cos(h / 13.0) + hash / 100.0 + (v % 2) * 5;
                if (hash % 97 == 0)
                    x += 400;
                survey.set(v, h, hash % 53 == 0 ? 0.0 : x);
            }
        // The survey sits at row 6, column 300, inside a larger raster with empty cells all around
        // it.
        constexpr int top = 6, left = 300;
        Raster raster(left + 128 + 9, top + 128 + 4);
        for (int v = 0; v < 128; ++v)
            for (int h = 0; h < 128; ++h)
                raster.set(top + v, left + h, survey.at(v, h));

        const ProcessingStep s = ProcessingStep::parse(step).value();
        SurveyGrid expected;
        QString surveyReport, rasterReport;
        QVERIFY(s.apply(survey, expected, &surveyReport));
        Raster out;
        QVERIFY(s.apply(raster, out, &rasterReport));
        // Equal reports show that the empty margin adds nothing to a step's counts.
        QCOMPARE(rasterReport, surveyReport);
        Raster inside(128, 128);
        for (int v = 0; v < 128; ++v)
            for (int h = 0; h < 128; ++h)
                inside.set(v, h, out.at(top + v, left + h));
        QCOMPARE(inside.values(), Raster::fromSurvey(expected).values());
        // An equal count shows that the step created no readings in the margin.
        QCOMPARE(out.readingCount(), inside.readingCount());
    }
};

QUORVANE_TEST_MAIN_CORE(tst_SiteAssembly)
#include "tst_siteassembly.moc"
