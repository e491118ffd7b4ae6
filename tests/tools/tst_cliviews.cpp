/*
 * Runs the built CLI as a child process and checks its profile, plot, contour, export and mosaic
 * commands against its own read output and, when installed, against gdaldem hillshade and
 * gdal_contour run on the GeoTIFF that the CLI exports. Before each test, init writes a fresh
 * survey text file s.txt into the working directory. runProgram and runCli capture the exit code
 * and both output streams. GDAL rasters are read back through the GDAL C API inside a GdalContext
 * scope, and contour GeoJSON is compared as a count of features per level. Usage errors must exit
 * with status 2, print only on standard error and create none of the named outputs.
 */
#include "gdalcontext.h"
#include "sitefixtures.h"
#include "testenv.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gdal.h>

#include <map>

namespace {

// Outcome of one child process. status stays -1 and both streams stay empty when the process ran
// past the limit or did not exit normally.
struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run runProgram(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    Run r;
    // After 60 s, or after a crash, the default Run comes back, so a check for status 0 or 2 fails
    // instead of waiting for ever.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

Run runCli(const QStringList &args)
{
    return runProgram(builtPath(QUORVANE_CLI), args);
}

QString gdalTool(const char *name)
{
    // Empty when the tool is not on PATH. The GDAL comparisons then skip instead of failing.
    return QStandardPaths::findExecutable(QLatin1String(name));
}

// A ridge and a pit on a sloping field, with empty rows and columns, a hole and a lone
// reading: relief and contours meet edges and empty positions.
void writeSurvey(const QString &name)
{
    // Builds 60 rows of 70 comma-separated values. The tests below expect read and profile to
    // cover 128 positions a side, so rows 60 to 127 and columns 70 to 127 come out empty.
    QByteArray text;
    for (int v = 0; v < 60; ++v) {
        for (int h = 0; h < 70; ++h) {
            // Sloping base with a small repeating ripple. For example, h 1, v 0 gives 100 + 0.3 +
            // (13 % 5) * 0.4 = 101.5. The base never falls below 88.2 (h 0, v 59), so a computed
            // reading is never 0.
            double x = 100 + 0.3 * h - 0.2 * v + ((v * 7 + h * 13) % 5) * 0.4;
            // The ridge is a diagonal band three positions either side of h == v, raised by 12.
            if (std::abs(h - v) < 3)
                x += 12;
            // The pit is a disc of squared radius under 30 around h 45, v 20, lowered by 9.
            if ((h - 45) * (h - 45) + (v - 20) * (v - 20) < 30)
                x -= 9;
            // A value of 0 is written where there is no reading. This covers a 6 by 4 hole in rows
            // 30 to 33, columns 10 to 15, and the far corner beyond row 50 and column 60. The
            // corner keeps one lone reading at row 55, column 65.
            if ((v >= 30 && v < 34 && h >= 10 && h < 16) || (v > 50 && h > 60 && !(v == 55 && h == 65)))
                x = 0;
            // Six significant digits. profileAgainstRead compares the CLI's printed text, not
            // numbers, so this rounding never has to match anything.
            text += (h ? "," : "") + QByteArray::number(x, 'g', 6);
        }
        // CRLF line ends are used on every row.
        text += "\r\n";
    }
    QFile f(name);
    // Failure is fatal because every test reads s.txt.
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(name));
}

// level -> count of the lines of a GeoJSON file.
std::map<double, int> levels(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty map, which then fails the comparison in the caller.
    std::map<double, int> out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QJsonArray features = QJsonDocument::fromJson(f.readAll()).object().value("features").toArray();
    for (const QJsonValue &feature : features)
        ++out[feature.toObject().value("properties").toObject().value("level").toDouble()];
    return out;
}
} // namespace

class tst_CliViews : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so each starts from the same s.txt even
    // if a command wrote over it.
    void init() { writeSurvey(QStringLiteral("s.txt")); }

    // profile prints what read reads, "-" where there is no reading.
    void profileAgainstRead_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("line");
        // Row 31 crosses the hole, column 12 crosses the hole, column 65 holds the lone reading at
        // row 55, and row 127 lies past the 60 written rows.
        QTest::newRow("row through the hole") << "--row" << 31;
        QTest::newRow("column through the hole") << "--column" << 12;
        QTest::newRow("column with the lone reading") << "--column" << 65;
        QTest::newRow("empty row") << "--row" << 127;
    }
    void profileAgainstRead()
    {
        QFETCH(QString, option);
        QFETCH(int, line);
        // The test expects read to print 128 rows of 128 fields and to show an empty position as
        // 0.
        const Run read = runCli({"read", "s.txt"});
        QCOMPARE(read.status, 0);
        QList<QByteArray> rows = read.out.split('\n');
        rows.removeFirst(); // the extent
        const Run profile = runCli({"profile", "s.txt", option, QString::number(line), "--slot", "0"});
        QCOMPARE(profile.status, 0);
        const QList<QByteArray> lines = profile.out.trimmed().split('\n');
        // Every profile has 128 lines, one per position, including the all-empty row 127.
        QCOMPARE(lines.size(), 128);
        for (int p = 0; p < 128; ++p) {
            // For a row, field p of row line is used. For a column, field line of row p is used.
            const QByteArray x = option == "--row" ? rows[line].split(',')[p] : rows[p].split(',')[line];
            // Each line must be "p value", with read's 0 shown as "-". For example, row 31 at p 12
            // must print "12 -".
            QCOMPARE(lines[p], QByteArray::number(p) + ' ' + (x == "0" ? QByteArray("-") : x));
        }
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("profile without a line") << QStringList{"profile", "s.txt"};
        QTest::newRow("profile row and column")
            << QStringList{"profile", "s.txt", "--row", "1", "--column", "2"};
        // Positions run 0 to 127, so 128 is past the end.
        QTest::newRow("profile row 128") << QStringList{"profile", "s.txt", "--row", "128"};
        QTest::newRow("plot without a view") << QStringList{"plot", "s.txt", "-o", "v.png"};
        QTest::newRow("plot unknown view") << QStringList{"plot", "s.txt", "-o", "v.png", "--view", "shade"};
        QTest::newRow("plot bmp") << QStringList{"plot", "s.txt", "-o", "v.bmp", "--view", "relief"};
        QTest::newRow("plot clip reversed")
            << QStringList{"plot", "s.txt", "-o", "v.png", "--view", "traces", "--clip", "5", "1"};
        // An altitude above 90 is out of range.
        QTest::newRow("plot altitude 91")
            << QStringList{"plot", "s.txt", "-o", "v.png", "--view", "relief", "--altitude", "91"};
        // Here the output is the input survey itself.
        QTest::newRow("plot over the survey")
            << QStringList{"plot", "s.txt", "-o", "s.txt", "--view", "relief"};
        QTest::newRow("contour without interval") << QStringList{"contour", "s.txt", "-o", "c.geojson"};
        QTest::newRow("contour interval 0")
            << QStringList{"contour", "s.txt", "-o", "c.geojson", "--interval", "0"};
        QTest::newRow("contour into csv")
            << QStringList{"contour", "s.txt", "-o", "c.csv", "--interval", "1"};
        // traces is not accepted as a mosaic view. x.qvsite is never created, so the refusal must
        // come from the arguments.
        QTest::newRow("mosaic traces")
            << QStringList{"mosaic", "x.qvsite", "-o", "m.png", "--view", "traces"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        const Run r = runCli(args);
        QCOMPARE(r.status, 2);
        QVERIFY(!r.err.isEmpty());
        QVERIFY(r.out.isEmpty());
        // A refused run must leave none of the outputs named in any row, which also requires that
        // no earlier test left them behind.
        for (const char *name : {"v.png", "v.bmp", "c.geojson", "c.csv", "m.png"})
            QVERIFY(!QFile::exists(QLatin1String(name)));
    }

    // --view relief --pixels 1: within one grey level of gdaldem on the exported GeoTIFF.
    void reliefAgainstGdaldem_data()
    {
        QTest::addColumn<QStringList>("sun"); // our options
        QTest::addColumn<QStringList>("gdal");
        QTest::newRow("defaults") << QStringList() << QStringList();
        QTest::newRow("east, low, z 3")
            << QStringList{"--azimuth", "90", "--altitude", "25", "--exaggeration", "3"}
            << QStringList{"-az", "90", "-alt", "25", "-z", "3"};
    }
    void reliefAgainstGdaldem()
    {
        QFETCH(QStringList, sun);
        QFETCH(QStringList, gdal);
        const QString gdaldem = gdalTool("gdaldem");
        if (gdaldem.isEmpty())
            QSKIP("gdaldem is not installed (scripts/setup installs gdal-bin)");
        // The same cell size goes to export and to plot, so gdaldem sees the same spacing the CLI
        // shades with.
        const QStringList cell{"--cell", "0.5", "0.75"};
        QCOMPARE(runCli(QStringList{"export", "s.txt", "-o", "s.tif"} + cell).status, 0);
        // -compute_edges makes gdaldem shade the border pixels too, so the whole 128 by 128 area
        // can be compared.
        QCOMPARE(runProgram(gdaldem,
                            QStringList{"hillshade", "-compute_edges"} + gdal + QStringList{"s.tif", "h.tif"})
                     .status,
                 0);
        // One pixel per position makes r.png line up pixel for pixel with the exported raster.
        const Run plot = runCli(
            QStringList{"plot", "s.txt", "-o", "r.png", "--view", "relief", "--pixels", "1"} + sun + cell);
        QVERIFY2(plot.status == 0, plot.err.constData());
        const QImage ours(QStringLiteral("r.png"));
        QCOMPARE(ours.size(), QSize(128, 128));
        std::vector<unsigned char> theirs(128 * 128);
        {
            GdalContext context;
            GDALDatasetH ds = GDALOpen("h.tif", GA_ReadOnly);
            QVERIFY(ds);
            // Reads the whole first band as bytes, row by row, into theirs. Pixel (h, v) is
            // therefore at v * 128 + h.
            QCOMPARE(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, 128, 128, theirs.data(), 128, 128,
                                  GDT_Byte, 0, 0),
                     CE_None);
            GDALClose(ds);
        }
        for (int v = 0; v < 128; ++v)
            for (int h = 0; h < 128; ++h) {
                const QRgb p = ours.pixel(h, v);
                const int g = theirs[std::size_t(v * 128 + h)];
                // A gdaldem value of 0 must coincide with a fully transparent pixel of ours, and
                // the reverse.
                QCOMPARE(qAlpha(p) == 0, g == 0);
                // Where gdaldem has a value, our grey level must be within 1 of it.
                if (g)
                    QVERIFY2(
                        std::abs(qGray(p) - g) <= 1,
                        qPrintable(
                            QStringLiteral("V %1 H %2: %3 against %4").arg(v).arg(h).arg(qGray(p)).arg(g)));
            }
    }

    // contour: the levels and line count of gdal_contour -a level -i I on the exported GeoTIFF.
    void contourAgainstGdalContour_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("base");
        QTest::newRow("2") << "2"
                           << "0";
        QTest::newRow("1.5 from 0.25") << "1.5"
                                       << "0.25";
    }
    void contourAgainstGdalContour()
    {
        QFETCH(QString, interval);
        QFETCH(QString, base);
        const QString gdalContour = gdalTool("gdal_contour");
        if (gdalContour.isEmpty())
            QSKIP("gdal_contour is not installed (scripts/setup installs gdal-bin)");
        // The placement goes to export and to our contour alike, so both sets of lines come from
        // the same georeferenced grid.
        const QStringList place{"--origin", "523000", "181000", "--epsg", "27700"};
        QCOMPARE(runCli(QStringList{"export", "s.txt", "-o", "s.tif"} + place).status, 0);
        // -a level names the attribute that levels() reads, and -off gives the same base offset as
        // --base.
        QCOMPARE(runProgram(gdalContour, {"-a", "level", "-i", interval, "-off", base, "-f", "GeoJSON",
                                          "s.tif", "theirs.geojson"})
                     .status,
                 0);
        const Run r = runCli(
            QStringList{"contour", "s.txt", "-o", "ours.geojson", "--interval", interval, "--base", base} +
            place);
        QVERIFY2(r.status == 0, r.err.constData());
        const std::map<double, int> theirs = levels(QStringLiteral("theirs.geojson"));
        // Requiring more than five levels keeps the comparison from passing on an almost empty
        // result.
        QVERIFY(theirs.size() > 5);
        // The maps are equal only if both have the same set of levels and the same number of lines
        // at each.
        QCOMPARE(levels(QStringLiteral("ours.geojson")), theirs);
        // These are removed only on success, because a failed QCOMPARE returns before this line.
        QFile::remove(QStringLiteral("theirs.geojson"));
        QFile::remove(QStringLiteral("ours.geojson"));
    }

    // A shapefile comes with its side files; a side file that is a survey refuses the lot.
    void shapefile()
    {
        // A shapefile output must bring its index, attribute and projection files with it.
        Run r = runCli({"contour", "s.txt", "-o", "c.shp", "--interval", "3", "--epsg", "27700"});
        QVERIFY2(r.status == 0, r.err.constData());
        for (const char *name : {"c.shp", "c.shx", "c.dbf", "c.prj"})
            QVERIFY(QFile::exists(QLatin1String(name)));
        // d.dbf is a copy of the survey, sitting where d.shp's attribute file would go.
        QVERIFY(QFile::copy(QStringLiteral("s.txt"), QStringLiteral("d.dbf")));
        r = runCli({"contour", "s.txt", "-o", "d.shp", "--interval", "3"});
        // The whole write is refused because one side file is a survey, and d.shp is not created
        // either.
        QCOMPARE(r.status, 2);
        QVERIFY(!QFile::exists(QStringLiteral("d.shp")));
    }

    // Every view is drawn; SVG keeps the traces as lines.
    void plotEachView_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("colour png") << QStringList{"--view", "colour", "-o", "v.png"};
        QTest::newRow("colour-relief pdf") << QStringList{"--view", "colour-relief", "-o", "v.pdf"};
        QTest::newRow("contours svg") << QStringList{"--view", "contours", "--interval", "2", "-o", "v.svg"};
        // The traces row also exercises --direction, --every, --hidden and a clip range in
        // increasing order.
        QTest::newRow("traces svg") << QStringList{"--view",  "traces", "--direction", "columns",
                                                   "--every", "4",      "--hidden",    "--clip",
                                                   "90",      "130",    "-o",          "v.svg"};
    }
    void plotEachView()
    {
        QFETCH(QStringList, args);
        const Run r = runCli(QStringList{"plot", "s.txt"} + args);
        QVERIFY2(r.status == 0, r.err.constData());
        // Every row ends with "-o" and the path, so the last argument is the output file.
        const QString out = args.last();
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Each format is checked by its own marker: SVG must hold a polyline, PDF must start with
        // its header, and a PNG must be 512 by 512.
        if (out.endsWith(".svg"))
            QVERIFY(bytes.contains("<polyline"));
        else if (out.endsWith(".pdf"))
            QVERIFY(bytes.startsWith("%PDF"));
        else
            QCOMPARE(QImage(out).size(), QSize(512, 512));
        // The output is removed so that usageErrors, which requires v.png to be absent, does not
        // see a file left here.
        f.remove();
    }

    // mosaic draws a site's relief and contours as a placed picture.
    void mosaicViews()
    {
        QDir().mkdir(QStringLiteral("gen"));
        const sitefixtures::GeneratedSite g =
            sitefixtures::writeGeneratedSite(QStringLiteral("gen"), 2, 2, 16, 3u);
        for (const char *view : {"relief", "colour-relief", "contours"}) {
            const Run r = runCli({"mosaic", g.path, "-o", "m.png", "--view", view, "--pixels", "2"});
            QVERIFY2(r.status == 0, r.err.constData());
            // At two pixels per position, 64 by 64 pixels is 32 positions a side.
            QCOMPARE(QImage(QStringLiteral("m.png")).size(), QSize(64, 64));
            // The mosaic picture is placed through a world file written beside it.
            QVERIFY(QFile::exists(QStringLiteral("m.pgw")));
        }
        // A .tif output is refused for a mosaic view with usage status 2.
        const Run grid = runCli({"mosaic", g.path, "-o", "m.tif", "--view", "relief"});
        QCOMPARE(grid.status, 2);
    }
};

QUORVANE_TEST_MAIN_CORE(tst_CliViews)
#include "tst_cliviews.moc"
