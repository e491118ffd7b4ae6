/*
 * Runs the built quorvane-cli program as a child process on small surveys written into the working
 * folder, and checks its exit status, its standard output and error, and the files it writes,
 * opening grids through GDAL, pictures with QImage and reports with QPdfDocument. init rewrites
 * site.txt and deletes any site.geo.txt side file before each test function and data row, so a
 * side file written for one row does not reach the next. The tests cover how the output format is
 * chosen, georeferencing from options, side files and control points, the colour spread of
 * pictures, failures that must exit 2 and leave the folder unchanged, running without the GDAL
 * plugin, refusing to write over the survey, and the PDF report with its header.
 */
#include "gdalcontext.h"
#include "testenv.h"

#include <QPdfDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gdal.h>

namespace {

// Outcome of one run; status stays -1 and both outputs stay empty when the process did not finish
// normally.
struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the program at builtPath(QUORVANE_CLI) with args and env, waits up to 60 seconds, and
// reads both output channels only after it has exited.
Run runCli(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(builtPath(QUORVANE_CLI), args);
    Run r;
    // A timeout or crash returns the default Run, so the caller's status check fails instead of
    // reading partial output.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Unlike QVERIFY, qFatal also works outside a test function and stops the whole run, since no
// check means anything without its input file.
void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
}

// Returns an empty array for a missing file, so a comparison with expected content fails instead
// of stopping the test.
QByteArray readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Three readings: V 0 H 0 = 5, V 0 H 2 = 7, V 1 H 1 = 9.
const QByteArray kSurvey = "5,0,7\r\n0,9\r\n";

} // namespace

class tst_CliExchange : public QObject
{
    Q_OBJECT

private slots:
    // The survey is rewritten each time because some rows check that it stays unchanged and others
    // write a side file next to it.
    void init()
    {
        writeFile(QStringLiteral("site.txt"), kSurvey);
        QFile::remove(QStringLiteral("site.geo.txt"));
    }

    // The format follows the extension unless --format names it.
    void formatChoice_data()
    {
        // An empty driver marks the CSV, which is checked by its header alone; bands is the band
        // count GDAL must report.
        QTest::addColumn<QString>("out");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("driver"); // as GDAL recognises the file; empty for the CSV
        QTest::addColumn<int>("bands");
        QTest::newRow("tif") << "o.tif" << QStringList() << "GTiff" << 1;
        QTest::newRow("asc") << "o.asc" << QStringList() << "AAIGrid" << 1;
        QTest::newRow("grd") << "o.grd" << QStringList() << "GSAG" << 1;
        QTest::newRow("GS7BG") << "o.grd" << QStringList{"--format", "GS7BG"} << "GS7BG" << 1;
        QTest::newRow("xyz") << "o.xyz" << QStringList() << "XYZ" << 1;
        QTest::newRow("XYZ into .txt") << "o.txt" << QStringList{"--format", "xyz"} << "XYZ" << 1;
        // Pictures get four bands; --pixels 2 makes each reading 2 pixels wide, giving width 256,
        // while the picture GeoTIFF without --pixels is 4 per reading, 512.
        QTest::newRow("png") << "o.png" << QStringList{"--pixels", "2", "--scale", "0"} << "PNG" << 4;
        QTest::newRow("picture tif") << "o.tif" << QStringList{"--format", "picture", "--magnetometer"}
                                     << "GTiff" << 4;
        QTest::newRow("csv") << "o.csv" << QStringList() << "" << 0;
    }

    void formatChoice()
    {
        QFETCH(QString, out);
        QFETCH(QStringList, options);
        QFETCH(QString, driver);
        QFETCH(int, bands);
        // Each row writes into its own folder named from its data tag with spaces turned to
        // dashes, so one row's output and files written beside it stay apart from the next.
        const QString path =
            QStringLiteral("fmt-%1-%2").arg(QTest::currentDataTag()).replace(' ', '-') + '/' + out;
        QDir().mkpath(QFileInfo(path).path());
        const Run r = runCli(QStringList{"export", "site.txt", "-o", path} + options);
        // A successful export prints nothing on either channel.
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(r.status, 0);
        if (driver.isEmpty()) {
            QVERIFY(readFile(path).startsWith("easting,northing,h,v,reading\r\n"));
            return;
        }
        GdalContext gdal;
        const QByteArray name = driver.toLatin1();
        // GDALOpenEx tries only the drivers in this null-terminated list, so opening proves that
        // GDAL reads the file as the expected format and not merely as some raster.
        const char *const drivers[] = {name.constData(), nullptr};
        GDALDatasetH ds =
            GDALOpenEx(QFile::encodeName(path).constData(), GDAL_OF_RASTER, drivers, nullptr, nullptr);
        QVERIFY2(ds, qPrintable(gdal.lastFailure()));
        const int count = GDALGetRasterCount(ds), width = GDALGetRasterXSize(ds);
        GDALClose(ds);
        QCOMPARE(count, bands);
        // XYZ holds the three readings alone, so GDAL sees a smaller grid.
        QCOMPARE(width, bands == 4        ? 128 * (options.contains("--pixels") ? 2 : 4)
                        : driver == "XYZ" ? 2
                                          : 128);
        if (driver == "XYZ")
            QCOMPARE(readFile(path), QByteArray("0.5 127.5 5\n2.5 127.5 7\n1.5 126.5 9\n"));
    }

    // Two control points place the survey (a quarter turn, cells of 2 found) and their
    // residuals are printed; a third point five metres off is warned of.
    void controlPoints()
    {
        // Each --point gives H, V, easting and northing; moving 10 along H drops the northing by
        // 20, so the fit finds cells of 2 turned a quarter, and both points fit exactly.
        Run r = runCli({"export", "site.txt", "-o", "cp.csv", "--point", "0", "0", "1000", "2000", "--point",
                        "10", "0", "1000", "1980"});
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QByteArray("control point 1 (H 0, V 0): residual 0.000 m\n"
                                   "control point 2 (H 10, V 0): residual 0.000 m\n"));
        // Index 2 is the reading at V 0, H 2: two cells of 2 south of the first point, so easting
        // 1000 and northing 2000 - 4 = 1996.
        QCOMPARE(readFile(QStringLiteral("cp.csv")).split('\n').value(2), QByteArray("1000,1996,2,0,7\r"));
        // The third point, at H 0, V 10 and easting 975, disagrees with the first two, so the fit
        // warns on stderr but the export still exits 0.
        r = runCli({"export", "site.txt", "-o",   "cp3.csv", "--cell",  "2",   "2", "--point",
                    "0",      "0",        "1000", "2000",    "--point", "10",  "0", "1000",
                    "1980",   "--point",  "0",    "10",      "975",     "2000"});
        QCOMPARE(r.status, 0);
        QVERIFY2(
            r.err.contains("quorvane-cli export: control point 3 lies 3.077 m from where the fit puts it, "
                           "over half a cell"),
            r.err.constData());
    }

    // Cells in US survey feet: the .prj beside the grid and the report say so; a bearing that
    // an ESRI grid cannot hold is said to be turned north-up.
    void unitsAndBearing()
    {
        // EPSG 2263 measures in US survey feet; bearing 30 cannot be stored in the ASCII grid, so
        // the export warns, resamples north-up and still exits 0.
        Run r = runCli({"export", "site.txt", "-o", "feet.asc", "--epsg", "2263", "--origin", "980000",
                        "200000", "--cell", "2", "2", "--bearing", "30"});
        QCOMPARE(r.status, 0);
        QCOMPARE(
            r.err,
            QByteArray("quorvane-cli export: AAIGrid cannot hold the grid bearing: the readings were "
                       "written north-up through GDAL's warper (nearest neighbour, cells of 2 by 2).\n"));
        // The projection file is written beside the grid under the same base name.
        QVERIFY(readFile(QStringLiteral("feet.prj")).contains("UNIT[\"US survey foot\",0.3048006096"));
        // A report with the same georeference and no bearing states the cell sizes in US feet.
        r = runCli({"report", "site.txt", "-o", "feet.pdf", "--epsg", "2263", "--origin", "980000", "200000",
                    "--cell", "2", "2"});
        QCOMPARE(r.status, 0);
        QPdfDocument document;
        QCOMPARE(document.load(QStringLiteral("feet.pdf")), QPdfDocument::Error::None);
        const QString text = document.getAllText(0).text().simplified();
        QVERIFY2(text.contains(QStringLiteral("2 US ft east \u00d7 2 US ft south")), qPrintable(text));
    }

    // Without value options a picture spreads the colour table over the readings' 2nd to 98th
    // percentile (readings 25 to 70 got a few colours from the value chain at correction 0);
    // value options put the value chain back.
    void pictureDefaultSpreadsOverTheReadings_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("atLeast");
        QTest::addColumn<int>("atMost");
        QTest::newRow("default") << QStringList() << 30 << 37;
        QTest::newRow("value options") << QStringList{"--correction", "0"} << 1 << 20;
    }

    void pictureDefaultSpreadsOverTheReadings()
    {
        QFETCH(QStringList, options);
        QFETCH(int, atLeast);
        QFETCH(int, atMost);
        // 25 + (v * 128 + h) % 46 cycles through the 46 values from 25 to 70 evenly across the
        // survey.
        QByteArray survey;
        for (int v = 0; v < 128; ++v) {
            QByteArrayList row;
            for (int h = 0; h < 128; ++h)
                row << QByteArray::number(25 + (v * 128 + h) % 46);
            survey += row.join(',') + "\r\n";
        }
        writeFile(QStringLiteral("spread.txt"), survey);
        const QString out = QStringLiteral("spread-%1.png").arg(QTest::currentDataTag()).replace(' ', '-');
        // --pixels 1 gives one pixel per reading, a 128 by 128 image, so every pixel shows one
        // reading's colour.
        const Run r = runCli(QStringList{"export", "spread.txt", "-o", out, "--pixels", "1"} + options);
        QCOMPARE(r.status, 0);
        const QImage image(out);
        QCOMPARE(image.size(), QSize(128, 128));
        QSet<QRgb> colours;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                colours.insert(image.pixel(x, y));
        // The number of distinct colours shows which mapping was used: 30 to 37 for the default
        // spread, 1 to 20 with --correction 0.
        QVERIFY2(colours.size() >= atLeast && colours.size() <= atMost, qPrintable(QString::number(colours.size())));
    }

    // Where the CSV puts the first reading (V 0, H 0, at the cell's centre) shows which
    // georeference the export used: the side file's, with the options on top.
    void georeferenceSources_data()
    {
        // A null array means no side file is written; the test checks isNull, so an empty but
        // non-null array would still write one.
        QTest::addColumn<QByteArray>("sideFile"); // null: none
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("firstLine");
        QTest::addColumn<QByteArray>("warning");
        // A local grid lies north of northing 0, north up.
        QTest::newRow("defaults") << QByteArray() << QStringList() << QByteArray("0.5,127.5,0,0,5")
                                  << QByteArray();
        // Cells of 2 along H and 4 along V move the centre of V 0, H 0 to 0.5 * 2 = 1 east and
        // 127.5 * 4 = 510 north.
        QTest::newRow("cells without an origin")
            << QByteArray() << QStringList{"--cell", "2", "4"} << QByteArray("1,510,0,0,5") << QByteArray();
        QTest::newRow("a quarter turn") << QByteArray() << QStringList{"--bearing", "90"}
                                        << QByteArray("-0.5,127.5,0,0,5") << QByteArray();
        QTest::newRow("bearing from the side file")
            << QByteArray("origin 100 200\r\nbearing 180\r\n") << QStringList()
            << QByteArray("99.5,200.5,0,0,5") << QByteArray();
        // The side file's origin is the corner at V 0, H 0: 100 + 0.5 * 2 = 101 east and 200 - 0.5
        // * 4 = 198 north, so V runs south from it.
        QTest::newRow("side file") << QByteArray("origin 100 200\r\ncell 2 4\r\n") << QStringList()
                                   << QByteArray("101,198,0,0,5") << QByteArray();
        // --origin replaces the side file's origin while its cells of 2 by 4 stay: -10 + 1 = -9
        // and 0.5 - 2 = -1.5; --epsg does not move the point.
        QTest::newRow("options win") << QByteArray("origin 100 200\r\ncell 2 4\r\n")
                                     << QStringList{"--origin", "-10", "0.5", "--epsg", "32630"}
                                     << QByteArray("-9,-1.5,0,0,5") << QByteArray();
    }

    void georeferenceSources()
    {
        QFETCH(QByteArray, sideFile);
        QFETCH(QStringList, options);
        QFETCH(QByteArray, firstLine);
        QFETCH(QByteArray, warning);
        if (!sideFile.isNull())
            writeFile(QStringLiteral("site.geo.txt"), sideFile);
        const Run r = runCli(QStringList{"export", "site.txt", "-o", "geo.csv"} + options);
        // Every row expects an empty warning, so stderr must stay empty.
        QCOMPARE(r.err, warning);
        QCOMPARE(r.status, 0);
        const QList<QByteArray> lines = readFile(QStringLiteral("geo.csv")).split('\n');
        QCOMPARE(lines.size(), 5); // header, three readings, the empty rest after the last CR LF
        QCOMPARE(lines[1], firstLine + '\r');
    }

    // Every failure exits 2 with a clear message and leaves no output behind.
    void failures_data()
    {
        // out is the file a failed run must not leave behind; message is a piece that stderr must
        // contain.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QByteArray>("message");
        const QString work = TestEnvironment::instance()->workDir();
        QTest::newRow("unreadable survey") << QStringList{"export", "none.txt", "-o", "f.csv"} << "f.csv"
                                           << QByteArray("File not found: none.txt\n");
        QTest::newRow("unknown format") << QStringList{"export", "site.txt", "-o", "f.tif", "--format", "HFA"}
                                        << "f.tif" << QByteArray("unknown format HFA for f.tif");
        QTest::newRow("picture into .asc")
            << QStringList{"export", "site.txt", "-o", "f.asc", "--format", "picture"} << "f.asc"
            << QByteArray("unknown format picture");
        QTest::newRow("unknown extension") << QStringList{"export", "site.txt", "-o", "f.dat"} << "f.dat"
                                           << QByteArray("cannot tell the format from the name f.dat");
        QTest::newRow("bad origin") << QStringList{"export", "site.txt", "-o", "f.csv", "--origin", "1", "x"}
                                    << "f.csv" << QByteArray("--origin takes two numbers");
        QTest::newRow("origin cut short") << QStringList{"export", "site.txt", "-o", "f.csv", "--origin", "1"}
                                          << "f.csv" << QByteArray("--origin takes two numbers");
        QTest::newRow("zero cell") << QStringList{"export", "site.txt", "-o", "f.csv", "--cell", "0", "1"}
                                   << "f.csv" << QByteArray("--cell takes two sizes above 0");
        QTest::newRow("EPSG not a number")
            << QStringList{"export", "site.txt", "-o", "f.tif", "--epsg", "osgb"} << "f.tif"
            << QByteArray("--epsg takes a whole number above 0");
        QTest::newRow("EPSG unknown to GDAL")
            << QStringList{"export", "site.txt", "-o", "f.tif", "--epsg", "999999"} << "f.tif"
            << QByteArray("quorvane-cli export: EPSG 999999 is not a coordinate system GDAL knows: PROJ: "
                          "proj_create_from_database: crs not found\n");
        QTest::newRow("folder missing")
            << QStringList{"export", "site.txt", "-o", "none/f.asc"} << "none/f.asc"
            << QByteArray("quorvane-cli export: none/f.asc: Path not found\n");
        QTest::newRow("pixels out of range")
            << QStringList{"export", "site.txt", "-o", "f.png", "--pixels", "0"} << "f.png"
            << QByteArray("--pixels takes a whole number from 1 to 64");
        QTest::newRow("slot out of range")
            << QStringList{"export", "site.txt", "-o", "f.csv", "--slot", "4"} << "f.csv"
            << QByteArray("--slot takes a whole number from 0 to 3");
        QTest::newRow("no output") << QStringList{"export", "site.txt"} << ""
                                   << QByteArray("no output file given");
        QTest::newRow("report: unreadable survey") << QStringList{"report", "none.txt", "-o", "r.pdf"}
                                                   << "r.pdf" << QByteArray("File not found: none.txt\n");
        QTest::newRow("report: EPSG unknown to GDAL")
            << QStringList{"report", "site.txt", "-o", "r.pdf", "--epsg", "999999"} << "r.pdf"
            << QByteArray("quorvane-cli report: EPSG 999999 is not a coordinate system GDAL knows: PROJ: "
                          "proj_create_from_database: crs not found\n");
        QTest::newRow("report: folder missing")
            << QStringList{"report", "site.txt", "-o", "none/r.pdf"} << "none/r.pdf"
            << QByteArray("quorvane-cli report: none/r.pdf: Path not found\n");
        QTest::newRow("report has no --format")
            << QStringList{"report", "site.txt", "-o", "r.pdf", "--format", "GTiff"} << "r.pdf"
            << QByteArray("unknown option --format");
        // Rows whose tag contains "damaged side file" get a side file with "cell 2 four"; the
        // error must point at that file's second line even when --cell on the command line would
        // replace the cell size.
        QTest::newRow("damaged side file") << QStringList{"export", "site.txt", "-o", "f.csv"} << "f.csv"
                                           << QByteArray("./site.geo.txt, line 2: cell needs two sizes above 0 "
                                                         "(along H, along V); mend or remove the side file");
        QTest::newRow("damaged side file, options given")
            << QStringList{"export", "site.txt", "-o", "f.tif", "--cell", "2", "2"} << "f.tif"
            << QByteArray("./site.geo.txt, line 2: cell needs");
        QTest::newRow("report: damaged side file") << QStringList{"report", "site.txt", "-o", "r.pdf"}
                                                   << "r.pdf" << QByteArray("line 2: cell needs");
        // Cells of 0.5 under EPSG 4326 would be degrees; the error suggests a projected system at
        // the given origin.
        QTest::newRow("cells in degrees")
            << QStringList{"export",   "site.txt", "-o",    "f.tif",  "--epsg", "4326",
                           "--origin", "2.35",     "48.85", "--cell", "0.5",    "0.5"}
            << "f.tif"
            << QByteArray("for example EPSG 32631 (WGS 84 / UTM zone 31N) at the origin 2.35, 48.85.\n");
        QTest::newRow("report: cells in degrees")
            << QStringList{"report", "site.txt", "-o", "r.pdf", "--epsg", "4326"} << "r.pdf"
            << QByteArray("measures in degrees");
        // Cells of 1e308 push a corner of the survey past the largest double, which must be
        // refused.
        QTest::newRow("corner beyond a double")
            << QStringList{"export", "site.txt", "-o", "f.csv", "--cell", "1e308", "1e308"} << "f.csv"
            << QByteArray("puts a corner of the survey beyond the numbers a file can hold");
        QTest::newRow("bearing not a number")
            << QStringList{"export", "site.txt", "-o", "f.csv", "--bearing", "NE"} << "f.csv"
            << QByteArray("--bearing takes a number of degrees");
        QTest::newRow("one control point")
            << QStringList{"export", "site.txt", "-o", "f.csv", "--point", "1", "2", "3", "4"} << "f.csv"
            << QByteArray("--point needs a second point");
        QTest::newRow("control points and an origin")
            << QStringList{"export",  "site.txt", "-o", "f.csv", "--point", "1",        "2", "3", "4",
                           "--point", "5",        "6",  "7",     "8",       "--origin", "0", "0"}
            << "f.csv" << QByteArray("--point places the survey in place of --origin and --bearing");
        QTest::newRow("control point cut short")
            << QStringList{"export", "site.txt", "-o", "f.csv", "--point", "1", "2", "3"} << "f.csv"
            << QByteArray("--point takes four numbers");
        // Three points lying on one line cannot fix a fit.
        QTest::newRow("control points in a line")
            << QStringList{"report", "site.txt", "-o", "r.pdf", "--point", "0", "0", "0", "0", "--point",
                           "1",      "1",        "1",  "1",     "--point", "2", "2", "2", "2"}
            << "r.pdf" << QByteArray("quorvane-cli report: GDAL cannot fit the control points");
        QTest::newRow("KMZ of a local grid") << QStringList{"export", "site.txt", "-o", "f.kmz"} << "f.kmz"
                                             << QByteArray("give the survey a coordinate system");
        QTest::newRow("non-square ESRI grid")
            << QStringList{"export", "site.txt", "-o", "f.asc", "--cell", "0.25", "1"} << "f.asc"
            << QByteArray("export as GTiff or a Surfer grid");
        QTest::newRow("report: a view it cannot show")
            << QStringList{"report", "site.txt", "-o", "r.pdf", "--view", "contours"} << "r.pdf"
            << QByteArray("quorvane-cli report: --view takes relief or traces");
        QTest::newRow("report: view not named") << QStringList{"report", "site.txt", "-o", "r.pdf", "--view"}
                                                << "r.pdf" << QByteArray("--view takes relief or traces");
        QTest::newRow("unknown option") << QStringList{"export", "site.txt", "-o", "f.csv", "--frobnicate"}
                                        << "f.csv" << QByteArray("unknown option --frobnicate");
    }

    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        QFETCH(QByteArray, message);
        // The side file is written after init, so it exists only for this row and is counted in
        // the listing taken before the run.
        if (QByteArray(QTest::currentDataTag()).contains("damaged side file"))
            writeFile(QStringLiteral("site.geo.txt"), "origin 100 200\r\ncell 2 four\r\n");
        // Listing all entries, hidden ones included, before and after the run shows that it left
        // no output or temporary file behind.
        const QStringList before = QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const Run r = runCli(args);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(message), r.err.constData());
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        // out is empty only for the row without -o.
        QVERIFY(out.isEmpty() || !QFileInfo::exists(out));
    }

    // Without the GDAL plugin the commands that need no GIS format still work; an export
    // names the missing plugin and writes nothing.
    void withoutThePlugin_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("works");
        QTest::newRow("read") << QStringList{"read", "site.txt"} << true;
        QTest::newRow("stats") << QStringList{"stats", "site.txt"} << true;
        QTest::newRow("version") << QStringList{"--version"} << true;
        QTest::newRow("GeoTIFF") << QStringList{"export", "site.txt", "-o", "out.tif"} << false;
        QTest::newRow("CSV") << QStringList{"export", "site.txt", "-o", "out.csv"} << false;
        QTest::newRow("picture") << QStringList{"export", "site.txt", "-o", "out.png"} << false;
        QTest::newRow("coordinate system")
            << QStringList{"export", "site.txt", "-o", "out.asc", "--epsg", "27700", "--origin", "1000", "2000"}
            << false;
    }

    void withoutThePlugin()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, works);
        // A plugin folder with the companion's command plugin and nothing else.
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        const QString commands = builtPath(QUORVANE_CLI_COMMANDS);
        QVERIFY(QFile::link(commands, empty.filePath(QFileInfo(commands).fileName())));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVANE_PLUGIN_PATH"), empty.path());
        const QStringList before = QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const Run r = runCli(args, env);
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        // read, stats and --version must succeed and print something; every export, even CSV and
        // PNG, must fail with status 2.
        if (works) {
            QVERIFY2(r.status == 0, r.err.constData());
            QVERIFY(!r.out.isEmpty());
            return;
        }
        QCOMPARE(r.status, 2);
        // The message names the missing plugin file and the folder that was searched.
        QVERIFY2(r.err.contains("the plugin quorvane-gdal.so") && r.err.contains(empty.path().toUtf8()),
                 r.err.constData());
    }

    // The survey the instrument sent, and its side files, are never written over.
    void neverOverTheSurvey_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("out");
        QTest::newRow("the survey") << "export"
                                    << "site.txt";
        // ./sub/../site.txt reaches site.txt through sub, which is created below so that the path
        // exists; only resolving the path shows the clash.
        QTest::newRow("the survey by another path") << "export"
                                                    << "./sub/../site.txt";
        QTest::newRow("its georeference") << "export"
                                          << "site.geo.txt";
        QTest::newRow("a report over the survey") << "report"
                                                  << "site.txt";
    }

    void neverOverTheSurvey()
    {
        QFETCH(QString, command);
        QFETCH(QString, out);
        QDir().mkpath(QStringLiteral("sub"));
        writeFile(QStringLiteral("site.geo.txt"), "cell 2 2\r\n");
        // --format csv lets the export accept a .txt name, so the refusal comes from the clash
        // with the survey and not from the extension.
        QStringList args{command, "site.txt", "-o", out};
        if (command == QLatin1String("export"))
            args << "--format"
                 << "csv";
        const Run r = runCli(args);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains((out + " is the ").toUtf8()) && r.err.contains("choose another name"),
                 r.err.constData());
        // Both the survey and its side file keep their exact bytes.
        QCOMPARE(readFile(QStringLiteral("site.txt")), kSurvey);
        QCOMPARE(readFile(QStringLiteral("site.geo.txt")), QByteArray("cell 2 2\r\n"));
    }

    // The report of a processed survey: the side files are read, and the picture options
    // reach the page.
    void report()
    {
        // The side files share the survey's base name: site.geo.txt holds the georeference,
        // site.recipe.txt a comment line and one despike step.
        writeFile(QStringLiteral("site.geo.txt"), "origin 100 200\r\nepsg 27700\r\n");
        writeFile(QStringLiteral("site.recipe.txt"), "# made by a test\r\ndespike 1 3\r\n");
        const Run r = runCli({"report", "site.txt", "-o", "site.pdf", "--scale", "1", "--magnetometer"});
        // The recipe is removed at once because init deletes only site.geo.txt, and later tests
        // must not read it.
        QFile::remove(QStringLiteral("site.recipe.txt"));
        QCOMPARE(r.status, 0);
        QVERIFY2(!r.err.contains("quorvane-cli"), r.err.constData());
        QCOMPARE(r.out, QByteArray());
        QPdfDocument document;
        QCOMPARE(document.load(QStringLiteral("site.pdf")), QPdfDocument::Error::None);
        QCOMPARE(document.pageCount(), 1);
        const QString text = document.getAllText(0).text().simplified();
        // The pieces come from the survey, its side files and the options, and all of them must
        // appear on the single page.
        for (const char *piece : {"site.txt", "Slot 0", "3 readings", "Colour bands", "magnetometer",
                                  "E 100 N 200", "EPSG:27700", "1. despike 1 3"})
            QVERIFY2(text.contains(QLatin1String(piece)),
                     qPrintable(QLatin1String(piece) + " not in: " + text));
    }

    // --view puts the relief or the traces beside the map, the same size: greys for the
    // relief, dark lines on white for the traces.
    void reportSecondView_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("caption");
        QTest::newRow("relief") << "relief" << QStringLiteral("Relief sun from 315\u00b0, 45\u00b0 high");
        QTest::newRow("traces") << "traces" << QStringLiteral("Traces every 4th row;");
    }

    void reportSecondView()
    {
        QFETCH(QString, view);
        QFETCH(QString, caption);
        // A slope with a hill on it, and one row without readings.
        QByteArray survey;
        // Readings rise by 1 every 4 columns with a hill up to 40 higher at the centre; row 20 is
        // all zeros, the row without readings.
        for (int v = 0; v < 128; ++v) {
            QByteArrayList row;
            for (int h = 0; h < 128; ++h) {
                const double d2 = (h - 64) * (h - 64) + (v - 64) * (v - 64);
                row << (v == 20 ? QByteArray("0") : QByteArray::number(int(50 + h / 4 + 40 * std::exp(-d2 / 300))));
            }
            survey += row.join(',') + "\r\n";
        }
        writeFile(QStringLiteral("hill.txt"), survey);
        const Run r = runCli({"report", "hill.txt", "-o", "hill.pdf", "--view", view});
        QCOMPARE(r.status, 0);
        QVERIFY2(!r.err.contains("quorvane-cli"), r.err.constData());
        QPdfDocument document;
        QCOMPARE(document.load(QStringLiteral("hill.pdf")), QPdfDocument::Error::None);
        QVERIFY2(document.getAllText(0).text().simplified().contains(caption),
                 qPrintable(document.getAllText(0).text()));
        // perUnit converts tenths of a millimetre to pixels: 254 tenths per inch at 150 dots per
        // inch.
        const double dpi = 150, perUnit = dpi / 254; // page units are tenths of a millimetre
        // pagePointSize is in points of 1/72 inch, so multiplying by dpi / 72 gives the page size
        // in pixels.
        const QImage page = document.render(0, (document.pagePointSize(0) * dpi / 72).toSize());
        // The map takes the left half of its square, the view the right half.
        const QRect area = QRectF(QPointF(830, 525) * perUnit, QPointF(1290, 985) * perUnit).toRect();
        int grey = 0, dark = 0, white = 0, all = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x, ++all) {
                const QColor c = page.pixelColor(x, y);
                // Neutral means the three channels differ by less than 4, a grey of any shade;
                // dark and grey overlap for lightness 61 to 119.
                const bool neutral = std::abs(c.red() - c.green()) < 4 && std::abs(c.green() - c.blue()) < 4;
                white += c.lightness() > 250;
                grey += neutral && c.lightness() > 60 && c.lightness() <= 250;
                dark += neutral && c.lightness() < 120;
            }
        if (view == QLatin1String("relief")) {
            // The relief must be mostly grey; the traces need some dark lines on a mostly white
            // ground.
            QVERIFY2(grey > all * 8 / 10, qPrintable(QStringLiteral("%1 of %2 grey").arg(grey).arg(all)));
        } else {
            QVERIFY2(dark > all / 50, qPrintable(QStringLiteral("%1 of %2 dark").arg(dark).arg(all)));
            QVERIFY2(white > all / 4, qPrintable(QStringLiteral("%1 of %2 white").arg(white).arg(all)));
        }
    }

    // The header fields kept in the side file head the report; the options win over them,
    // and the side file is not changed.
    void reportHeader()
    {
        // The backslash-n in the notes reaches the page as a break between the two sentences,
        // which simplified() turns into one space.
        const QByteArray side = "cell 2 2\r\nsite North field\r\nclient County\r\nnotes Wet.\\nGate north.\r\n";
        writeFile(QStringLiteral("site.geo.txt"), side);
        // --client replaces the side file's client; --surveyor and --survey-date have no value in
        // the side file.
        const Run r = runCli({"report", "site.txt", "-o", "head.pdf", "--client", "Parish council", "--surveyor",
                              "J. Smith", "--survey-date", "2026-05-02"});
        QCOMPARE(r.status, 0);
        QCOMPARE(readFile(QStringLiteral("site.geo.txt")), side);
        QPdfDocument document;
        QCOMPARE(document.load(QStringLiteral("head.pdf")), QPdfDocument::Error::None);
        const QString text = document.getAllText(0).text().simplified();
        // The site name and notes come from the side file, the rest from the options, with the
        // date written out with its month name.
        for (const char *piece : {"Site North field", "Client Parish council", "Surveyor J. Smith",
                                  "Surveyed 2 May 2026", "Notes Wet. Gate north."})
            QVERIFY2(text.contains(QLatin1String(piece)), qPrintable(QLatin1String(piece) + " not in: " + text));

        // A client of 201 characters is refused with status 2 and no PDF is written.
        const Run tooLong = runCli({"report", "site.txt", "-o", "long.pdf", "--client", QString(201, 'x')});
        QCOMPARE(tooLong.status, 2);
        QVERIFY2(tooLong.err.startsWith("quorvane-cli report: Client has 201 characters"), tooLong.err.constData());
        QVERIFY(!QFile::exists(QStringLiteral("long.pdf")));
        QFile::remove(QStringLiteral("site.geo.txt"));
    }

    void help()
    {
        // --help after a command prints that command's usage on stdout with status 0; --help alone
        // lists the commands.
        const Run r = runCli({"export", "--help"});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains("Usage: quorvane-cli export FILE -o OUT"));
        QVERIFY(r.out.contains("--origin E N"));
        QCOMPARE(runCli({"--help"}).out.contains("export FILE -o OUT"), true);
        const Run report = runCli({"report", "--help"});
        QCOMPARE(report.status, 0);
        QVERIFY(report.out.contains("Usage: quorvane-cli report FILE -o OUT.pdf"));
        QVERIFY(report.out.contains("--site-name TEXT"));
    }
};

QUORVANE_TEST_MAIN_CORE(tst_CliExchange)
#include "tst_cliexchange.moc"
