#include "gdalcontext.h"
#include "sitefixtures.h"
#include "testenv.h"

#include <QtTest>

#include <gdal.h>

#include <vector>

namespace {

struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run runCli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(QUORVANE_CLI), args);
    Run r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QByteArray readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
    std::array<double, 6> transform{};
    double noData = 0;
    bool hasNoData = false;
    std::vector<double> values;
    QString srs;
};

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
    t.values.resize(std::size_t(t.width) * std::size_t(t.height));
    const bool ok = GDALRasterIO(band, GF_Read, 0, 0, t.width, t.height, t.values.data(), t.width, t.height,
                                 GDT_Float64, 0, 0) == CE_None;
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

class tst_CliMosaic : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(sitefixtures::writeSurvey(QStringLiteral("a.txt"), {{1, 2, 3}, {4, 5, 6}, {7, 8, 0}}));
        // b(v, h) = 20 + 3v + h
        QVERIFY(
            sitefixtures::writeSurvey(QStringLiteral("b.txt"), {{20, 21, 22}, {23, 24, 25}, {26, 27, 28}}));
        writeFile(QStringLiteral("site.qvsite"), kSite);
    }

    // The GeoTIFF holds the assembled site where the site file puts it: the geotransform at
    // the site's outer corner, each tile turned and raised, and -9999 where nothing was read.
    void geoTiffOfASite()
    {
        QFile::remove(QStringLiteral("site.tif"));
        const Run r = runCli({"mosaic", "site.qvsite", "-o", "site.tif"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(r.err.contains("gone.txt"), r.err.constData()); // reported, the rest written

        TiffContents t;
        QVERIFY(readTiff(QStringLiteral("site.tif"), t));
        QCOMPARE(t.width, 6);
        QCOMPARE(t.height, 6);
        const std::array<double, 6> expected{1000, 0.5, 0, 2000, 0, -2};
        QCOMPARE(t.transform, expected);
        QVERIFY(t.hasNoData);
        QCOMPARE(t.noData, -9999.0);
        QVERIFY2(t.srs.contains(QLatin1String("32630")), qPrintable(t.srs));

        std::vector<double> want(36, -9999);
        const double a[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, -9999}};
        for (int v = 0; v < 3; ++v)
            for (int h = 0; h < 3; ++h) {
                want[std::size_t(v * 6 + h)] = a[v][h];
                // A quarter turn clockwise puts (v, h) at row h, column 2 - v of the tile.
                want[std::size_t(h * 6 + 3 + 2 - v)] = 20 + 3 * v + h + 10;
            }
        QCOMPARE(t.values, want);
    }

    // With --balance the offsets that level the tiles are printed and used, and the site
    // file keeps its own.
    void balanceLevelsWithoutChangingTheSite()
    {
        QDir().mkpath(QStringLiteral("gen"));
        const sitefixtures::GeneratedSite g =
            sitefixtures::writeGeneratedSite(QStringLiteral("gen"), 2, 2, 32, 5u);
        QVERIFY(!g.path.isEmpty());
        const QByteArray before = readFile(g.path);

        const Run r = runCli({"mosaic", g.path, "-o", "gen/level.tif", "--balance"});
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.status, 0);
        const QList<QByteArray> lines = r.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const QList<QByteArray> words = lines[i].split(' ');
            QCOMPARE(words.size(), 5);
            QCOMPARE(words[0], QByteArray("tile"));
            QCOMPARE(words[1].toInt() * 2 + words[2].toInt(), i);
            QCOMPARE(words[4], g.site.tiles[std::size_t(i)].file.toUtf8());
            // The offset takes back what the generator raised the tile by (tile 0 stays).
            const double offset = words[3].toDouble();
            QVERIFY2(qAbs(offset + g.levels[std::size_t(i)] - g.levels[0]) < 0.01, lines[i].constData());
        }
        QCOMPARE(readFile(g.path), before);

        // The written readings carry the offsets: both sides of the middle seam agree.
        TiffContents t;
        QVERIFY(readTiff(QStringLiteral("gen/level.tif"), t));
        QCOMPARE(t.width, 64);
        std::vector<double> left, right;
        for (int row = 0; row < 64; ++row) {
            const double l = t.values[std::size_t(row * 64 + 31)], rr = t.values[std::size_t(row * 64 + 32)];
            if (l != -9999 && rr != -9999 && l < 105 + 40 && rr < 105 + 40) {
                left.push_back(l);
                right.push_back(rr);
            }
        }
        std::nth_element(left.begin(), left.begin() + long(left.size() / 2), left.end());
        std::nth_element(right.begin(), right.begin() + long(right.size() / 2), right.end());
        QVERIFY(qAbs(left[left.size() / 2] - right[right.size() / 2]) < 0.1);
    }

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
        QTest::newRow("damaged site")
            << QStringList{"mosaic", "bad.qvsite", "-o", "x.tif"} << QByteArray("rotate");
    }

    // Refused before anything is written, with exit status 2 and the reason.
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        writeFile(QStringLiteral("bad.qvsite"),
                  R"({"tiles": [{"file": "a.txt", "row": 0, "column": 0, "rotate": 45}]})");
        const QByteArray site = readFile(QStringLiteral("site.qvsite"));
        const QByteArray survey = readFile(QStringLiteral("a.txt"));
        const Run r = runCli(args);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(message), r.err.constData());
        QCOMPARE(readFile(QStringLiteral("site.qvsite")), site);
        QCOMPARE(readFile(QStringLiteral("a.txt")), survey);
        QVERIFY(!QFile::exists(QStringLiteral("x.tif")) && !QFile::exists(QStringLiteral("x.png")));
    }

    // A picture of the site: RGBA, pixels per position as asked, placed per pixel.
    void picture()
    {
        const Run r = runCli({"mosaic", "site.qvsite", "-o", "pic.tif", "--format", "picture", "--pixels",
                              "2", "--scale", "0", "--clip", "0", "100"});
        QCOMPARE(r.status, 0);
        GdalContext gdal;
        GDALDatasetH ds = GDALOpen("pic.tif", GA_ReadOnly);
        QVERIFY(ds);
        std::array<double, 6> t{};
        GDALGetGeoTransform(ds, t.data());
        const int bands = GDALGetRasterCount(ds), width = GDALGetRasterXSize(ds);
        // Grey ramp over the whole range: the lowest reading is darkest, the highest lightest.
        unsigned char low = 0, high = 0, alpha = 255;
        GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, 1, 1, &low, 1, 1, GDT_Byte, 0, 0);
        GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 2 * 5, 2 * 0, 1, 1, &high, 1, 1, GDT_Byte, 0, 0);
        GDALRasterIO(GDALGetRasterBand(ds, 4), GF_Read, 0, 2 * 5, 1, 1, &alpha, 1, 1, GDT_Byte, 0, 0);
        GDALClose(ds);
        QCOMPARE(bands, 4);
        QCOMPARE(width, 12);
        const std::array<double, 6> expected{1000, 0.25, 0, 2000, 0, -1};
        QCOMPARE(t, expected);
        QVERIFY2(low != high, qPrintable(QStringLiteral("%1 %2").arg(low).arg(high)));
        QCOMPARE(alpha, (unsigned char)0); // no reading: transparent
    }

    void help()
    {
        const Run r = runCli({"mosaic", "--help"});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains("Usage: quorvane-cli mosaic SITE -o OUT"));
        QVERIFY(runCli({"--help"}).out.contains("mosaic SITE -o OUT"));
    }
};

QUORVANE_TEST_MAIN_CORE(tst_CliMosaic)
#include "tst_climosaic.moc"
