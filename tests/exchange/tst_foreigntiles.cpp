/*
 * Checks foreign tiles against GDAL's own command-line tools. A GeoTIFF written here, sometimes
 * first reprojected to WGS 84 by gdalwarp, is assembled beside a survey and compared cell by cell
 * with what gdalwarp makes of it on the site's 0.5 m grid. A CSV of points is gridded by the
 * assembly and by gdal_grid with the same algorithm and settings, and the results are compared.
 * Files that cannot be placed or read must be left out with one message each. The helpers write
 * the source raster, run a tool, read GDAL's output with nodata turned into NaN, and match a
 * window of the assembled raster against it.
 */
#include "foreigntiles.h"
#include "gdalcontext.h"
#include "sitefixtures.h"
#include "testenv.h"

#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cmath>

#include <gdal.h>
#include <ogr_srs_api.h>

namespace {
// Written into every 17th source cell and declared as the band's nodata value, so the assembly and
// gdalwarp both meet cells without a reading.
constexpr double kSourceNoData = -9999;

// Looks the tool up on PATH and gathers its merged output. Returns true only if the tool finished
// within 60 s, did not crash and exited with 0. When the tool is missing, output holds the reason
// and nothing is started.
bool run(const QString &tool, const QStringList &args, QString &output)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        output = tool + QStringLiteral(" is not installed (scripts/setup installs gdal-bin)");
        return false;
    }
    QProcess p;
    // Merging stderr into stdout lets a failing tool's error text reach the QVERIFY2 message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    output = QString::fromLocal8Bit(p.readAll());
    return ok;
}

// A 40 by 24 GeoTIFF of 0.25 m cells at (easting, northing) in UTM zone 30N, with scattered
// cells without reading, or without georeference when placed is false.
bool writeSource(const QString &path, double easting, double northing, bool placed = true)
{
    GdalContext gdal;
    const int w = 40, h = 24;
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), QFile::encodeName(path).constData(), w, h, 1,
                                 GDT_Float64, nullptr);
    if (!ds)
        return false;
    // Cells whose index is a multiple of 17 get no reading: 57 of the 960. For the others, i = 1
    // gives sin(0.37) * 40 + 1 - 3, about 12.46.
    std::vector<double> values(std::size_t(w) * h);
    for (int i = 0; i < w * h; ++i)
        values[std::size_t(i)] = i % 17 == 0 ? kSourceNoData : std::sin(i * 0.37) * 40 + (i % 7) - 3;
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    bool ok = GDALSetRasterNoDataValue(band, kSourceNoData) == CE_None &&
              GDALRasterIO(band, GF_Write, 0, 0, w, h, values.data(), w, h, GDT_Float64, 0, 0) == CE_None;
    if (placed) {
        // Top-left corner at (easting, northing), 0.25 m per column eastwards and -0.25 m per row,
        // so rows run south. At (500004.75, 4000029.5) the raster covers 10 m east by 6 m south.
        double t[6] = {easting, 0.25, 0, northing, 0, -0.25};
        OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
        // The && chain stops at the first failure, but the spatial reference is still destroyed
        // afterwards.
        ok = ok && OSRImportFromEPSG(srs, 32630) == OGRERR_NONE && GDALSetSpatialRef(ds, srs) == CE_None &&
             GDALSetGeoTransform(ds, t) == CE_None;
        OSRDestroySpatialReference(srs);
    }
    GDALClose(ds);
    return ok;
}

// The readings of a file GDAL reads, NaN where its nodata value is.
std::vector<double> readBand(const QString &path, int &width, int &height)
{
    GdalContext gdal;
    GDALDatasetH ds = GDALOpen(QFile::encodeName(path).constData(), GA_ReadOnly);
    if (!ds)
        return {};
    width = GDALGetRasterXSize(ds);
    height = GDALGetRasterYSize(ds);
    // width and height are set before the read. If the file cannot be opened they stay untouched
    // and the result is empty; a failed read also empties it.
    std::vector<double> values(std::size_t(width) * height);
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    int hasNoData = 0;
    const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
    if (GDALRasterIO(band, GF_Read, 0, 0, width, height, values.data(), width, height, GDT_Float64, 0, 0) !=
        CE_None)
        values.clear();
    // The == test cannot match a NaN nodata value such as gdalwarp's -dstnodata nan. Such cells
    // are NaN already, so they stay NaN.
    for (double &v : values)
        if (hasNoData && v == noData)
            v = std::nan("");
    GDALClose(ds);
    return values;
}

Site utmSite(int tileSize = 4)
{
    Site site;
    site.tileSize = tileSize;
    site.georeference.cellH = site.georeference.cellV = 0.5;
    site.georeference.originEasting = 500000;
    site.georeference.originNorthing = 4000032;
    site.georeference.epsg = 32630;
    return site;
}

// A tile of the given kind, named by its file alone, with every other setting left at its default.
SiteTile foreign(SiteTile::Kind kind, const QString &file)
{
    SiteTile t;
    t.kind = kind;
    t.file = file;
    return t;
}

// Compares the assembled cells (top, left) on, width by height, with GDAL's tool's output:
// no reading on both sides alike, readings within tolerance.
void compareCells(const SiteAssembly &a, int top, int left, const std::vector<double> &expected, int width,
                  int height, double tolerance)
{
    // expected must hold exactly one value per cell of the window, row by row.
    QCOMPARE(int(expected.size()), width * height);
    int readings = 0;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const double want = expected[std::size_t(r) * width + c];
            const double got = a.raster.at(top + r, left + c);
            const QByteArray where = QByteArray::number(r) + ", " + QByteArray::number(c);
            // GDAL's NaN stands for no reading, which the assembled raster holds as 0.
            if (std::isnan(want)) {
                QVERIFY2(got == 0, where + " should have no reading, has " + QByteArray::number(got));
                continue;
            }
            ++readings;
            QVERIFY2(std::fabs(got - want) <= tolerance, where + ": " + QByteArray::number(got, 'g', 17) +
                                                             " for " + QByteArray::number(want, 'g', 17));
        }
    }
    // A window with fewer than 100 readings could pass on empty cells alone, so at least that many
    // must be compared.
    QVERIFY(readings >= 100);
}
} // namespace

// Works under the current directory. Each raster row gets its own folder named after its data tag,
// while the point and refusal rows share one folder each and overwrite its files.
class tst_ForeignTiles : public QObject
{
    Q_OBJECT

private slots:
    // A GeoTIFF of 0.25 m cells beside a survey, assembled at 0.5 m: the same cells as gdalwarp
    // makes of it on that grid, the survey's square untouched; a raster in another coordinate
    // system is reprojected as gdalwarp -t_srs does.
    void rasterTileMatchesGdalwarp_data()
    {
        QTest::addColumn<QString>("resample");
        QTest::addColumn<bool>("geographic");
        QTest::newRow("nearest") << "nearest" << false;
        QTest::newRow("bilinear") << "bilinear" << false;
        // The source is first reprojected to WGS 84, so the assembly has to bring it back into the
        // site's UTM grid.
        QTest::newRow("nearest from WGS 84") << "nearest" << true;
    }

    void rasterTileMatchesGdalwarp()
    {
        QFETCH(QString, resample);
        QFETCH(bool, geographic);
        // Spaces in the data tag become dashes in the folder name.
        const QString folder =
            QDir::currentPath() + "/raster-" + QString(QTest::currentDataTag()).replace(' ', '-');
        QVERIFY(QDir().mkpath(folder));
        QString source = folder + "/old.tif";
        QVERIFY(writeSource(source, 500004.75, 4000029.5));
        QString output;
        if (geographic) {
            // gdalwarp writes the reprojected copy, and that copy becomes the source for the rest
            // of the test.
            const QString utm = source;
            source = folder + "/old-wgs84.tif";
            QVERIFY2(run("gdalwarp", {"-q", "-t_srs", "EPSG:4326", "-r", "near", utm, source}, output),
                     qPrintable(output));
        }
        // A 2-by-4 survey holding 1 to 8, which the checks below find in the site's top-left
        // corner.
        QVERIFY(sitefixtures::writeSurvey(folder + "/a.txt", {{1, 2, 3, 4}, {5, 6, 7, 8}}));

        Site site = utmSite();
        SiteTile survey;
        survey.file = "a.txt";
        survey.slot = 1;
        site.tiles = {survey, foreign(SiteTile::Kind::Raster, QFileInfo(source).fileName())};
        site.tiles[1].resample = resample;
        const GdalTileReader reader;
        const SiteAssembly a = assembleSite(site, folder, &reader);
        QVERIFY2(a.problems.isEmpty(), qPrintable(a.problems.join('\n')));
        // The survey sits at the origin and the tile lies south-east of it, so the assembly does
        // not grow up or left.
        QCOMPARE(a.top, 0);
        QCOMPARE(a.left, 0);
        const int width = a.raster.width(), height = a.raster.height();
        // 10 m by 6 m from (4.75, -2.5): columns 9 to 29, rows 5 to 17 at least.
        QVERIFY(width >= 30 && height >= 17);
        // Row r, column c holds r * 4 + c + 1; for example, (1, 2) holds 7.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c)
                QCOMPARE(a.raster.at(r, c), double(r * 4 + c + 1));

        // gdalwarp on the tile's own cells (its bilinear kernel widens with the window's scale).
        ForeignTileData tile;
        QString error;
        // reader.read gives the tile's window in site cells, with right and bottom exclusive, as
        // tw and th show.
        QVERIFY2(reader.read(site, site.tiles[1], source, tile, error), qPrintable(error));
        QVERIFY(tile.left >= 4 && tile.top >= 0 && tile.right <= width && tile.bottom <= height);
        const int tw = tile.right - tile.left, th = tile.bottom - tile.top;
        QVERIFY(tw >= 20 && th >= 12);
        const QString warped = folder + "/warped.tif";
        // -te is the window in site coordinates: left 9 gives 500000 + 9 * 0.5 = 500004.50, and
        // bottom 17 gives 4000032 - 17 * 0.5 = 4000023.50. -dstnodata nan makes empty cells read
        // back as NaN. The name "nearest" maps to gdalwarp's near.
        QStringList args{"-q",
                         "-ot",
                         "Float64",
                         "-dstnodata",
                         "nan",
                         "-tr",
                         "0.5",
                         "0.5",
                         "-r",
                         resample == "nearest" ? "near" : "bilinear",
                         "-te",
                         QString::number(500000 + tile.left * 0.5, 'f', 2),
                         QString::number(4000032 - tile.bottom * 0.5, 'f', 2),
                         QString::number(500000 + tile.right * 0.5, 'f', 2),
                         QString::number(4000032 - tile.top * 0.5, 'f', 2)};
        // The WGS 84 source is in degrees; without -t_srs the output would stay in degrees, and
        // -tr 0.5 would mean half a degree.
        if (geographic)
            args << "-t_srs"
                 << "EPSG:32630";
        QVERIFY2(run("gdalwarp", args << source << warped, output), qPrintable(output));
        int ww = 0, wh = 0;
        const std::vector<double> expected = readBand(warped, ww, wh);
        QCOMPARE(ww, tw);
        QCOMPARE(wh, th);
        // A tolerance of 1e-9 only allows rounding differences, so the assembly must sample as
        // gdalwarp does.
        compareCells(a, tile.top, tile.left, expected, tw, th, 1e-9);
        // Nothing outside the survey's square and the tile's cells.
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                if (!(r < 2 && c < 4) &&
                    !(r >= tile.top && r < tile.bottom && c >= tile.left && c < tile.right))
                    QCOMPARE(a.raster.at(r, c), 0.0);
    }

    // Points gridded as gdal_grid grids them with the same algorithm and settings, on the
    // whole cells the points span; columns by name or by number.
    void pointTileMatchesGdalGrid_data()
    {
        // A radius of 0 is given as "every point" in the row names. The algorithm string spells
        // out the same grid, power and radius for gdal_grid.
        QTest::addColumn<QString>("grid");
        QTest::addColumn<double>("power");
        QTest::addColumn<double>("radius");
        QTest::addColumn<QString>("algorithm");
        QTest::newRow("invdist within 1.5 m")
            << "invdist" << 2.0 << 1.5 << "invdist:power=2:radius1=1.5:radius2=1.5";
        QTest::newRow("invdist power 3, every point") << "invdist" << 3.0 << 0.0 << "invdist:power=3";
        QTest::newRow("nearest") << "nearest" << 2.0 << 0.0 << "nearest";
        QTest::newRow("nearest within 0.6 m") << "nearest" << 2.0 << 0.6 << "nearest:radius1=0.6:radius2=0.6";
    }

    void pointTileMatchesGdalGrid()
    {
        QFETCH(QString, grid);
        QFETCH(double, power);
        QFETCH(double, radius);
        QFETCH(QString, algorithm);
        const QString folder = QDir::currentPath() + "/points";
        QVERIFY(QDir().mkpath(folder));
        // Points from (2.1, -2.1) to (11.9, -11.9) off the origin: columns and rows 4 to 23.
        QByteArray csv = "id,easting,northing,reading\n1,500002.1,4000029.9,10\n2,500011.9,4000020.1,-4.5\n";
        quint32 seed = 7;
        // A fixed-seed generator, so every run writes the same points. The top 24 bits of the
        // state divided by 2^24 give a value in [0, 1).
        auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) / double(1 << 24);
        };
        // The other 197 points fall from 500002.2 to 500011.8 east and 4000020.2 to 4000029.8
        // north, inside the first two, so they never widen the grid. Readings run from -50 to 50,
        // written to three decimals so both sides read the same numbers.
        for (int i = 3; i < 200; ++i)
            csv += QByteArray::number(i) + "," + QByteArray::number(500002.2 + next() * 9.6, 'f', 3) + "," +
                   QByteArray::number(4000020.2 + next() * 9.6, 'f', 3) + "," +
                   QByteArray::number(next() * 100 - 50, 'f', 3) + "\n";
        QFile file(folder + "/cart.csv");
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(csv) == csv.size());
        file.close();

        Site site = utmSite();
        site.tiles = {foreign(SiteTile::Kind::Points, "cart.csv")};
        // Easting is given by name and northing by number: 3 is its column counting from one.
        site.tiles[0].columns = QJsonArray{"easting", 3, "reading"};
        site.tiles[0].grid = grid;
        site.tiles[0].power = power;
        site.tiles[0].radius = radius;
        const GdalTileReader reader;
        const SiteAssembly a = assembleSite(site, folder, &reader);
        QVERIFY2(a.problems.isEmpty(), qPrintable(a.problems.join('\n')));
        // Four empty columns and rows before the points, plus 20 cells over the points.
        QCOMPARE(a.raster.width(), 24);
        QCOMPARE(a.raster.height(), 24);

        // The VRT lets gdal_grid read the CSV as points, with z taken from reading.
        QFile vrt(folder + "/cart.vrt");
        QVERIFY(vrt.open(QIODevice::WriteOnly));
        vrt.write("<OGRVRTDataSource><OGRVRTLayer name=\"cart\"><SrcDataSource "
                  "relativeToVRT=\"1\">cart.csv</SrcDataSource>"
                  "<GeometryType>wkbPoint</GeometryType><GeometryField encoding=\"PointFromColumns\" "
                  "x=\"easting\" y=\"northing\" z=\"reading\"/></OGRVRTLayer></OGRVRTDataSource>\n");
        vrt.close();
        const QString gridded = folder + "/gridded.tif";
        QString output;
        // The extents and -outsize 20 20 give 0.5 m cells over exactly columns and rows 4 to 23.
        // The northing extent is given north first, so row 0 is the northern row.
        QVERIFY2(run("gdal_grid",
                     {"-q", "-ot", "Float64", "-a", algorithm + ":nodata=-9999", "-txe", "500002", "500012",
                      "-tye", "4000030", "4000020", "-outsize", "20", "20", folder + "/cart.vrt", gridded},
                     output),
                 qPrintable(output));
        int w = 0, h = 0;
        std::vector<double> expected = readBand(gridded, w, h);
        // Cells that still hold -9999 count as no reading as well.
        for (double &v : expected)
            if (v == -9999)
                v = std::nan("");
        compareCells(a, 4, 4, expected, 20, 20, 1e-9);
        // Everything above or left of the points stays empty.
        for (int r = 0; r < 24; ++r)
            for (int c = 0; c < 24; ++c)
                if (r < 4 || c < 4)
                    QCOMPARE(a.raster.at(r, c), 0.0);
    }

    // A tile that cannot be placed is left out with the reason, never put at the origin.
    void refusals_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("message");
        QTest::newRow("raster without georeference")
            << "loose.tif" << QByteArray()
            << "it has no georeference of its own (a GeoTIFF's, or a world file beside it), so its place on "
               "the site is not known";
        QTest::newRow("not a raster")
            << "notes.tif" << QByteArray("field notes\n") << "GDAL cannot read it as a raster";
        QTest::newRow("no such column") << "a.csv" << QByteArray("x,y,value\n1,2,3\n")
                                        << "it has no column \"easting\" (its columns: x, y, value)";
        QTest::newRow("not a number") << "b.csv" << QByteArray("easting,northing,reading\n1,2,3\n4,5,six\n")
                                      << "point 2: \"six\" is not a number";
        QTest::newRow("no readings") << "c.csv" << QByteArray("easting,northing,reading\n1,2,\n")
                                     << "it holds no point with a reading";
    }

    void refusals()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        const QString folder = QDir::currentPath() + "/refused";
        QVERIFY(QDir().mkpath(folder));
        const bool raster = file.endsWith(".tif");
        // A .tif with no contents becomes a GeoTIFF written without georeference; any other row
        // writes its bytes as given.
        if (raster && contents.isEmpty()) {
            QVERIFY(writeSource(folder + "/" + file, 0, 0, false));
        } else {
            QFile f(folder + "/" + file);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(contents) == contents.size());
        }
        Site site = utmSite();
        site.tiles = {foreign(raster ? SiteTile::Kind::Raster : SiteTile::Kind::Points, file)};
        // The column names apply to the CSV rows; a.csv lacks easting, which its row expects to be
        // reported.
        site.tiles[0].columns = QJsonArray{"easting", "northing", "reading"};
        const GdalTileReader reader;
        const SiteAssembly a = assembleSite(site, folder, &reader);
        // The single tile is marked Unreadable instead of being placed anywhere.
        QCOMPARE(a.tiles, std::vector<SiteAssembly::TileState>{SiteAssembly::TileState::Unreadable});
        QCOMPARE(a.problems.size(), 1);
        // Tiles are counted from 1 in messages, which read "Tile n (file): reason; it is left
        // out."
        const QString prefix = QStringLiteral("Tile 1 (%1): ").arg(file);
        QVERIFY2(a.problems[0].startsWith(prefix + message), qPrintable(a.problems[0]));
        QVERIFY(a.problems[0].endsWith("; it is left out."));
        QCOMPARE(a.raster.readingCount(), std::size_t(0));
    }
};

QUORVANE_TEST_MAIN(tst_ForeignTiles)
#include "tst_foreigntiles.moc"
