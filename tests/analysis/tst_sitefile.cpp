/*
 * Tests the site file. readSiteFile and parseSite turn JSON into a Site plus a list of problems,
 * siteToJson and writeSiteFile write it back, and relativeTilePath and tileFilePath map survey
 * paths to and from the site folder. The round trips require every field, unknown key, recipe,
 * bearing, raster tile and point tile to come back equal, and a file in the program's own form to
 * come back byte for byte. Table-driven tests feed one faulty file per row and require exactly one
 * problem that starts with the expected message. A write that fails, whether through validation, a
 * missing folder or a full disk, must leave the earlier file's bytes untouched.
 */
#include "sitefile.h"
#include "testenv.h"
#include "tmpfsmount.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// A sound site file with the given text in place of its second tile.
QByteArray withTile(const QByteArray &tile)
{
    // The first tile sits at row 0, column 0. Faults in the given text are therefore reported
    // against tile 2, and a second tile on the same square clashes with tile 1.
    return R"({"name": "Field", "tiles": [{"file": "a.txt", "row": 0, "column": 0}, )" + tile + "]}";
}

// Fills every field the site file carries, with values chosen to expose losses in a round trip: a
// name with a non-ASCII letter, notes with a line break, an offset of −1/3 that must keep every
// digit, a turned and mirrored tile in a folder whose name has a space, and unknown keys on both
// the site and a tile. Tile b keeps all of its defaults.
Site fullSite()
{
    Site site;
    site.name = QStringLiteral("North field, ü");
    site.tileSize = 64;
    site.georeference.cellH = 0.5;
    site.georeference.cellV = 0.25;
    site.georeference.originEasting = 451234.125;
    site.georeference.originNorthing = 5623456.75;
    site.georeference.epsg = 32631;
    site.extra.insert("crew", "J. Smith");
    site.header.client = QStringLiteral("County Archaeology");
    site.header.surveyor = QStringLiteral("J. Smith");
    site.header.surveyed = QDate(2026, 5, 2);
    site.header.notes = QStringLiteral("Wet ground.\nGate on the north side.");
    site.georeference.unit = QStringLiteral("nT");
    SiteTile a;
    a.file = QStringLiteral("day 1/a.txt");
    a.row = 2;
    a.column = 3;
    a.rotate = 270;
    a.mirror = true;
    a.offset = -1.0 / 3.0;
    a.slot = 1;
    a.extra.insert("walked", "2024-05-02");
    SiteTile b;
    b.file = QStringLiteral("b.txt");
    site.tiles = {a, b};
    return site;
}
} // namespace

class tst_SiteFile : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsEveryKey()
    {
        const Site site = fullSite();
        const QString path = QDir::currentPath() + "/round.qvsite";
        QString error;
        QVERIFY2(writeSiteFile(path, site, &error), qPrintable(error));

        const SiteReadResult back = readSiteFile(path);
        QVERIFY2(back.ok(), qPrintable(back.problems.join('\n')));
        // Site equality covers every field, extras included, so a key that is lost or misread
        // fails here.
        QVERIFY(back.site == site);

        // Scripts read the file too: every key is written out, unknown ones included.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Qt's own JSON reader reads the file here, independently of parseSite, the way a script
        // would.
        const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
        // Unknown site keys such as crew are written at the top level beside the known keys, and
        // so are the header fields.
        for (const char *key : {"name", "tileSize", "cell", "origin", "epsg", "tiles", "crew", "client", "surveyor",
                                "surveyed", "notes", "unit"})
            QVERIFY2(root.contains(key), key);
        // The second tile holds only defaults, yet each of its keys must still be written.
        const QJsonObject second = root["tiles"].toArray()[1].toObject();
        for (const char *key : {"file", "slot", "row", "column", "rotate", "mirror", "offset"})
            QVERIFY2(second.contains(key), key);
    }

    // A site file as this program has always written it reads and is written back to the
    // byte: the georeference's keys keep their names, places and forms.
    void writtenBackByteForByte()
    {
        // Keys are sorted, indents are four spaces and the text ends with a newline. An offset of
        // 0 is written without a decimal point, and a point tile's columns mix names with a
        // number. siteToJson must reproduce all of this exactly.
        const QByteArray text = R"({
    "bearing": 12.5,
    "cell": [
        0.5,
        0.25
    ],
    "client": "County",
    "crew": "J. Smith",
    "epsg": 32630,
    "name": "North",
    "origin": [
        451234.125,
        5623456.75
    ],
    "tileSize": 64,
    "tiles": [
        {
            "column": 1,
            "file": "a.txt",
            "mirror": false,
            "offset": 0,
            "rotate": 90,
            "row": 0,
            "slot": 1
        },
        {
            "columns": [
                "easting",
                2,
                "reading"
            ],
            "grid": "invdist",
            "points": "cart.csv",
            "power": 2,
            "radius": 1.5
        }
    ],
    "unit": "nT"
}
)";
        const SiteReadResult r = parseSite(text);
        QVERIFY2(r.ok(), qPrintable(r.problems.join('\n')));
        const Georeference &g = r.site.georeference;
        // A bearing of 12.5 must go into the geotransform just as Raster::placed builds one from
        // origin, cell sizes and bearing.
        QCOMPARE(g.geoTransform(),
                 (std::array<double, 6>(Raster::placed(451234.125, 5623456.75, 0.5, 0.25, 12.5))));
        QCOMPARE(g.epsg, 32630);
        QCOMPARE(g.unit, QStringLiteral("nT"));
        // Comparing the whole text catches any change in key order, number form or spacing.
        QCOMPARE(siteToJson(r.site), text);
    }

    // A recipe is kept in order as the steps' texts; a site without one writes no such key,
    // so older files read and write as they did.
    void recipeRoundTrip()
    {
        Site site = fullSite();
        // With no recipe, the key is absent from the output and an empty recipe is read back.
        QVERIFY(siteToJson(site).indexOf("recipe") < 0);
        QVERIFY(!parseSite(siteToJson(site)).site.recipe.size());
        // Three steps, one per line of the text.
        site.recipe =
            *Recipe::parse(QStringLiteral("destripe rows median 5\ndespike 2 3 in 0-40 10-20\nadd 0.5"));
        const QByteArray json = siteToJson(site);
        const QJsonArray steps = QJsonDocument::fromJson(json).object()["recipe"].toArray();
        // Each step is written back as its text, in the order given.
        QCOMPARE(steps, (QJsonArray{"destripe rows median 5", "despike 2 3 in 0-40 10-20", "add 0.5"}));
        const SiteReadResult back = parseSite(json);
        QVERIFY2(back.ok(), qPrintable(back.problems.join('\n')));
        QVERIFY(back.site == site);
        QCOMPARE(siteToJson(back.site), json);
    }

    void absentKeysTakeDefaults()
    {
        // Only one tile and its place are given, so every other value must come from defaults.
        const SiteReadResult r = parseSite(R"({"tiles": [{"file": "a.txt", "row": 1, "column": 2}]})");
        QVERIFY2(r.ok(), qPrintable(r.problems.join('\n')));
        const Site &s = r.site;
        QCOMPARE(s.tileSize, 128);
        QCOMPARE(s.georeference.cellH, 1.0);
        QCOMPARE(s.georeference.cellV, 1.0);
        QCOMPARE(s.georeference.originEasting, 0.0);
        QCOMPARE(s.georeference.originNorthing, 0.0);
        QCOMPARE(s.georeference.epsg, 0);
        const SiteTile &t = s.tiles.at(0);
        QCOMPARE(t.slot, 0);
        QCOMPARE(t.rotate, 0);
        QCOMPARE(t.mirror, false);
        QCOMPARE(t.offset, 0.0);
        // Rows and columns count up to the furthest tile: row 1 makes 2 rows and column 2 makes 3
        // columns.
        QCOMPARE(s.rows(), 2);
        QCOMPARE(s.columns(), 3);
        // With cells of 1, an origin of 0 and no bearing, the transform holds 1 in entry 1 and −1
        // in entry 5, with 0 everywhere else.
        QCOMPARE(s.geoTransform(), (Raster::GeoTransform{0, 1, 0, 0, 0, -1}));
        // An empty site (just made in the window and saved) reads back.
        QVERIFY(parseSite("{}").ok());
        // A path that goes down and back up stays inside the folder, so it is accepted.
        QVERIFY(parseSite(R"({"tiles": [{"file": "sub/../a.txt", "row": 0, "column": 0}]})").ok());
        // The same key in different objects, and a value that reads like a key, are not twice.
        QVERIFY(parseSite("{\"name\": \"name\", \"x\": {\"name\": [\"name\", {\"name\": 1}]}, \"tiles\": ["
                          "{\"file\": \"a\\\", \\\"row\\\"\", \"row\": 0, \"column\": 0},"
                          "{\"file\": \"b\", \"row\": 0, \"column\": 1}]}")
                    .ok());
    }

    // The grid bearing turns the site's geotransform, is kept only where it is not 0, and must
    // be a number.
    void bearing()
    {
        // Origin 10, 20, cells of 0.5 by 2, and a quarter turn. x is an unknown key that is kept
        // as an extra.
        SiteReadResult r = parseSite(R"({"bearing": 90, "origin": [10, 20], "cell": [0.5, 2], "x": 1})");
        QVERIFY2(r.ok(), qPrintable(r.problems.join('\n')));
        QCOMPARE(r.site.georeference.bearing, 90.0);
        // The quarter turn leaves entries 1 and 5 at 0 and moves the cell sizes, negated, into
        // entries 2 and 4.
        QCOMPARE(r.site.geoTransform(), (Raster::GeoTransform{10, 0, -2, 20, -0.5, 0}));
        QCOMPARE(r.site.extra, (QJsonObject{{"x", 1}}));
        QCOMPARE(QJsonDocument::fromJson(siteToJson(r.site)).object().value("bearing").toDouble(), 90.0);
        // A bearing of 0 is left out of the file entirely.
        r.site.georeference.bearing = 0;
        QVERIFY(!QJsonDocument::fromJson(siteToJson(r.site)).object().contains("bearing"));
        r = parseSite(R"({"bearing": "north"})");
        // A bearing that is not a number gives exactly this one problem.
        QCOMPARE(r.problems, QStringList{QStringLiteral("Key \"bearing\": not a number of degrees.")});
    }

    // Raster and point tiles keep their own keys, read and written back, and have no place
    // among the squares of the surveys.
    void foreignTilesRoundTrip()
    {
        // A raster with an unknown flown key, and a points tile with its own settings and an
        // offset. The site gives the epsg and origin that such tiles need.
        const QByteArray json = R"({"name": "F", "epsg": 32630, "origin": [500000, 4000000], "tiles": [
            {"file": "a.txt", "row": 0, "column": 0},
            {"raster": "old/2019.tif", "resample": "bilinear", "flown": "drone"},
            {"points": "cart.csv", "columns": ["easting", "northing", 3], "grid": "nearest", "power": 3,
             "radius": 1.5, "offset": -2}]})";
        const SiteReadResult r = parseSite(json);
        QVERIFY2(r.ok(), qPrintable(r.problems.join('\n')));
        const SiteTile &raster = r.site.tiles.at(1);
        QCOMPARE(raster.kind, SiteTile::Kind::Raster);
        QCOMPARE(raster.file, QStringLiteral("old/2019.tif"));
        QCOMPARE(raster.resample, QStringLiteral("bilinear"));
        // Keys the raster kind does not know end up in that tile's extra.
        QCOMPARE(raster.extra, (QJsonObject{{"flown", "drone"}}));
        const SiteTile &points = r.site.tiles.at(2);
        QCOMPARE(points.kind, SiteTile::Kind::Points);
        QCOMPARE(points.columns, (QJsonArray{"easting", "northing", 3}));
        QCOMPARE(points.grid, QStringLiteral("nearest"));
        QCOMPARE(points.power, 3.0);
        QCOMPARE(points.radius, 1.5);
        QCOMPARE(points.offset, -2.0);
        // Foreign tiles take no grid place, so the grid is only the survey's one square, and
        // tileAt(0, 0) finds tile 0.
        QCOMPARE(r.site.rows(), 1);
        QCOMPARE(r.site.columns(), 1);
        QCOMPARE(r.site.tileAt(0, 0), 0);

        const QByteArray written = siteToJson(r.site);
        const QJsonArray tiles = QJsonDocument::fromJson(written).object().value("tiles").toArray();
        // Each kind writes only its own keys: the raster has no row, and the points tile has no
        // file key because its points key names it.
        QVERIFY(!tiles[1].toObject().contains("row") && !tiles[2].toObject().contains("file"));
        const SiteReadResult back = parseSite(written);
        QVERIFY2(back.ok(), qPrintable(back.problems.join('\n')));
        QVERIFY(back.site == r.site);
    }

    void refusesBadForeignTile_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        // A shared opening that has epsg and origin, so only the tile's own fault is reported.
        const QByteArray site = R"({"epsg": 32630, "origin": [0, 0], "tiles": [)";
        // Without epsg, the fault is reported on the raster key with the file named. Without
        // origin, the message names neither the file nor a key.
        QTest::newRow("no epsg")
            << QByteArray(R"({"origin": [0, 0], "tiles": [{"raster": "a.tif"}]})")
            << "Tile 1 (a.tif), key \"raster\": a tile placed by its own coordinates needs "
               "the site's \"epsg\" and \"origin\".";
        QTest::newRow("no origin")
            << QByteArray(R"({"epsg": 32630, "tiles": [{"raster": "a.tif"}]})")
            << "Tile 1: a tile placed by its own coordinates needs the site's \"epsg\" and "
               "\"origin\".";
        QTest::newRow("resample") << site + R"({"raster": "a.tif", "resample": "cubic"}]})"
                                  << "Tile 1 (a.tif), key \"resample\": \"cubic\" is not \"nearest\" or "
                                     "\"bilinear\".";
        QTest::newRow("row on a raster")
            << site + R"({"raster": "a.tif", "row": 0}]})"
            << "Tile 1 (a.tif), key \"row\": a tile placed by its own coordinates "
               "takes no \"row\".";
        QTest::newRow("both")
            << site + R"({"raster": "a.tif", "points": "b.csv"}]})"
            << "Tile 1 (a.tif), key \"points\": a tile is a raster or a file of points, not both.";
        // A foreign path that climbs out of the site folder is refused, just as a survey path
        // would be.
        QTest::newRow("climbs out")
            << site + R"({"raster": "../a.tif"}]})"
            << "Tile 1 (../a.tif), key \"raster\": the path must stay inside the site's "
               "folder (relative, not climbing out through \"..\").";
        // A point tile needs exactly three columns, each a name or a number counting from 1. Two
        // columns and a column 0 therefore get the same message.
        QTest::newRow("no columns")
            << site + R"({"points": "p.csv"}]})"
            << "Tile 1 (p.csv), key \"columns\": missing: give the easting, northing and "
               "reading columns.";
        QTest::newRow("two columns")
            << site + R"({"points": "p.csv", "columns": ["x", "y"]}]})"
            << "Tile 1 (p.csv), key \"columns\": give the easting, northing and reading "
               "columns, each a name or a number from 1.";
        QTest::newRow("column 0")
            << site + R"({"points": "p.csv", "columns": ["x", "y", 0]}]})"
            << "Tile 1 (p.csv), key \"columns\": give the easting, northing and reading "
               "columns, each a name or a number from 1.";
        // Only invdist and nearest are accepted as grid methods. Power must be above 0 and at most
        // 100, and radius must be 0 or more.
        QTest::newRow("grid")
            << site + R"({"points": "p.csv", "columns": [1, 2, 3], "grid": "kriging"}]})"
            << "Tile 1 (p.csv), key \"grid\": \"kriging\" is not \"invdist\" or \"nearest\".";
        QTest::newRow("power") << site + R"({"points": "p.csv", "columns": [1, 2, 3], "power": 0}]})"
                               << "Tile 1 (p.csv), key \"power\": 0 is not a number above 0 and up to 100.";
        QTest::newRow("radius") << site + R"({"points": "p.csv", "columns": [1, 2, 3], "radius": -1}]})"
                                << "Tile 1 (p.csv), key \"radius\": -1 is not a distance of 0 or more.";
    }

    void refusesBadForeignTile()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        const SiteReadResult r = parseSite(json);
        // Unlike refusesBadFile, the whole problem list must equal the one message.
        QCOMPARE(r.problems, QStringList{message});
    }

    void refusesBadFile_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        // Parse errors add the JSON reader's own wording after this prefix, so only the prefix is
        // given.
        QTest::newRow("not JSON") << QByteArray("{\"tiles\": [") << "The site file is not valid JSON:";
        QTest::newRow("not an object")
            << QByteArray("[1, 2]") << "The site file does not hold a JSON object.";
        QTest::newRow("name") << QByteArray(R"({"name": 7})") << "Key \"name\": not a text.";
        // A number written as text is not taken as a number.
        QTest::newRow("tileSize text")
            << QByteArray(R"({"tileSize": "128"})") << "Key \"tileSize\": \"128\" is not a whole number.";
        // tileSize accepts 1 to 129.
        QTest::newRow("tileSize too big") << QByteArray(R"({"tileSize": 200})")
                                          << "Key \"tileSize\": 200 is not a whole number from 1 to 129.";
        QTest::newRow("cell one number")
            << QByteArray(R"({"cell": [1]})") << "Key \"cell\": [1] is not a list of two numbers.";
        // A pair of two numbers is still refused when either size is 0.
        QTest::newRow("cell zero") << QByteArray(R"({"cell": [0, 1]})")
                                   << "Key \"cell\": both sizes must be numbers above 0.";
        QTest::newRow("origin text") << QByteArray(R"({"origin": ["a", 1]})")
                                     << "Key \"origin\": [\"a\",1] is not a list of two numbers.";
        QTest::newRow("epsg fraction")
            << QByteArray(R"({"epsg": 4326.5})") << "Key \"epsg\": 4326.5 is not a whole number.";
        // A negative epsg is a whole number but not a positive one, so it gets its own message.
        QTest::newRow("epsg negative")
            << QByteArray(R"({"epsg": -5})") << "Key \"epsg\": -5 is not a positive whole number.";
        QTest::newRow("unit unknown")
            << QByteArray(R"({"unit": "volts"})") << "Key \"unit\": \"volts\" is not one of ohm, nT, mV.";
        // Dates must be written year first. A date given in another order is refused.
        QTest::newRow("survey date") << QByteArray(R"({"surveyed": "13/12/2026"})")
                                     << "Key \"surveyed\": \"13/12/2026\" is not a date written YYYY-MM-DD.";
        QTest::newRow("client not a text") << QByteArray(R"({"client": 3})") << "Key \"client\": not a text.";
        // Notes may hold line breaks, but the surveyor must be a single line. This message names
        // the field and does not use the key form.
        QTest::newRow("surveyor on two lines")
            << QByteArray(R"({"surveyor": "J.\nSmith"})") << "Surveyor holds a control character or a line break.";
        QTest::newRow("tiles not a list")
            << QByteArray(R"({"tiles": {}})") << "Key \"tiles\": not a list of tiles.";
        QTest::newRow("tile not an object") << withTile("3") << "Tile 2: not a JSON object.";
        // A missing file key and one that is not text give the same message, and neither names a
        // file in parentheses.
        QTest::newRow("no survey") << withTile(R"({"row": 0, "column": 1})")
                                   << "Tile 2, key \"file\": no survey file is given.";
        QTest::newRow("survey not a text") << withTile(R"({"file": 5, "row": 0, "column": 1})")
                                           << "Tile 2, key \"file\": no survey file is given.";
        const QString outside = "Tile 2 (%1), key \"file\": the path must stay inside the site's folder "
                                "(relative, not climbing out through \"..\").";
        // A path is refused whether it climbs out at its start, climbs out after entering a
        // subfolder, or is absolute.
        QTest::newRow("climbs out") << withTile(R"({"file": "../b.txt", "row": 0, "column": 1})")
                                    << outside.arg("../b.txt");
        QTest::newRow("climbs out later") << withTile(R"({"file": "x/../../b.txt", "row": 0, "column": 1})")
                                          << outside.arg("x/../../b.txt");
        QTest::newRow("absolute") << withTile(R"({"file": "/etc/passwd", "row": 0, "column": 1})")
                                  << outside.arg("/etc/passwd");
        // Two surveys on one square: the later tile is blamed, and the message names the earlier
        // tile by its number.
        QTest::newRow("same place")
            << withTile(R"({"file": "b.txt", "row": 0, "column": 0})")
            << "Tile 2 (b.txt), keys \"row\" and \"column\": row 0, column 0 is already "
               "taken by tile 1.";
        QTest::newRow("rotation") << withTile(R"({"file": "b.txt", "row": 0, "column": 1, "rotate": 45})")
                                  << "Tile 2 (b.txt), key \"rotate\": 45 is not 0, 90, 180 or 270.";
        // Whole-number keys refuse text even when the text holds a number.
        QTest::newRow("rotation text")
            << withTile(R"({"file": "b.txt", "row": 0, "column": 1, "rotate": "90"})")
            << "Tile 2 (b.txt), key \"rotate\": \"90\" is not a whole number.";
        QTest::newRow("row missing") << withTile(R"({"file": "b.txt", "column": 0})")
                                     << "Tile 2 (b.txt), key \"row\": missing.";
        QTest::newRow("row fraction") << withTile(R"({"file": "b.txt", "row": 1.5, "column": 0})")
                                      << "Tile 2 (b.txt), key \"row\": 1.5 is not a whole number.";
        QTest::newRow("column negative") << withTile(R"({"file": "b.txt", "row": 1, "column": -1})")
                                         << "Tile 2 (b.txt), key \"column\": -1 is below 0.";
        // A null column counts as missing, not as 0.
        QTest::newRow("column null") << withTile(R"({"file": "b.txt", "row": 1, "column": null})")
                                     << "Tile 2 (b.txt), key \"column\": missing.";
        // Slots run from 0 to 3.
        QTest::newRow("slot") << withTile(R"({"file": "b.txt", "row": 0, "column": 1, "slot": 4})")
                              << "Tile 2 (b.txt), key \"slot\": 4 is not a slot from 0 to 3.";
        // Mirror must be a JSON boolean, so 1 is not taken as true.
        QTest::newRow("mirror") << withTile(R"({"file": "b.txt", "row": 0, "column": 1, "mirror": 1})")
                                << "Tile 2 (b.txt), key \"mirror\": 1 is not true or false.";
        QTest::newRow("offset") << withTile(R"({"file": "b.txt", "row": 0, "column": 1, "offset": "0.5"})")
                                << "Tile 2 (b.txt), key \"offset\": \"0.5\" is not a number.";
        // Row 1000000 makes 1000001 rows by 2 columns of 128 × 128 cells, which is 1000001 × 2 ×
        // 16384 = 32768032768 positions. In the next row, row 512 gives 513 × 2 = 1026 tiles, or
        // 16809984 positions, just over the limit; 512 rows of 2 would reach 16777216 exactly.
        QTest::newRow("too large")
            << withTile(R"({"file": "b.txt", "row": 1000000, "column": 1})")
            << "Tile 2 (b.txt), key \"row\": 1000000 makes the site larger than 16777216 "
               "positions (1000001 by 2 tiles of 128 by 128 are 32768032768 positions).";
        // 1,024 full surveys fit; one row more does not.
        QTest::newRow("just too large")
            << withTile(R"({"file": "b.txt", "row": 512, "column": 1})")
            << "Tile 2 (b.txt), key \"row\": 512 makes the site larger than 16777216 positions (513 by 2";
        // Builds MaxTiles + 1 surveys in row 0, at columns 0 to MaxTiles, all naming a.txt. The
        // separator is left out before the first tile.
        QByteArray many = R"({"tiles": [)";
        for (int i = 0; i <= Site::MaxTiles; ++i)
            many += (i ? ", " : "") + QByteArray(R"({"file": "a.txt", "row": 0, "column": )") +
                    QByteArray::number(i) + '}';
        // These tiles would also exceed the position limit, yet only the tile count may be
        // reported, because refusesBadFile accepts a single problem.
        QTest::newRow("too many tiles")
            << (many + "]}") << "The site has 4097 tiles; a site may have at most 4096.";
        // The JSON reader would keep one of the two without a word.
        QTest::newRow("key twice") << QByteArray(R"({"name": "A", "tiles": [], "name": "B"})")
                                   << "Key \"name\": given twice in the same object; keep one.";
        // Repeats are also found inside tiles, and they are reported against the tile.
        QTest::newRow("key twice in a tile")
            << withTile(R"({"file": "b.txt", "row": 0, "column": 1, "row": 2})")
            << "Tile 2, key \"row\": given twice in the same object; keep one.";
        // A key written with a JSON escape is the same key once unescaped, so it still counts as a
        // repeat.
        QTest::newRow("key twice, spelt with an escape")
            << withTile(R"({"file": "b.txt", "row": 0, "column": 1, "co\u006cumn": 2})")
            << "Tile 2, key \"column\": given twice in the same object; keep one.";
        // A row and a column at the largest 32-bit int must still be reported as making the site
        // too large.
        QTest::newRow("far too large")
            << withTile(R"({"file": "b.txt", "row": 2147483647, "column": 2147483647})")
            << "Tile 2 (b.txt), key \"row\": 2147483647 makes the site larger";
        // A recipe must be a list of texts. A step that Recipe refuses is reported with its step
        // number, counting from 1, followed by that step's own message.
        QTest::newRow("recipe not a list")
            << QByteArray(R"({"recipe": "add 1"})") << "Key \"recipe\": not a list of step texts.";
        QTest::newRow("recipe step not a text")
            << QByteArray(R"({"recipe": ["add 1", 2]})") << "Key \"recipe\", step 2: not a step text.";
        QTest::newRow("recipe bad step")
            << QByteArray(R"({"recipe": ["despike 12 3"]})") << "Key \"recipe\", step 1: despike: R must be";
    }

    void refusesBadFile()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        const SiteReadResult r = parseSite(json);
        // One fault gives one message, and nothing else is blamed.
        QCOMPARE(r.problems.size(), 1);
        // Only the start is compared, so a message may carry details after it, such as the JSON
        // error or the size arithmetic.
        QVERIFY2(r.problems[0].startsWith(message), qPrintable(r.problems[0]));
    }

    void failedWriteKeepsPreviousFile()
    {
        const QString path = QDir::currentPath() + "/keep.qvsite";
        QString error;
        // A sound file is written first, and its bytes are kept for comparison after the failed
        // writes.
        QVERIFY(writeSiteFile(path, fullSite(), &error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();

        Site bad = fullSite();
        // Moving tile b onto tile a's square makes the site invalid, so the write is refused.
        bad.tiles[1].row = bad.tiles[0].row;
        bad.tiles[1].column = bad.tiles[0].column;
        QVERIFY(!writeSiteFile(path, bad, &error));
        QVERIFY2(error.contains("already taken"), qPrintable(error));

        // Writing into a folder that does not exist fails with a message that begins "The site
        // file".
        QVERIFY(!writeSiteFile(QDir::currentPath() + "/no/such/folder/x.qvsite", fullSite(), &error));
        QVERIFY2(error.startsWith("The site file"), qPrintable(error));

        QVERIFY(f.open(QIODevice::ReadOnly));
        // Neither failure changed the saved bytes.
        QCOMPARE(f.readAll(), before);
        // Reading a file that does not exist is not ok.
        QVERIFY(!readSiteFile(QDir::currentPath() + "/missing.qvsite").ok());
    }

    // A full disk fails the write and leaves the saved site as it was, never cut short.
    void aFullDiskKeepsThePreviousFile()
    {
        // A tmpfs mounted under the working folder. Where it cannot be mounted, the test is
        // skipped with the reason the mount gives.
        TmpfsMount disk(QDir::current().filePath("disk"));
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.skipReason()));
        const QString path = disk.path() + "/site.qvsite";
        QString error;
        QVERIFY2(writeSiteFile(path, fullSite(), &error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        // Once the disk is filled, the larger site below must fail to write.
        QVERIFY(disk.fill());

        Site bigger = fullSite();
        // 1500 characters of notes make the new text longer than the saved one.
        bigger.header.notes = QString(1500, QLatin1Char('n'));
        QVERIFY(!writeSiteFile(path, bigger, &error));
        // The whole message is fixed: the path, followed by the reason Disk full.
        QCOMPARE(error, QStringLiteral("The site file %1 cannot be written: Disk full.").arg(path));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The earlier file must remain whole and unshortened after the failed write.
        QCOMPARE(f.readAll(), before);
    }

    void picksRelativePathsInsideSiteFolder_data()
    {
        QTest::addColumn<QString>("survey");
        QTest::addColumn<QString>("stored");
        // Surveys at or below /data/site are stored relative to it. Anything outside gives an
        // empty text.
        QTest::newRow("beside") << "/data/site/a.txt"
                                << "a.txt";
        QTest::newRow("below") << "/data/site/day 2/b.txt"
                               << "day 2/b.txt";
        QTest::newRow("above") << "/data/b.txt"
                               << "";
        // site2 begins with the same letters as site but is a different folder, so it counts as
        // outside.
        QTest::newRow("sibling") << "/data/site2/b.txt"
                                 << "";
    }

    void picksRelativePathsInsideSiteFolder()
    {
        QFETCH(QString, survey);
        QFETCH(QString, stored);
        // Where a relative path is stored, tileFilePath must turn it back into the same absolute
        // path.
        QCOMPARE(relativeTilePath("/data/site", survey), stored);
        if (!stored.isEmpty())
            QCOMPARE(tileFilePath("/data/site", stored), survey);
    }
};

QUORVANE_TEST_MAIN_CORE(tst_SiteFile)
#include "tst_sitefile.moc"
