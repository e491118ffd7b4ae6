/*
 * Runs the built command-line tool's mosaic subcommand as a child process and checks its exit
 * status, its standard output and error, and the files it writes or must leave alone. runCli
 * starts the program. readFile and writeFile set up inputs and take snapshots of them. readTiff
 * reads a written GeoTIFF back through GDAL so that size, placement, no-data value and band 1 can
 * be compared with values worked out by hand. Every test works in the current directory, and init
 * rewrites the two surveys and the shared site file before each test, so a test may change or rely
 * on them freely. Refusals are expected to give exit status 2 and write no output file.
 */
#include "gdalcontext.h"
#include "sitefixtures.h"
#include "testenv.h"

#include <QPdfDocument>
#include <QProcess>
#include <QTest>

#include <gdal.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <vector>

namespace {

// Result of one run. status stays -1 when the program did not finish in time or did not exit
// normally, and out and err then stay empty.
struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Waits up to 60 seconds for the program. A hang or crash therefore shows up as status -1, and any
// comparison with a real exit code fails instead of the test blocking. Output is read only once
// the process has finished.
Run runCli(const QStringList &args)
{
    QProcess p;
    p.start(builtPath(QUORVANE_CLI), args);
    Run r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// An unreadable or missing file gives an empty array, so a comparison against an earlier snapshot
// still fails if the file has vanished.
QByteArray readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Stops the whole test run on a failed open or a short write, because every test that follows
// would read a broken fixture.
void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
}

// A GeoTIFF read back through GDAL: size, geotransform, no-data value and band 1.
struct TiffContents
{
    int width = 0, height = 0;
    // GDAL geotransform order: x of the top-left corner, x step per column, x step per row, y of
    // the corner, y step per column, y step per row. North-up grids have the last one negative.
    std::array<double, 6> transform{};
    // Meaningful only when hasNoData is true.
    double noData = 0;
    bool hasNoData = false;
    // Band 1 in row-major order, width times height entries, at index row * width + column.
    std::vector<double> values;
    // Projection as GDAL reports it. The tests only search it for an EPSG code.
    QString srs;
};

// Opens the file with the GTiff driver only, so output in any other format fails the read instead
// of passing through another driver. Returns false when the open or the pixel read fails. The
// geotransform's own return value is not checked, so a file without one leaves the transform at
// zeros.
bool readTiff(const QString &path, TiffContents &t)
{
    GdalContext gdal;
    const char *const drivers[] = {"GTiff", nullptr};
    GDALDatasetH ds =
        GDALOpenEx(QFile::encodeName(path).constData(), GDAL_OF_RASTER, drivers, nullptr, nullptr);
    if (!ds)
        return false;
    t.width = GDALGetRasterXSize(ds);
    t.height = GDALGetRasterYSize(ds);
    GDALGetGeoTransform(ds, t.transform.data());
    t.srs = QString::fromUtf8(GDALGetProjectionRef(ds));
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    int has = 0;
    t.noData = GDALGetRasterNoDataValue(band, &has);
    t.hasNoData = has != 0;
    // The multiplication is done in size_t so a large grid cannot overflow int.
    t.values.resize(std::size_t(t.width) * std::size_t(t.height));
    const bool ok = GDALRasterIO(band, GF_Read, 0, 0, t.width, t.height, t.values.data(), t.width, t.height,
                                 GDT_Float64, 0, 0) == CE_None;
    // Closed whether or not the read succeeded, before the result is returned.
    GDALClose(ds);
    return ok;
}

// Two 3 by 3 surveys side by side, the second turned a quarter clockwise and raised by 10,
// a third tile whose survey is missing below the first, and no tile below the second.
const QByteArray kSite = R"({"name": "Field", "tileSize": 3, "cell": [0.5, 2], "origin": [1000, 2000],
  "epsg": 32630,
  "tiles": [
    {"file": "a.txt", "slot": 1, "row": 0, "column": 0},
    {"file": "b.txt", "slot": 1, "row": 0, "column": 1, "rotate": 90, "offset": 10},
    {"file": "gone.txt", "slot": 1, "row": 1, "column": 0}
  ]})";

} // namespace

// Each slot below is a separate scenario. init runs before every one, so the surveys a.txt and
// b.txt and site.qvsite always start as written there.
class tst_CliMosaic : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The 0 in the last position of a.txt is expected in the mosaic as -9999, a missing
        // reading (see geoTiffOfASite).
        QVERIFY(sitefixtures::writeSurvey(QStringLiteral("a.txt"), {{1, 2, 3}, {4, 5, 6}, {7, 8, 0}}));
        // b(v, h) = 20 + 3v + h
        QVERIFY(
            sitefixtures::writeSurvey(QStringLiteral("b.txt"), {{20, 21, 22}, {23, 24, 25}, {26, 27, 28}}));
        // Rewritten every time, because some tests derive their site files from kSite and others
        // check that site.qvsite was left unchanged.
        writeFile(QStringLiteral("site.qvsite"), kSite);
    }

    // The GeoTIFF holds the assembled site where the site file puts it: the geotransform at
    // the site's outer corner, each tile turned and raised, and -9999 where nothing was read.
    void geoTiffOfASite()
    {
        // Removed first so that a site.tif left by an earlier run cannot let the read-back pass.
        QFile::remove(QStringLiteral("site.tif"));
        const Run r = runCli({"mosaic", "site.qvsite", "-o", "site.tif"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QByteArray());
        // The tile whose survey is missing is only reported on standard error. The exit status
        // stays 0.
        QVERIFY2(r.err.contains("gone.txt"), r.err.constData()); // reported, the rest written

        TiffContents t;
        QVERIFY(readTiff(QStringLiteral("site.tif"), t));
        // Two tile columns of 3 give 6. The third tile sits in tile row 1, so the height is two
        // tile rows, 6, even though its survey is gone.
        QCOMPARE(t.width, 6);
        QCOMPARE(t.height, 6);
        // The corner is the site origin, and the cell [0.5, 2] becomes a column step of 0.5 and a
        // row step of -2.
        const std::array<double, 6> expected{1000, 0.5, 0, 2000, 0, -2};
        QCOMPARE(t.transform, expected);
        QVERIFY(t.hasNoData);
        QCOMPARE(t.noData, -9999.0);
        QVERIFY2(t.srs.contains(QLatin1String("32630")), qPrintable(t.srs));

        // 36 = 6 by 6 cells, all starting as no-data. The lower tile row is never filled, so it
        // stays -9999.
        std::vector<double> want(36, -9999);
        const double a[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, -9999}};
        for (int v = 0; v < 3; ++v)
            for (int h = 0; h < 3; ++h) {
                // Tile a sits at row 0, column 0 of the grid. Tile b starts at column 3. For
                // example, b(0, 0) = 20 raised by 10 is 30, and it lands at row 0, column 5, index
                // 5.
                want[std::size_t(v * 6 + h)] = a[v][h];
                // A quarter turn clockwise puts (v, h) at row h, column 2 - v of the tile.
                want[std::size_t(h * 6 + 3 + 2 - v)] = 20 + 3 * v + h + 10;
            }
        QCOMPARE(t.values, want);
    }

    // An ESRI grid north-west of the origin and a point file over a survey: the site grows by
    // whole cells to take the grid in, and the later point tile wins over the survey.
    void foreignTilesInASite()
    {
        // A 2 by 2 grid of 1-unit cells with its lower-left corner at 998, 2001. It covers x 998
        // to 1000 and y 2001 to 2003, which is west of and above the site origin 1000, 2000.
        writeFile(QStringLiteral("old.asc"),
                  "ncols 2\nnrows 2\nxllcorner 998\nyllcorner 2001\ncellsize 1\nNODATA_value -9999\n"
                  "11 12\n13 14\n");
        // One point at 1002.5, 1998.5 with reading 50, inside the area of survey a.
        writeFile(QStringLiteral("cart.csv"), "e,n,z\n1002.5,1998.5,50\n");
        // The site gives no cell, and the expected geotransform below has 1 by 1 cells. The point
        // tile is listed after a.txt, which is why it wins.
        writeFile(QStringLiteral("foreign.qvsite"), R"({"tileSize": 3, "origin": [1000, 2000], "epsg": 32630,
          "tiles": [{"raster": "old.asc"}, {"file": "a.txt", "slot": 1, "row": 0, "column": 0},
                    {"points": "cart.csv", "columns": [1, 2, "z"], "grid": "nearest"}]})");
        QFile::remove(QStringLiteral("foreign.tif"));
        const Run r = runCli({"mosaic", "foreign.qvsite", "-o", "foreign.tif"});
        QVERIFY2(r.status == 0, r.err.constData());
        // No tile is reported, so all three tiles must have been read.
        QCOMPARE(r.err, QByteArray());

        TiffContents t;
        QVERIFY(readTiff(QStringLiteral("foreign.tif"), t));
        // x runs from 998 to 1003, which is 5 cells. y runs from 2003 down to 1997, which is 6
        // cells. The grid fills rows 0 and 1, row 2 (y 2001 to 2000) is empty, and a fills rows 3
        // to 5 at columns 2 to 4.
        QCOMPARE(t.width, 5);
        QCOMPARE(t.height, 6);
        QCOMPARE(t.transform, (std::array<double, 6>{998, 1, 0, 2003, 0, -1}));
        const double x = -9999;
        // The point falls at column 1002.5 - 998 = 4.5 and row 2003 - 1998.5 = 4.5, that is cell
        // (4, 4). There it replaces a's 6 with 50, and a's trailing 0 stays no-data.
        QCOMPARE(t.values, (std::vector<double>{11, 12, x, x, x, //
                                                13, 14, x, x, x, //
                                                x,  x,  x, x, x, //
                                                x,  x,  1, 2, 3, //
                                                x,  x,  4, 5, 50, //
                                                x,  x,  7, 8, x}));
    }

    // A site at a bearing keeps it in a GeoTIFF; an ESRI grid takes it north-up through the
    // warper, and says so.
    void siteAtABearing()
    {
        QByteArray turned = kSite;
        // Square 1-unit cells with a bearing of 90 replace the 0.5 by 2 cells of kSite.
        turned.replace(R"("cell": [0.5, 2])", R"("cell": [1, 1], "bearing": 90)");
        writeFile(QStringLiteral("turned.qvsite"), turned);
        Run r = runCli({"mosaic", "turned.qvsite", "-o", "turned.tif"});
        QCOMPARE(r.status, 0);
        TiffContents t;
        QVERIFY(readTiff(QStringLiteral("turned.tif"), t));
        // With GDAL's x = 1000 + column * 0 + row * -1 and y = 2000 + column * -1 + row * 0, each
        // column steps one unit south and each row one unit west. The rotation is kept in the
        // transform itself.
        QCOMPARE(t.transform, (std::array<double, 6>{1000, 0, -1, 2000, -1, 0}));
        // The same site to an ESRI grid still succeeds, but the warning on standard error must say
        // the readings were resampled north-up.
        r = runCli({"mosaic", "turned.qvsite", "-o", "turned.asc"});
        QCOMPARE(r.status, 0);
        QVERIFY2(
            r.err.contains("quorvane-cli mosaic: AAIGrid cannot hold the grid bearing: the readings were "
                           "written north-up through GDAL's warper"),
            r.err.constData());

        // Cells in degrees are refused, as for a survey, and nothing is written.
        QByteArray degrees = kSite;
        // The search text must match kSite character for character, including its line break and
        // two-space indent. Otherwise replace changes nothing and the site stays in metres.
        degrees.replace(R"("origin": [1000, 2000],
  "epsg": 32630)",
                        R"("origin": [2.35, 48.85],
  "epsg": 4326)");
        writeFile(QStringLiteral("degrees.qvsite"), degrees);
        r = runCli({"mosaic", "degrees.qvsite", "-o", "degrees.tif"});
        // Geographic coordinates are refused with status 2. The message is expected to suggest a
        // UTM zone for the given origin.
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains("for example EPSG 32631 (WGS 84 / UTM zone 31N) at the origin 2.35, 48.85."),
                 r.err.constData());
        QVERIFY(!QFileInfo::exists(QStringLiteral("degrees.tif")));
    }

    // With --balance the offsets that level the tiles are printed and used, and the site
    // file keeps its own.
    void balanceLevelsWithoutChangingTheSite()
    {
        // The generated site is kept in its own folder, apart from the shared fixtures.
        QDir().mkpath(QStringLiteral("gen"));
        // The later checks treat the result as 2 by 2 tiles making a grid 64 cells wide, with
        // g.levels holding how far each tile was raised.
        const sitefixtures::GeneratedSite g =
            sitefixtures::writeGeneratedSite(QStringLiteral("gen"), 2, 2, 32, 5u);
        QVERIFY(!g.path.isEmpty());
        // Snapshot taken so the run can be shown to leave the site file byte for byte as it was.
        const QByteArray before = readFile(g.path);

        const Run r = runCli({"mosaic", g.path, "-o", "gen/level.tif", "--balance"});
        // Standard error is compared before the status so that an unexpected message shows up in
        // the failure.
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.status, 0);
        // One line per tile is expected, with no extra output.
        const QList<QByteArray> lines = r.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const QList<QByteArray> words = lines[i].split(' ');
            // Each line is "tile", row, column, offset and file name.
            QCOMPARE(words.size(), 5);
            QCOMPARE(words[0], QByteArray("tile"));
            QCOMPARE(words[1].toInt() * 2 + words[2].toInt(), i);
            QCOMPARE(words[4], g.site.tiles[std::size_t(i)].file.toUtf8());
            // The offset takes back what the generator raised the tile by (tile 0 stays).
            const double offset = words[3].toDouble();
            // The offset must be level[0] - level[i] to within 0.01, so tile 0's own offset is
            // about 0.
            QVERIFY2(qAbs(offset + g.levels[std::size_t(i)] - g.levels[0]) < 0.01, lines[i].constData());
        }
        // --balance must not write the offsets into the site file.
        QCOMPARE(readFile(g.path), before);

        // The written readings carry the offsets: both sides of the middle seam agree.
        TiffContents t;
        QVERIFY(readTiff(QStringLiteral("gen/level.tif"), t));
        QCOMPARE(t.width, 64);
        std::vector<double> left, right;
        for (int row = 0; row < 64; ++row) {
            // Columns 31 and 32 lie on either side of the seam between the two tile columns, each
            // tile being 32 wide.
            const double l = t.values[std::size_t(row * 64 + 31)], rr = t.values[std::size_t(row * 64 + 32)];
            // Rows where either side is no-data, or holds 145 or more, are left out of the
            // comparison.
            if (l != -9999 && rr != -9999 && l < 105 + 40 && rr < 105 + 40) {
                left.push_back(l);
                right.push_back(rr);
            }
        }
        // nth_element is used to take the median of each side. The two medians must agree within
        // 0.1, which shows the offsets were applied to the written readings.
        std::nth_element(left.begin(), left.begin() + long(left.size() / 2), left.end());
        std::nth_element(right.begin(), right.begin() + long(right.size() / 2), right.end());
        QVERIFY(qAbs(left[left.size() / 2] - right[right.size() / 2]) < 0.1);
    }

    // Each row holds the command's arguments and a piece that standard error must contain.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("site file as output")
            << QStringList{"mosaic", "site.qvsite", "-o", "site.qvsite", "--format", "GTiff"}
            << QByteArray("site.qvsite is the file being read");
        QTest::newRow("survey as output")
            << QStringList{"mosaic", "site.qvsite", "-o", "a.txt", "--format", "xyz"}
            << QByteArray("a.txt is a survey");
        QTest::newRow("unknown format")
            << QStringList{"mosaic", "site.qvsite", "-o", "x.img"} << QByteArray("format");
        QTest::newRow("bad clip") << QStringList{"mosaic", "site.qvsite", "-o", "x.png", "--clip", "90", "10"}
                                  << QByteArray("--clip");
        // bad.qvsite is written by refusals itself, with a rotation of 45.
        QTest::newRow("damaged site")
            << QStringList{"mosaic", "bad.qvsite", "-o", "x.tif"} << QByteArray("rotate");
        QTest::newRow("report with contours")
            << QStringList{"mosaic", "site.qvsite", "-o", "x.pdf", "--view", "contours"}
            << QByteArray("mosaic: --view takes relief or traces for a report");
        QTest::newRow("picture with traces")
            << QStringList{"mosaic", "site.qvsite", "-o", "x.png", "--view", "traces"}
            << QByteArray("mosaic: --view takes colour, relief, colour-relief or contours");
    }

    // Refused before anything is written, with exit status 2 and the reason.
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        // Rewritten for every row, because the "damaged site" row reads it.
        writeFile(QStringLiteral("bad.qvsite"),
                  R"({"tiles": [{"file": "a.txt", "row": 0, "column": 0, "rotate": 45}]})");
        // Snapshots of the site file and a survey, so the rows that name them as OUT can be shown
        // not to have overwritten them.
        const QByteArray site = readFile(QStringLiteral("site.qvsite"));
        const QByteArray survey = readFile(QStringLiteral("a.txt"));
        const Run r = runCli(args);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(message), r.err.constData());
        QCOMPARE(readFile(QStringLiteral("site.qvsite")), site);
        QCOMPARE(readFile(QStringLiteral("a.txt")), survey);
        // No picture, GeoTIFF or report may have been started under the names the rows use.
        for (const char *name : {"x.tif", "x.png", "x.pdf"})
            QVERIFY(!QFile::exists(QLatin1String(name)));
    }

    // A picture of the site: RGBA, pixels per position as asked, placed per pixel.
    void picture()
    {
        // Two pixels per position, and a clip from 0 to 100.
        const Run r = runCli({"mosaic", "site.qvsite", "-o", "pic.tif", "--format", "picture", "--pixels",
                              "2", "--scale", "0", "--clip", "0", "100"});
        QCOMPARE(r.status, 0);
        GdalContext gdal;
        GDALDatasetH ds = GDALOpen("pic.tif", GA_ReadOnly);
        QVERIFY(ds);
        std::array<double, 6> t{};
        GDALGetGeoTransform(ds, t.data());
        // Read before any comparison, because QVERIFY and QCOMPARE return from the test and the
        // dataset must be closed first.
        const int bands = GDALGetRasterCount(ds), width = GDALGetRasterXSize(ds);
        // Grey ramp over the whole range: the lowest reading is darkest, the highest lightest.
        unsigned char low = 0, high = 0, alpha = 255;
        // Pixel (0, 0) is position (0, 0), a.txt's first reading.
        GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, 1, 1, &low, 1, 1, GDT_Byte, 0, 0);
        // Pixel 10 across is position column 5 in row 0, at 2 pixels per position.
        GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 2 * 5, 2 * 0, 1, 1, &high, 1, 1, GDT_Byte, 0, 0);
        // Band 4 is alpha. Pixel row 10 is position row 5, in the lower tile row where nothing was
        // read.
        GDALRasterIO(GDALGetRasterBand(ds, 4), GF_Read, 0, 2 * 5, 1, 1, &alpha, 1, 1, GDT_Byte, 0, 0);
        GDALClose(ds);
        QCOMPARE(bands, 4);
        // 6 positions across times 2 pixels gives 12.
        QCOMPARE(width, 12);
        // Each pixel is half a cell: 0.5 / 2 = 0.25 across and -2 / 2 = -1 down.
        const std::array<double, 6> expected{1000, 0.25, 0, 2000, 0, -1};
        QCOMPARE(t, expected);
        QVERIFY2(low != high, qPrintable(QStringLiteral("%1 %2").arg(low).arg(high)));
        QCOMPARE(alpha, (unsigned char)0); // no reading: transparent
    }

    // Tiles that are not survey files are named as what they are, and a name's control
    // characters are shown, not sent to the terminal.
    void tileMessagesSayWhatIsWrong()
    {
        // A folder given a survey-like name. mkpath also succeeds if it is left from an earlier
        // run.
        QVERIFY(QDir().mkpath(QStringLiteral("folder.txt")));
        QFile::remove(QStringLiteral("pipe.txt"));
        // mkfifo fails if the name exists, hence the removal just before it.
        QCOMPARE(mkfifo("pipe.txt", 0600), 0);
        QFile::remove(QStringLiteral("dangling.txt"));
        // A symbolic link dangling.txt that points at nowhere.txt, which does not exist.
        QVERIFY(QFile::link(QStringLiteral("nowhere.txt"), QStringLiteral("dangling.txt")));
        // Tiles are numbered from 1 in the order listed. Tile 1, a.txt, is valid, and the other
        // four are each expected to give one message.
        writeFile(QStringLiteral("odd.qvsite"),
                  R"({"tileSize": 3, "tiles": [
            {"file": "a.txt", "row": 0, "column": 0, "slot": 1},
            {"file": "folder.txt", "row": 0, "column": 1},
            {"file": "pipe.txt", "row": 0, "column": 2},
            {"file": "dangling.txt", "row": 0, "column": 3},)"
                  // An escape sequence and a line break in the name, as JSON escapes.
                  "{\"file\": \"red\\u001b[31m\\nline.txt\", \"row\": 0, \"column\": 4}]}");
        // Bad tiles are reported without failing the run, so the status is still 0.
        const Run r = runCli({"mosaic", "odd.qvsite", "-o", "odd.xyz"});
        QCOMPARE(r.status, 0);
        const QList<QByteArray> lines = r.err.trimmed().split('\n');
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines[0].contains("Tile 2 (folder.txt): it names a folder, not a survey file"), lines[0]);
        QVERIFY2(lines[1].contains("Tile 3 (pipe.txt): it names a device, pipe or socket"), lines[1]);
        QVERIFY2(lines[2].contains("Tile 4 (dangling.txt): it is a link to a file that is not there"),
                 lines[2]);
        // The escape character is expected written out as \x1b and the line break as \n, so the
        // whole name stays on one line.
        QVERIFY2(lines[3].contains("Tile 5 (red\\x1b[31m\\nline.txt): the survey file was not found"),
                 lines[3]);
        // No raw escape byte may reach standard error.
        QVERIFY(!r.err.contains('\x1b'));
        QFile::remove(QStringLiteral("pipe.txt"));
    }

    // Refused before any work with the figure and the limit, in the program's own words.
    void limitsAndEmptySite_data()
    {
        QTest::addColumn<QByteArray>("site");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("message");
        // A site with an empty tile list is refused with the output name in front of the message.
        QTest::newRow("no tiles") << QByteArray(R"({"name": "Empty", "tiles": []})")
                                  << QStringList{"-o", "x.tif"}
                                  << QByteArray(
                                         "x.tif: the site has no tiles, so there is nothing to write.");
        // No tileSize is given, and the message counts tiles of 128. Row and column 40 make 41 by
        // 41 tiles: 41 * 128 = 5248 positions a side, and 5248 * 5248 = 27541504 > 16777216.
        QTest::newRow("positions")
            << QByteArray(R"({"tiles": [{"file": "a.txt", "row": 40, "column": 40}]})")
            << QStringList{"-o", "x.tif"}
            << QByteArray("key \"row\": 40 makes the site larger than 16777216 positions (41 by 41 tiles of "
                          "128 by 128 are 27541504 positions).");
        // Column 40 makes the site 41 * 128 = 5248 positions wide and 128 high. At 16 pixels each
        // that is 83968 by 2048 = 171966464 pixels, over the limit of 67108864.
        QTest::newRow("picture pixels")
            << QByteArray(R"({"tiles": [{"file": "a.txt", "row": 0, "column": 40}]})")
            << QStringList{"-o", "x.png", "--pixels", "16"}
            << QByteArray("x.png: the picture would be 83968 by 2048 pixels, 171966464 in all; a picture may "
                          "have at most 67108864. Choose fewer pixels per position.");
    }

    void limitsAndEmptySite()
    {
        QFETCH(QByteArray, site);
        QFETCH(QStringList, options);
        QFETCH(QByteArray, message);
        writeFile(QStringLiteral("limit.qvsite"), site);
        // The site and the output name come first, followed by the row's options.
        const Run r = runCli(QStringList{"mosaic", "limit.qvsite"} + options);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(message), r.err.constData());
        // The refusal must come from the program's own checks, with no GDAL message in it.
        QVERIFY2(!r.err.contains("GDAL"), r.err.constData());
        for (const char *name : {"x.tif", "x.png", "x.pdf"})
            QVERIFY(!QFile::exists(QLatin1String(name)));
    }

    // The hidden folder a killed run left beside OUT goes at the next write there; folders
    // that may belong to a running write, or are not ours, stay.
    void staleStagingFolderRemoved()
    {
        const QDir here;
        // Creates a hidden folder, with an inner folder when nested is set, and puts a partial
        // site.tif in it. When old is set, the folder's access and modification times are put two
        // hours back.
        auto make = [&](const QString &name, bool old, bool nested) {
            QVERIFY(here.mkpath(name + (nested ? QStringLiteral("/inner") : QString())));
            writeFile(name + QStringLiteral("/site.tif"), "partial");
            if (old) {
                const time_t then = time(nullptr) - 2 * 3600;
                const struct timeval times[2] = {{then, 0}, {then, 0}};
                QCOMPARE(utimes(QFile::encodeName(name).constData(), times), 0);
            }
        };
        // The only folder expected to go is the one that is old, has no inner folder and is named
        // like the others.
        make(QStringLiteral(".quorvane-Killed"), true, false);
        make(QStringLiteral(".quorvane-Active"), false, false);
        make(QStringLiteral(".quorvane-Nested"), true, true);
        make(QStringLiteral(".quorvane-not-ours"), true, false);
        // Any write beside OUT is expected to trigger the cleanup, here a plain GeoTIFF of the
        // shared site.
        const Run r = runCli({"mosaic", "site.qvsite", "-o", "site.tif"});
        QCOMPARE(r.status, 0);
        QVERIFY(!here.exists(QStringLiteral(".quorvane-Killed")));
        QVERIFY(here.exists(QStringLiteral(".quorvane-Active/site.tif")));
        QVERIFY(here.exists(QStringLiteral(".quorvane-Nested/site.tif")));
        QVERIFY(here.exists(QStringLiteral(".quorvane-not-ours/site.tif")));
        // The folders that stay are removed afterwards, so a later run of this test starts from
        // the same state.
        for (const char *name : {".quorvane-Active", ".quorvane-Nested", ".quorvane-not-ours"})
            QVERIFY(QDir(QString::fromLatin1(name)).removeRecursively());
    }

    // OUT ending in .pdf is the site's report: the site file's name, header fields and unit,
    // the options' fields on top; the site file is left as it was. The unit names the readings
    // in a GeoTIFF's description too.
    void siteReportAndUnit()
    {
        // The site file names a surveyor of its own, which the --surveyor option is expected to
        // replace in the report.
        const QByteArray site = R"({"name": "Field", "tileSize": 3, "client": "County", "surveyor": "A. Walker",
  "unit": "nT", "tiles": [{"file": "a.txt", "row": 0, "column": 0}, {"file": "b.txt", "row": 0, "column": 1}]})";
        writeFile(QStringLiteral("head.qvsite"), site);
        const Run r = runCli({"mosaic", "head.qvsite", "-o", "head.pdf", "--surveyor", "J. Smith", "--survey-date",
                              "2026-05-02", "--clip", "5", "95"});
        QCOMPARE(r.status, 0);
        // No message from the program is expected on standard error for a good report.
        QVERIFY2(!r.err.contains("quorvane-cli"), r.err.constData());
        QCOMPARE(readFile(QStringLiteral("head.qvsite")), site);
        QPdfDocument document;
        QCOMPARE(document.load(QStringLiteral("head.pdf")), QPdfDocument::Error::None);
        QCOMPARE(document.pageCount(), 1);
        const QString text = document.getAllText(0).text().simplified();
        // Pieces from the site file, from the options, from the clip and from the tile list, where
        // "0, 1 b.txt" is row, column and file.
        for (const char *piece : {"SITE REPORT", "Field", "Client County", "Surveyor J. Smith", "Surveyed 2 May 2026",
                                  "Statistics (nT)", "5th to 95th", "2 tiles", "0, 1 b.txt"})
            QVERIFY2(text.contains(QLatin1String(piece)), qPrintable(QLatin1String(piece) + " not in: " + text));
        // The option's surveyor replaces the site file's surveyor; it is not added beside it.
        QVERIFY2(!text.contains(QLatin1String("A. Walker")), qPrintable(text));

        // A date in another form is refused with status 2, and no report is created.
        const Run bad = runCli({"mosaic", "head.qvsite", "-o", "bad.pdf", "--survey-date", "2 May"});
        QCOMPARE(bad.status, 2);
        QVERIFY2(bad.err.startsWith("quorvane-cli mosaic: --survey-date takes a date written YYYY-MM-DD"),
                 bad.err.constData());
        QVERIFY(!QFile::exists(QStringLiteral("bad.pdf")));

        QCOMPARE(runCli({"mosaic", "head.qvsite", "-o", "head.tif"}).status, 0);
        GdalContext gdal;
        GDALDatasetH ds = GDALOpen("head.tif", GA_ReadOnly);
        QVERIFY(ds);
        // GeoTIFF output carries the site name and the unit in the TIFF image description.
        const QString description = QString::fromUtf8(GDALGetMetadataItem(ds, "TIFFTAG_IMAGEDESCRIPTION", nullptr));
        GDALClose(ds);
        QCOMPARE(description, QStringLiteral("Site Field\nReadings in nT"));
    }

    // --view puts the site's relief or traces beside its map in the report.
    void siteReportSecondView_data()
    {
        QTest::addColumn<QStringList>("view");
        QTest::addColumn<QString>("caption");
        QTest::newRow("relief") << QStringList{"--view", "relief"} << QStringLiteral("Relief sun from 315\u00b0, 45\u00b0 high");
        QTest::newRow("traces") << QStringList{"--view", "traces"} << QStringLiteral("Traces every row;");
        QTest::newRow("traces through --format")
            << QStringList{"--format", "report", "--view", "traces"} << QStringLiteral("Traces every row;");
    }

    void siteReportSecondView()
    {
        QFETCH(QStringList, view);
        QFETCH(QString, caption);
        // With --format report the name does not end in .pdf, which shows the option alone makes
        // the output a report.
        const QString out = view.contains(QStringLiteral("--format")) ? QStringLiteral("view.report")
                                                                      : QStringLiteral("view.pdf");
        const Run r = runCli(QStringList{"mosaic", "site.qvsite", "-o", out} + view);
        QVERIFY2(r.status == 0, r.err.constData());
        QPdfDocument document;
        QCOMPARE(document.load(out), QPdfDocument::Error::None);
        const QString text = document.getAllText(0).text().simplified();
        QVERIFY2(text.contains(caption), qPrintable(text));
        // Removed so the rows do not see each other's output.
        QFile::remove(out);
    }

    // The site's own recipe runs on the assembled site, across the tiles' border (a row's level
    // is taken over both tiles), then --recipe, then each --step; the steps are reported one
    // a line and recorded in the export and the report.
    void siteRecipe()
    {
        // A plain mosaic of the same site, without any recipe, is the starting point for the
        // expected values.
        QFile::remove(QStringLiteral("plain.tif"));
        QCOMPARE(runCli({"mosaic", "site.qvsite", "-o", "plain.tif"}).status, 0);
        TiffContents plain;
        QVERIFY(readTiff(QStringLiteral("plain.tif"), plain));
        // The plain oracle: each row moved from its mean to the mean of every reading.
        std::vector<double> want = plain.values;
        // Mean over every reading in the whole grid. No-data cells are skipped.
        double all = 0;
        int count = 0;
        for (double x : plain.values)
            if (x != -9999) {
                all += x;
                ++count;
            }
        // Rows with no readings, such as the lower tile row here, leave n at 0. The inner loop
        // then changes nothing, so sum / n is never used.
        for (int v = 0; v < plain.height; ++v) {
            double sum = 0;
            int n = 0;
            for (int h = 0; h < plain.width; ++h)
                if (const double x = plain.values[std::size_t(v * plain.width + h)]; x != -9999) {
                    sum += x;
                    ++n;
                }
            for (int h = 0; h < plain.width; ++h)
                if (double &x = want[std::size_t(v * plain.width + h)]; x != -9999)
                    x = ((x - sum / n + all / count) + 1) * 2 + 0.5;
        }

        QByteArray site = kSite;
        // The recipe is inserted into the site file's JSON right after the EPSG code.
        site.replace("\"epsg\": 32630,", "\"epsg\": 32630, \"recipe\": [\"destripe rows mean\", \"add 1\"],");
        writeFile(QStringLiteral("processed.qvsite"), site);
        // A recipe file with a comment line and one step.
        writeFile(QStringLiteral("double.txt"), "# twice\nmultiply 2\n");
        QFile::remove(QStringLiteral("processed.tif"));
        const Run r = runCli({"mosaic", "processed.qvsite", "-o", "processed.tif", "--step", "add 0.5",
                              "--recipe", "double.txt"});
        QVERIFY2(r.status == 0, r.err.constData());
        // One line of standard output per step, four in all.
        QCOMPARE(r.out.count('\n'), 4);
        TiffContents t;
        QVERIFY(readTiff(QStringLiteral("processed.tif"), t));
        QCOMPARE(t.values.size(), want.size());
        // The tolerance is relative, scaled by the expected value.
        for (std::size_t i = 0; i < want.size(); ++i)
            QVERIFY2(qAbs(t.values[i] - want[i]) <= 1e-6 * qAbs(want[i]), // a GeoTIFF holds Float32
                     qPrintable(QStringLiteral("%1: %2, not %3").arg(i).arg(t.values[i]).arg(want[i])));
        // Running the recipe must not change the site file.
        QCOMPARE(readFile(QStringLiteral("processed.qvsite")), site);
        GdalContext gdal;
        GDALDatasetH ds = GDALOpen("processed.tif", GA_ReadOnly);
        QVERIFY(ds);
        const QString description =
            QString::fromUtf8(GDALGetMetadataItem(ds, "TIFFTAG_IMAGEDESCRIPTION", nullptr));
        GDALClose(ds);
        // The description lists the steps in the order they were applied.
        QCOMPARE(description,
                 QStringLiteral("Site Field\nProcessed by the recipe:\ndestripe rows mean\nadd 1\n"
                                "multiply 2\nadd 0.5"));

        // The report is made with only the site's recipe and one --step.
        QCOMPARE(runCli({"mosaic", "processed.qvsite", "-o", "processed.pdf", "--step", "add 0.5"}).status,
                 0);
        QPdfDocument document;
        QCOMPARE(document.load(QStringLiteral("processed.pdf")), QPdfDocument::Error::None);
        const QString text = document.getAllText(0).text().simplified();
        for (const char *piece : {"processed", "step: destripe rows mean", "step: add 0.5", "0, 1 b.txt"})
            QVERIFY2(text.contains(QLatin1String(piece)),
                     qPrintable(QLatin1String(piece) + " not in: " + text));
    }

    // A bad step or recipe is refused before any survey is read; nothing is written.
    void siteRecipeRefusals_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("bad step") << QStringList{"--step", "despike 12 3"}
                                  << QByteArray("despike: R must be");
        QTest::newRow("step without text") << QStringList{"--step"} << QByteArray("--step needs a step text");
        QTest::newRow("missing recipe") << QStringList{"--recipe", "none.txt"} << QByteArray("none.txt");
        QTest::newRow("recipe twice")
            << QStringList{"--recipe", "a.txt", "--recipe", "b.txt"} << QByteArray("--recipe given twice");
        QTest::newRow("bad site recipe")
            << QStringList{"--site", "badrecipe.qvsite"} << QByteArray("Key \"recipe\", step 1: gaussian");
    }

    // Each row's options follow the shared site and output name. A "--site" row is handled by the
    // test itself and is not passed to the program.
    void siteRecipeRefusals()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, message);
        // Written for every row. Its recipe step is meant to be refused when the site is read.
        writeFile(QStringLiteral("badrecipe.qvsite"),
                  R"({"recipe": ["gaussian 9"], "tiles": [{"file": "a.txt", "row": 0, "column": 0}]})");
        QString site = QStringLiteral("site.qvsite");
        // Swaps in the site named after "--site" and drops those two words from the options.
        if (options.value(0) == QLatin1String("--site")) {
            site = options.value(1);
            options = options.mid(2);
        }
        // Removed first so the check that nothing was written cannot be fooled by an old file.
        QFile::remove(QStringLiteral("x.tif"));
        const Run r = runCli(QStringList{"mosaic", site, "-o", "x.tif"} + options);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(message), r.err.constData());
        QVERIFY(!QFile::exists(QStringLiteral("x.tif")));
    }

    void help()
    {
        // The subcommand's help goes to standard output with status 0 and names the report, date,
        // step and recipe options.
        const Run r = runCli({"mosaic", "--help"});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains("Usage: quorvane-cli mosaic SITE -o OUT"));
        QVERIFY(r.out.contains("ending in .pdf"));
        QVERIFY(r.out.contains("--survey-date YYYY-MM-DD"));
        QVERIFY(r.out.contains("--step \"TEXT\"") && r.out.contains("--recipe RECIPE"));
        // The program's top-level help must list the mosaic subcommand too.
        QVERIFY(runCli({"--help"}).out.contains("mosaic SITE -o OUT"));
    }
};

QUORVANE_TEST_MAIN_CORE(tst_CliMosaic)
#include "tst_climosaic.moc"
