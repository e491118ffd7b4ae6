/*
 * Tests that exported surveys keep their place on the ground. GeoTIFF, picture GeoTIFF, CSV and
 * the PNG's world file carry a bearing exactly, checked against a centre formula worked out here.
 * Formats without rotation are written north-up through GDAL's warper and compared both with the
 * survey and with gdalwarp's own result. Control points made from a known georeference are fitted
 * back to the same geotransform. Cell units are named, bad georeferences are refused before any
 * file is made, and the PNG's side files and the KMZ are opened through GDAL to confirm their
 * placement. Every export reads the same fixture survey at two picture pixels a cell.
 */
#include "exchangefixtures.h"
#include "gdalcontext.h"
#include "georeferencecheck.h"
#include "georeferencefit.h"
#include "surveyexporter.h"
#include "testenv.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cmath>

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_srs_api.h>

Q_DECLARE_METATYPE(ExportFormat)
Q_DECLARE_METATYPE(Georeference)

namespace {
// Side of the fixture survey in cells; the GeoTIFF's band must hold N * N values.
constexpr int N = 128;

// Opens a file read-only on construction and closes it on destruction. ds is null when GDAL cannot
// open the file, which the tests check before use.
struct Opened
{
    GDALDatasetH ds = nullptr;
    explicit Opened(const QString &path) { ds = GDALOpen(QFile::encodeName(path).constData(), GA_ReadOnly); }
    ~Opened() { GDALClose(ds); }
};

// Creates the folder under the test environment's work directory if needed and returns its path.
QString freshFolder(const QString &name)
{
    QDir work(TestEnvironment::instance()->workDir());
    work.mkpath(name);
    return work.filePath(name);
}

QStringList filesIn(const QString &folder)
{
    // Hidden entries are listed too and sorted by name, so a file left behind shows up in
    // comparisons.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The centre of (V v, H h) by the formula, worked out here rather than taken from the code.
std::pair<double, double> centre(const Georeference &g, int h, int v)
{
    const double b = g.bearing * M_PI / 180;
    // x runs along H and y down V. At bearing 0, cell (0, 0) centres at originEasting + cellH / 2
    // and originNorthing - cellV / 2; a bearing turns (x, y) clockwise.
    const double x = (h + 0.5) * g.cellH, y = (v + 0.5) * g.cellV;
    return {g.originEasting + x * std::cos(b) - y * std::sin(b),
            g.originNorthing - x * std::sin(b) - y * std::cos(b)};
}

// Band 1 as doubles, row by row; empty if the read fails, so size checks catch it.
std::vector<double> band(GDALDatasetH ds)
{
    const int w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
    std::vector<double> values(std::size_t(w) * h);
    if (GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, w, h, values.data(), w, h, GDT_Float64, 0, 0) !=
        CE_None)
        values.clear();
    return values;
}

// square copies cellH into cellV. The fixture's 0.5 by 0.75 cells become 0.5 by 0.5, which formats
// needing square cells accept.
Georeference turned(double bearing, bool square = false)
{
    Georeference g = fixtureGeoreference();
    g.bearing = bearing;
    if (square)
        g.cellV = g.cellH;
    return g;
}
} // namespace

class tst_Placement : public QObject
{
    Q_OBJECT

    std::unique_ptr<SurveyGrid> m_grid = fixtureSurvey();

    // Two picture pixels a cell, which the picture and PNG checks below rely on.
    ExportSource source(const Georeference &geo) const
    {
        ExportSource s;
        s.grid = m_grid.get();
        s.geo = geo;
        s.sourceName = QStringLiteral("s.txt");
        s.picture.pixelsPerCell = 2;
        return s;
    }

private slots:
    // GTiff and the picture GeoTIFF keep a bearing of 30 degrees exactly: read back through
    // GDAL, every position's centre lies where the formula puts it, holding its reading.
    void bearingKeptByGeoTiff()
    {
        const QString folder = freshFolder(QStringLiteral("bearing-tif"));
        const Georeference g = turned(30);
        SurveyExporter exporter;
        QVERIFY2(exporter.write(source(g), ExportFormat::GeoTiff, folder + "/s.tif"),
                 qPrintable(exporter.error()));
        // No notes: the bearing fits in the file's geotransform, so nothing was warped.
        QCOMPARE(exporter.notes(), QStringList());
        GdalContext gdal;
        Opened in(folder + "/s.tif");
        QVERIFY(in.ds);
        double t[6];
        QCOMPARE(GDALGetGeoTransform(in.ds, t), CE_None);
        const std::vector<double> values = band(in.ds);
        QCOMPARE(values.size(), std::size_t(N * N));
        for (int v = 0; v < N; ++v)
            for (int h = 0; h < N; ++h) {
                double e = 0, n = 0;
                // Pixel (h + 0.5, v + 0.5) is the centre of cell (h, v) in the file's own
                // geotransform.
                GDALApplyGeoTransform(t, h + 0.5, v + 0.5, &e, &n);
                const auto [ee, en] = centre(g, h, v);
                QVERIFY2(std::fabs(e - ee) < 1e-6 && std::fabs(n - en) < 1e-6,
                         qPrintable(QStringLiteral("V %1 H %2").arg(v).arg(h)));
                // Cells holding 0 have no reading and are skipped. Values are compared in single
                // precision because the GeoTIFF holds Float32.
                if (m_grid->at(v, h) != 0)
                    QCOMPARE(float(values[std::size_t(v) * N + h]), float(m_grid->at(v, h)));
            }

        QVERIFY(exporter.write(source(g), ExportFormat::PictureTiff, folder + "/p.tif"));
        Opened picture(folder + "/p.tif");
        QCOMPARE(GDALGetGeoTransform(picture.ds, t), CE_None);
        for (const auto &[h, v] :
             {std::pair{0, 0}, std::pair{127, 0}, std::pair{0, 127}, std::pair{64, 99}}) {
            double e = 0, n = 0;
            // At two pixels a cell, cell h spans pixels 2h to 2h + 2, so its centre is pixel 2h +
            // 1.
            GDALApplyGeoTransform(t, 2 * h + 1, 2 * v + 1, &e, &n); // two pixels a cell
            const auto [ee, en] = centre(g, h, v);
            QVERIFY(std::fabs(e - ee) < 1e-6 && std::fabs(n - en) < 1e-6);
        }
    }

    // The CSV gives each reading at its turned centre; the PNG's world file holds the rotation.
    void bearingKeptByCsvAndWorldFile()
    {
        const QString folder = freshFolder(QStringLiteral("bearing-csv"));
        const Georeference g = turned(-47.5);
        SurveyExporter exporter;
        QVERIFY(exporter.write(source(g), ExportFormat::Csv, folder + "/s.csv"));
        QFile csv(folder + "/s.csv");
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The first line is the header.
        csv.readLine();
        int lines = 0;
        while (!csv.atEnd()) {
            const QList<QByteArray> f = csv.readLine().trimmed().split(',');
            // Fields are easting, northing, H, V.
            const auto [e, n] = centre(g, f[2].toInt(), f[3].toInt());
            QVERIFY(std::fabs(f[0].toDouble() - e) < 1e-8 && std::fabs(f[1].toDouble() - n) < 1e-8);
            ++lines;
        }
        QVERIFY(lines > 10000);

        QVERIFY(exporter.write(source(g), ExportFormat::Png, folder + "/p.png"));
        QFile world(folder + "/p.pgw");
        QVERIFY(world.open(QIODevice::ReadOnly));
        const QList<QByteArray> w = world.readAll().trimmed().split('\n');
        const double b = -47.5 * M_PI / 180;
        // A, D, B, E: the x and y steps of a pixel along a row, then down a column.
        const double expected[4] = {0.25 * std::cos(b), -0.25 * std::sin(b), -0.375 * std::sin(b),
                                    -0.375 * std::cos(b)};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(std::fabs(w[i].trimmed().toDouble() - expected[i]) < 1e-9, w[i].constData());
    }

    // Formats without room for a bearing are written north-up through GDAL's warper: every
    // reading found in them sits within the cell it came from, and the program says so.
    void northUpThroughTheWarper_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("square");
        // Each format's blank value, so that blank cells are not read as misplaced readings.
        QTest::addColumn<double>("empty"); // what GDAL reads where nothing was written
        // ESRI grids refuse non-square cells, so only this row uses square ones.
        QTest::newRow("ESRI ASCII grid") << ExportFormat::AsciiGrid << "s.asc" << true << -9999.0;
        QTest::newRow("Surfer text") << ExportFormat::SurferText << "s.grd" << false << 1.70141e38;
        QTest::newRow("Surfer binary") << ExportFormat::SurferBinary << "s.grd" << false << 1.70141e38;
        QTest::newRow("XYZ") << ExportFormat::Xyz << "s.xyz" << false << 0.0;
    }

    void northUpThroughTheWarper()
    {
        QFETCH(ExportFormat, format);
        QFETCH(QString, file);
        QFETCH(bool, square);
        QFETCH(double, empty);
        const QString folder = freshFolder(QStringLiteral("north-") + QTest::currentDataTag());
        const Georeference g = turned(30, square);
        SurveyExporter exporter;
        QVERIFY2(exporter.write(source(g), format, folder + '/' + file), qPrintable(exporter.error()));
        QCOMPARE(exporter.notes().size(), 1);
        QVERIFY2(exporter.notes().first().contains(QLatin1String("north-up through GDAL's warper")),
                 qPrintable(exporter.notes().first()));

        GdalContext gdal;
        Opened in(folder + '/' + file);
        QVERIFY2(in.ds, qPrintable(gdal.lastFailure()));
        double t[6];
        QCOMPARE(GDALGetGeoTransform(in.ds, t), CE_None);
        // Zero rotation terms mean north-up, and the pixel steps match the survey's cell sizes.
        QCOMPARE(t[2], 0.0);
        QCOMPARE(t[4], 0.0);
        QVERIFY(std::fabs(t[1] - g.cellH) < 1e-9 && std::fabs(t[5] + g.cellV) < 1e-9);
        const std::vector<double> values = band(in.ds);
        const int w = GDALGetRasterXSize(in.ds), hgt = GDALGetRasterYSize(in.ds);
        const double b = g.bearing * M_PI / 180;
        QSet<int> cells;
        for (int row = 0; row < hgt; ++row)
            for (int col = 0; col < w; ++col) {
                const double value = values[std::size_t(row) * w + col];
                // The relative tolerance lets the huge Surfer blank through if its text form
                // rounds it.
                if (value == empty || std::fabs(value - empty) < 1e-6 * std::fabs(empty))
                    continue;
                double e = 0, n = 0;
                GDALApplyGeoTransform(t, col + 0.5, row + 0.5, &e, &n);
                // Back into positions: along H and down V from the origin.
                const double de = e - g.originEasting, dn = n - g.originNorthing;
                // The centre is turned back by the bearing and divided by the cell sizes. At
                // bearing 0 this reduces to h = de / cellH and v = -dn / cellV.
                const double h = (de * std::cos(b) - dn * std::sin(b)) / g.cellH;
                const double v = (-de * std::sin(b) - dn * std::cos(b)) / g.cellV;
                // The floor gives the source cell, which has to lie inside the N-by-N survey.
                const int hi = int(std::floor(h)), vi = int(std::floor(v));
                QVERIFY2(hi >= 0 && hi < N && vi >= 0 && vi < N,
                         qPrintable(QStringLiteral("a reading outside the survey at %1 %2").arg(h).arg(v)));
                const double reading = m_grid->at(vi, hi);
                QVERIFY2(std::fabs(value - reading) <= std::fabs(reading) * 1e-6,
                         qPrintable(QStringLiteral("%1 at V %2 H %3, where the survey holds %4")
                                        .arg(value)
                                        .arg(v)
                                        .arg(h)
                                        .arg(reading)));
                // Each source cell is counted once, however many output cells it fills.
                cells.insert(vi * N + hi);
            }
        int readings = 0;
        for (int v = 0; v < N; ++v)
            for (int h = 0; h < N; ++h)
                readings += m_grid->at(v, h) != 0;
        // Nearest neighbour at the survey's own cell size drops few readings.
        QVERIFY2(cells.size() > readings * 3 / 4, qPrintable(QString::number(cells.size())));
    }

    // The north-up grid is the one GDAL's own gdalwarp makes of the turned GeoTIFF.
    void northUpAsGdalwarpMakesIt()
    {
        const QString gdalwarp = QStandardPaths::findExecutable(QStringLiteral("gdalwarp"));
        if (gdalwarp.isEmpty())
            QSKIP("gdalwarp is not installed (scripts/setup installs gdal-bin)");
        const QString folder = freshFolder(QStringLiteral("gdalwarp"));
        const Georeference g = turned(30, true);
        SurveyExporter exporter;
        QVERIFY(exporter.write(source(g), ExportFormat::GeoTiff, folder + "/turned.tif"));
        QVERIFY(exporter.write(source(g), ExportFormat::AsciiGrid, folder + "/ours.asc"));
        QProcess warp;
        // Nearest neighbour at 0.5 m, the square cell size, written as an ESRI grid with 15
        // significant digits so text rounding cannot hide a difference.
        warp.start(gdalwarp, {"-q", "-r", "near", "-tr", "0.5", "0.5", "-of", "AAIGrid", "-co",
                              "SIGNIFICANT_DIGITS=15", folder + "/turned.tif", folder + "/theirs.asc"});
        QVERIFY(warp.waitForFinished(60000));
        QCOMPARE(warp.exitCode(), 0);

        GdalContext gdal;
        Opened ours(folder + "/ours.asc"), theirs(folder + "/theirs.asc");
        QVERIFY(ours.ds && theirs.ds);
        double a[6], b[6];
        QCOMPARE(GDALGetGeoTransform(ours.ds, a), CE_None);
        QCOMPARE(GDALGetGeoTransform(theirs.ds, b), CE_None);
        for (int i = 0; i < 6; ++i)
            QVERIFY(std::fabs(a[i] - b[i]) < 1e-9);
        // gdalwarp read the Float32 GeoTIFF: compare in single precision.
        std::vector<double> va = band(ours.ds), vb = band(theirs.ds);
        QCOMPARE(va.size(), vb.size());
        for (std::size_t i = 0; i < va.size(); ++i)
            QCOMPARE(float(va[i]), float(vb[i]));
    }

    // Control points at the centres the formula gives place the survey as origin and bearing
    // did: two by a similarity transform, three or more through GDAL's fit.
    void controlPointsGiveTheSameGeotransform_data()
    {
        QTest::addColumn<Georeference>("truth");
        // Pairs of H and V, one pair per control point.
        QTest::addColumn<QList<double>>("positions"); // H, V of each point
        QTest::addColumn<bool>("cellGiven");
        const QList<double> two = {3, 4, 120.5, 97};
        const QList<double> four = {0, 0, 127, 0, 0, 127, 64, 99.5};
        QTest::newRow("two points, cells given") << turned(30) << two << true;
        QTest::newRow("two points, cells found") << turned(30, true) << two << false;
        QTest::newRow("two points, against the clock") << turned(-135, true) << two << false;
        QTest::newRow("four points through GDAL") << turned(30) << four << false;
        QTest::newRow("four points, cells given") << turned(212.5) << four << true;
    }

    void controlPointsGiveTheSameGeotransform()
    {
        QFETCH(Georeference, truth);
        QFETCH(QList<double>, positions);
        QFETCH(bool, cellGiven);
        std::vector<ControlPoint> points;
        for (int i = 0; i < positions.size(); i += 2) {
            ControlPoint p;
            p.h = positions[i];
            p.v = positions[i + 1];
            // Each point's coordinates are the true centre of its cell.
            p.easting = truth.easting(p.h + 0.5, p.v + 0.5);
            p.northing = truth.northing(p.h + 0.5, p.v + 0.5);
            points.push_back(p);
        }
        Georeference base;
        base.epsg = truth.epsg;
        // Only the rows that give cells pass the true cell sizes to the fit; the other rows leave
        // them to be found.
        if (cellGiven)
            base.setCell(truth.cellH, truth.cellV);
        const GeoreferenceFit fit(points, base, cellGiven);
        QVERIFY2(fit.isValid(), qPrintable(fit.error()));
        const std::array<double, 6> got = fit.georeference().geoTransform(), expected = truth.geoTransform();
        for (int i = 0; i < 6; ++i)
            QVERIFY2(std::fabs(got[i] - expected[i]) < 1e-6,
                     qPrintable(QStringLiteral("term %1: %2 instead of %3")
                                    .arg(i)
                                    .arg(got[i], 0, 'g', 12)
                                    .arg(expected[i], 0, 'g', 12)));
        QCOMPARE(fit.georeference().epsg, truth.epsg);
        QCOMPARE(fit.residuals().size(), points.size());
        for (double r : fit.residuals())
            QVERIFY(r < 1e-6);
        // The first report line names point 1 by its position; with the two-point list, that reads
        // "H 3, V 4".
        QCOMPARE(fit.report(QStringLiteral("m")).first(),
                 QStringLiteral("control point 1 (H %1, V %2): residual 0.000 m")
                     .arg(positions[0])
                     .arg(positions[1]));
        QCOMPARE(fit.warnings(QStringLiteral("m")), QStringList());
    }

    // A point off by more than half a cell is named; points that place nothing are refused.
    void controlPointsChecked()
    {
        const Georeference truth = turned(10, true);
        // A point at the centre of cell (h, v), moved shift metres east.
        auto at = [&](double h, double v, double shift = 0) {
            return ControlPoint{h, v, truth.easting(h + 0.5, v + 0.5) + shift,
                                truth.northing(h + 0.5, v + 0.5)};
        };
        // The fourth point is 2 m east of its centre, four 0.5 m cells away.
        const GeoreferenceFit off({at(0, 0), at(127, 0), at(0, 127), at(127, 127, 2)}, Georeference(), false);
        QVERIFY(off.isValid());
        const QStringList warnings = off.warnings(QStringLiteral("m"));
        QVERIFY(!warnings.isEmpty());
        QVERIFY2(warnings.last().startsWith(QStringLiteral("control point 4 lies ")),
                 qPrintable(warnings.join('|')));
        QVERIFY(
            warnings.last().endsWith(QStringLiteral("over half a cell; check its position and coordinates")));

        const struct
        {
            std::vector<ControlPoint> points;
            const char *message;
        } refused[] = {
            {{at(1, 1)}, "give at least two"},
            {{at(1, 1), at(1, 1)}, "Control points 1 and 2 share their position"},
            {{at(0, 0), at(5, 5), at(9, 9)}, "GDAL cannot fit the control points"},
        };
        for (const auto &r : refused) {
            const GeoreferenceFit fit(r.points, Georeference(), false);
            QVERIFY(!fit.isValid());
            QVERIFY2(fit.error().contains(QLatin1String(r.message)), qPrintable(fit.error()));
        }
    }

    // Cell sizes are in the coordinate system's linear unit, named as such.
    void unitOfTheCoordinateSystem_data()
    {
        QTest::addColumn<int>("epsg");
        QTest::addColumn<QString>("unit");
        QTest::newRow("local grid") << 0 << "m";
        QTest::newRow("national grid") << 27700 << "m";
        QTest::newRow("US survey feet") << 2263 << "US ft";
        QTest::newRow("international feet") << 2222 << "ft";
    }

    void unitOfTheCoordinateSystem()
    {
        QFETCH(int, epsg);
        QFETCH(QString, unit);
        // An empty problem means the georeference is accepted.
        Georeference g = fixtureGeoreference(epsg);
        const GeoreferenceCheck check(g);
        QCOMPARE(check.problem(), QString());
        QCOMPARE(check.unit(), unit);
    }

    // Refused with a message that says what to do, and nothing written.
    void refusedBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<Georeference>("geo");
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("message");
        Georeference degrees;
        degrees.epsg = 4326;
        degrees.originEasting = 2.35;
        degrees.originNorthing = 48.85;
        degrees.setCell(0.5, 0.5);
        // Longitude 2.35 falls in UTM zone floor((2.35 + 180) / 6) + 1 = 31, north because the
        // latitude is positive.
        QTest::newRow("degrees")
            << degrees << ExportFormat::GeoTiff
            << "EPSG 4326 (WGS 84) measures in degrees, not in lengths: cell sizes need a "
               "projected coordinate system, for example EPSG 32631 (WGS 84 / UTM zone 31N) "
               "at the origin 2.35, 48.85.";
        degrees.originEasting = -70;
        degrees.originNorthing = -33;
        // At longitude -70, floor(110 / 6) + 1 gives zone 19, south because the latitude is
        // negative.
        QTest::newRow("degrees, south")
            << degrees << ExportFormat::Csv << "EPSG 32719 (WGS 84 / UTM zone 19S)";
        Georeference huge;
        // 128 cells of 1e308 overflow a double.
        huge.setCell(1e308, 1);
        QTest::newRow("cell beyond a double")
            << huge << ExportFormat::Csv << "puts a corner of the survey beyond";
        Georeference far = fixtureGeoreference(0);
        // Even 1e307 cells reach past the double range from an origin of -1.7e308.
        far.originNorthing = -1.7e308;
        far.cellV = 1e307;
        QTest::newRow("origin and cell beyond")
            << far << ExportFormat::Png << "puts a corner of the survey beyond";
        QTest::newRow("non-square ESRI grid")
            << fixtureGeoreference() << ExportFormat::AsciiGrid
            << "An ESRI ASCII grid holds square cells only, and these are 0.5 by "
               "0.75: export as GTiff or a Surfer grid (GSAG, GS7BG)";
        QTest::newRow("KMZ of a local grid")
            << fixtureGeoreference(0) << ExportFormat::Kmz << "give the survey a coordinate system";
    }

    void refusedBeforeAnythingIsWritten()
    {
        QFETCH(Georeference, geo);
        QFETCH(ExportFormat, format);
        QFETCH(QString, message);
        const QString folder = freshFolder(QStringLiteral("refused-") + QTest::currentDataTag());
        SurveyExporter exporter;
        // The target has no suffix, and the folder must stay empty after the refusal.
        QVERIFY(!exporter.write(source(geo), format, folder + "/out"));
        QVERIFY2(exporter.error().contains(message), qPrintable(exporter.error()));
        QCOMPARE(filesIn(folder), QStringList());
    }

    // The PNG's coordinate system lies beside it, as a .prj and as the side file GDAL reads,
    // so that a GIS opens it placed.
    void pngCarriesItsCoordinateSystem()
    {
        const QString folder = freshFolder(QStringLiteral("png-prj"));
        SurveyExporter exporter;
        QVERIFY(exporter.write(source(turned(12)), ExportFormat::Png, folder + "/p.png"));
        // World file, picture, GDAL's aux.xml and the projection file.
        QCOMPARE(filesIn(folder), (QStringList{"p.pgw", "p.png", "p.png.aux.xml", "p.prj"}));
        QFile prj(folder + "/p.prj");
        QVERIFY(prj.open(QIODevice::ReadOnly));
        QVERIFY(prj.readAll().startsWith("PROJCS[\"British_National_Grid\""));

        GdalContext gdal;
        // As a GIS opens it: with GDAL's side files read.
        CPLSetConfigOption("GDAL_PAM_ENABLED", "YES");
        Opened in(folder + "/p.png");
        CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
        QVERIFY(in.ds);
        OGRSpatialReferenceH srs = GDALGetSpatialRef(in.ds);
        QVERIFY(srs);
        QCOMPARE(QByteArray(OSRGetAuthorityCode(srs, nullptr)), QByteArray("27700"));
        double t[6];
        QCOMPARE(GDALGetGeoTransform(in.ds, t), CE_None);
        // Two pixels a cell, as in source().
        const std::array<double, 6> expected = turned(12).geoTransform(2);
        for (int i = 0; i < 6; ++i)
            QVERIFY(std::fabs(t[i] - expected[i]) < 1e-6);
    }

    // The KMZ, opened by GDAL, lies in WGS 84 over the survey's corners.
    void kmzCoversTheSurvey()
    {
        const QString folder = freshFolder(QStringLiteral("kmz"));
        const Georeference g = turned(20);
        SurveyExporter exporter;
        QVERIFY2(exporter.write(source(g), ExportFormat::Kmz, folder + "/s.kmz"),
                 qPrintable(exporter.error()));
        QCOMPARE(filesIn(folder), QStringList{"s.kmz"});

        GdalContext gdal;
        Opened in(folder + "/s.kmz");
        QVERIFY2(in.ds, qPrintable(gdal.lastFailure()));
        QVERIFY(OSRIsGeographic(GDALGetSpatialRef(in.ds)));
        double t[6];
        QCOMPARE(GDALGetGeoTransform(in.ds, t), CE_None);
        const double west = t[0], north = t[3];
        // The corners come from the geotransform's steps, taking the KMZ as north-up.
        const double east = west + t[1] * GDALGetRasterXSize(in.ds),
                     south = north + t[5] * GDALGetRasterYSize(in.ds);

        OGRSpatialReferenceH from = OSRNewSpatialReference(nullptr), to = OSRNewSpatialReference(nullptr);
        OSRImportFromEPSG(from, 27700);
        OSRImportFromEPSG(to, 4326);
        // Longitude as x and latitude as y, matching the geotransform's order.
        OSRSetAxisMappingStrategy(to, OAMS_TRADITIONAL_GIS_ORDER);
        OGRCoordinateTransformationH ct = OCTNewCoordinateTransformation(from, to);
        QVERIFY(ct);
        const double slack = 1e-5; // about a metre: a pixel or two of the overlay
        double lonMin = 180, lonMax = -180, latMin = 90, latMax = -90;
        // Corners of the whole grid, at positions 0 and N, not cell centres.
        for (const auto &[h, v] : {std::pair{0, 0}, std::pair{N, 0}, std::pair{0, N}, std::pair{N, N}}) {
            double x = g.easting(h, v), y = g.northing(h, v);
            QVERIFY(OCTTransform(ct, 1, &x, &y, nullptr));
            QVERIFY2(x >= west - slack && x <= east + slack && y >= south - slack && y <= north + slack,
                     qPrintable(QStringLiteral("corner %1 %2 outside").arg(x, 0, 'f', 7).arg(y, 0, 'f', 7)));
            lonMin = std::min(lonMin, x), lonMax = std::max(lonMax, x);
            latMin = std::min(latMin, y), latMax = std::max(latMax, y);
        }
        // And no more than the survey.
        QVERIFY(west > lonMin - slack && east < lonMax + slack && south > latMin - slack &&
                north < latMax + slack);
        OCTDestroyCoordinateTransformation(ct);
        OSRDestroySpatialReference(from);
        OSRDestroySpatialReference(to);
    }
};

QUORVANE_TEST_MAIN_CORE(tst_Placement)
#include "tst_placement.moc"
