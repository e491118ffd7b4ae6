/*
 * Tests SurveyExporter end to end on the shared fixture survey, a 128 by 128 grid in which 0 marks
 * a cell without a reading. source() wraps that grid, a georeference, a source name and a recipe
 * into the ExportSource each test hands to write(). Each test writes into its own folder under the
 * test work directory. Grid formats are opened again through GDAL and checked for size,
 * geotransform, no-data value and readings. The CSV, the PNG with its world file and the picture
 * GeoTIFF are checked against the grid or against SurveyPicture::render(). Failing exports must
 * leave the folder exactly as it was and report why in error().
 */
#include "exchangefixtures.h"
#include "gdalcontext.h"
#include "numberconv.h"
#include "surveyexporter.h"
#include "surveypicture.h"
#include "testenv.h"
#include "tmpfsmount.h"

#include <QTest>

#include <limits>

#include <gdal.h>
#include <ogr_srs_api.h>

#include <unistd.h>

Q_DECLARE_METATYPE(ExportFormat)

namespace {
// Cells per side of the fixture survey; every raster size read back must equal it.
constexpr int N = 128;

// Opens a file read-only through GDAL and closes it when the object goes out of scope. ds stays
// null when the open fails, so each caller checks it first.
struct Opened
{
    GDALDatasetH ds = nullptr;
    explicit Opened(const QString &path, const char *driver)
    {
        // The null-terminated list limits GDALOpenEx to the named driver, so the check of the
        // driver name further on really tests what the exporter wrote.
        const char *const drivers[] = {driver, nullptr};
        // An ESRI grid is read as Float32 unless asked otherwise.
        const char *const options[] = {"DATATYPE=Float64", nullptr};
        ds = GDALOpenEx(QFile::encodeName(path).constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers,
                        qstrcmp(driver, "AAIGrid") == 0 ? options : nullptr, nullptr);
    }
    ~Opened() { GDALClose(ds); }
};

QStringList filesIn(const QString &folder)
{
    // Hidden entries are included so that a leftover dot-file would show up. Sorting by name lets
    // the results be compared to fixed lists.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QString freshFolder(const QString &name)
{
    // mkpath creates the folder only if needed and never empties it, so every test and data row
    // passes a name of its own.
    QDir work(TestEnvironment::instance()->workDir());
    work.mkpath(name);
    return work.filePath(name);
}

// Each of the six terms must match within an absolute 1e-6. A mismatch reports both values to 17
// significant digits.
void compareTransform(GDALDatasetH ds, const std::array<double, 6> &expected)
{
    std::array<double, 6> t{};
    QCOMPARE(GDALGetGeoTransform(ds, t.data()), CE_None);
    for (int i = 0; i < 6; ++i)
        QVERIFY2(qAbs(t[i] - expected[i]) < 1e-6, qPrintable(QStringLiteral("term %1: %2 instead of %3")
                                                                 .arg(i)
                                                                 .arg(t[i], 0, 'g', 17)
                                                                 .arg(expected[i], 0, 'g', 17)));
}
} // namespace

class tst_SurveyExporter : public QObject
{
    Q_OBJECT

    std::unique_ptr<SurveyGrid> m_grid = fixtureSurvey();

    // The recipe has CRLF line ends; the GeoTIFF description check further on expects the inner
    // CRLF kept and the final one dropped.
    ExportSource source(const Georeference &geo = fixtureGeoreference()) const
    {
        ExportSource s;
        s.grid = m_grid.get();
        s.geo = geo;
        s.sourceName = QStringLiteral("Imaging 25Dec26 14-03-59.txt");
        s.recipe = QStringLiteral("despike 1 3\r\nzero-mean\r\n");
        // At 3 pixels per cell, the PNG and the picture GeoTIFF are 384 pixels on each side.
        s.picture.pixelsPerCell = 3;
        s.picture.scale = 1;
        return s;
    }

private slots:
    void formatFromNameOrExtension_data()
    {
        QTest::addColumn<QString>("name"); // empty: by the extension
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("format"); // -1: none
        QTest::newRow("tif") << ""
                             << "a.tif" << int(ExportFormat::GeoTiff);
        QTest::newRow("TIFF upper case") << ""
                                         << "a.TIFF" << int(ExportFormat::GeoTiff);
        QTest::newRow("asc") << ""
                             << "a.asc" << int(ExportFormat::AsciiGrid);
        QTest::newRow("grd is Surfer text") << ""
                                            << "a.grd" << int(ExportFormat::SurferText);
        QTest::newRow("xyz") << ""
                             << "a.b.xyz" << int(ExportFormat::Xyz);
        QTest::newRow("csv") << ""
                             << "a.csv" << int(ExportFormat::Csv);
        QTest::newRow("png") << ""
                             << "a.png" << int(ExportFormat::Png);
        QTest::newRow("unknown extension") << ""
                                           << "a.dat" << -1;
        QTest::newRow("no extension") << ""
                                      << "a" << -1;
        // Rows with a name pass it to formatNamed(), which overrides the extension ("name wins").
        // Driver names match in any case. "picture" picks PNG or picture TIFF by extension and
        // nothing for .asc, and an unknown driver name gives no format.
        QTest::newRow("GS7BG by name") << "GS7BG"
                                       << "a.grd" << int(ExportFormat::SurferBinary);
        QTest::newRow("driver names in any case") << "aaigrid"
                                                  << "a.txt" << int(ExportFormat::AsciiGrid);
        QTest::newRow("name wins") << "XYZ"
                                   << "a.csv" << int(ExportFormat::Xyz);
        QTest::newRow("picture as png") << "picture"
                                        << "a.png" << int(ExportFormat::Png);
        QTest::newRow("picture as tif") << "picture"
                                        << "a.tif" << int(ExportFormat::PictureTiff);
        QTest::newRow("picture as asc") << "picture"
                                        << "a.asc" << -1;
        QTest::newRow("unknown name") << "HFA"
                                      << "a.tif" << -1;
    }

    void formatFromNameOrExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(int, format);
        // An empty name means the format is chosen from the path's extension alone.
        const std::optional<ExportFormat> f =
            name.isEmpty() ? SurveyExporter::formatForPath(path) : SurveyExporter::formatNamed(name, path);
        QCOMPARE(f ? int(*f) : -1, format);
    }

    // Each grid format read back through GDAL: driver, size, placement, readings and the
    // positions without a reading.
    void gridReadBack_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QStringList>("files"); // what the folder holds afterwards
        QTest::addColumn<double>("noData");     // the value read at a position without reading
        QTest::addColumn<double>("tolerance");  // relative
        QTest::addColumn<bool>("squareCells");  // an ESRI grid takes no others
        // Expected no-data value of both Surfer formats. It is compared with GDAL's value only to
        // a relative 1e-6, after which GDAL's exact value is used.
        const double surferBlank = 1.70141e38;
        QTest::newRow("GeoTIFF") << ExportFormat::GeoTiff << "s.tif"
                                 << "GTiff" << QStringList{"s.tif"} << -9999.0 << 1e-7 << false;
        // An ESRI grid also writes a .prj beside it. Its tolerance is almost exact, while the
        // Surfer binary must match exactly.
        QTest::newRow("ESRI ASCII grid")
            << ExportFormat::AsciiGrid << "s.asc"
            << "AAIGrid" << QStringList{"s.asc", "s.prj"} << -9999.0 << 1e-15 << true;
        QTest::newRow("Surfer text") << ExportFormat::SurferText << "s.grd"
                                     << "GSAG" << QStringList{"s.grd"} << surferBlank << 1e-12 << false;
        QTest::newRow("Surfer binary") << ExportFormat::SurferBinary << "s.grd"
                                       << "GS7BG" << QStringList{"s.grd"} << surferBlank << 0.0 << false;
        // GDAL reads XYZ in single precision, the positions left out as 0; the text itself is
        // checked below.
        QTest::newRow("XYZ") << ExportFormat::Xyz << "s.xyz"
                             << "XYZ" << QStringList{"s.xyz"} << 0.0 << 1e-7 << false;
    }

    void gridReadBack()
    {
        QFETCH(ExportFormat, format);
        QFETCH(QString, file);
        QFETCH(QString, driver);
        QFETCH(QStringList, files);
        QFETCH(double, noData);
        QFETCH(double, tolerance);
        QFETCH(bool, squareCells);

        // The data tag in the folder name keeps the rows from writing into one another's folders.
        const QString folder = freshFolder(QStringLiteral("grid-") + QTest::currentDataTag());
        const QString path = folder + QLatin1Char('/') + file;
        Georeference geo = fixtureGeoreference();
        // Square cells are forced only for the ESRI grid, which takes no others.
        if (squareCells)
            geo.cellV = geo.cellH;
        SurveyExporter exporter;
        QVERIFY2(exporter.write(source(geo), format, path), qPrintable(exporter.error()));
        // The folder must hold exactly the expected files, so no temporary or extra sidecar file
        // may remain.
        QCOMPARE(filesIn(folder), files);
        QCOMPARE(exporter.warnings(), QStringList());
        QCOMPARE(exporter.notes(), QStringList());

        GdalContext gdal;
        Opened in(path, driver.toLatin1().constData());
        QVERIFY2(in.ds, qPrintable(gdal.lastFailure()));
        QCOMPARE(QString::fromLatin1(GDALGetDriverShortName(GDALGetDatasetDriver(in.ds))), driver);
        QCOMPARE(GDALGetRasterXSize(in.ds), N);
        QCOMPARE(GDALGetRasterYSize(in.ds), N);
        QCOMPARE(GDALGetRasterCount(in.ds), 1);
        // GDAL's placement must equal the one the georeference itself computes.
        compareTransform(in.ds, geo.geoTransform());

        GDALRasterBandH band = GDALGetRasterBand(in.ds, 1);
        // XYZ has no no-data value; its empty positions read as 0 (see the data row). Every other
        // format must declare one close to the expected value.
        if (format != ExportFormat::Xyz) {
            int has = 0;
            const double bandNoData = GDALGetRasterNoDataValue(band, &has);
            QVERIFY(has);
            QVERIFY(qAbs(bandNoData - noData) <= qAbs(noData) * 1e-6);
            noData = bandNoData;
        }
        std::vector<double> values(size_t(N) * N);
        QCOMPARE(GDALRasterIO(band, GF_Read, 0, 0, N, N, values.data(), N, N, GDT_Float64, 0, 0), CE_None);
        int readings = 0;
        for (int v = 0; v < N; ++v)
            for (int h = 0; h < N; ++h) {
                const double reading = m_grid->at(v, h);
                const double value = values[size_t(v) * N + h];
                // A 0 in the grid is a position without a reading, so the file must hold no-data
                // there.
                if (reading == 0) {
                    QVERIFY2(value == noData,
                             qPrintable(QStringLiteral("V %1 H %2: %3").arg(v).arg(h).arg(value)));
                    continue;
                }
                ++readings;
                // The GeoTIFF stores Float32 (checked below), so its expected value is the reading
                // rounded to float before the relative tolerance applies.
                const double expected = format == ExportFormat::GeoTiff ? double(float(reading)) : reading;
                QVERIFY2(qAbs(value - expected) <= qAbs(expected) * tolerance,
                         qPrintable(QStringLiteral("V %1 H %2: %3 instead of %4")
                                        .arg(v)
                                        .arg(h)
                                        .arg(value, 0, 'g', 17)
                                        .arg(reading, 0, 'g', 17)));
            }
        // The fixture must have both many readings and some gaps, so both branches above are
        // exercised; N * N is 16384.
        QVERIFY(readings > 10000 && readings < N * N);

        // The first line is the centre of V 0, H 0: 523000.5 + 0.5 × 0.5 = 523000.75 east and
        // 181250 − 0.5 × 0.75 = 181249.625 north. H 1 is half a metre further east. Since the line
        // count must equal the number of readings, gaps get no lines.
        if (format == ExportFormat::Xyz) {
            QFile text(path);
            QVERIFY(text.open(QIODevice::ReadOnly));
            // Coordinates and readings as the survey file writes them; no line for V 0, H 11.
            QCOMPARE(text.readLine(), QByteArray("523000.75 181249.625 123456.789\n"));
            QCOMPARE(text.readLine(), QByteArray("523001.25 181249.625 0.001\n"));
            int lines = 2;
            while (!text.readLine().isEmpty())
                ++lines;
            QCOMPARE(lines, readings);
        }
        // The description is "Survey " plus the source name, then the recipe after a header line,
        // with its trailing CRLF dropped. The coordinate system comes from the fixture
        // georeference as EPSG 27700.
        if (format == ExportFormat::GeoTiff) {
            QCOMPARE(GDALGetRasterDataType(band), GDT_Float32);
            OGRSpatialReferenceH srs = GDALGetSpatialRef(in.ds);
            QVERIFY(srs);
            QCOMPARE(QByteArray(OSRGetAuthorityCode(srs, nullptr)), QByteArray("27700"));
            QCOMPARE(QString::fromUtf8(GDALGetMetadataItem(in.ds, "TIFFTAG_IMAGEDESCRIPTION", nullptr)),
                     QStringLiteral("Survey Imaging 25Dec26 14-03-59.txt\nProcessed by the recipe:\n"
                                    "despike 1 3\r\nzero-mean"));
        }
    }

    void geoTiffOfALocalGrid()
    {
        const QString folder = freshFolder(QStringLiteral("local"));
        // A default Georeference has no coordinate system, so no spatial reference is written. Its
        // transform puts the origin at 0 with one-unit cells, and the top row starts at northing
        // 128. With the recipe cleared, the description holds only the source line.
        ExportSource s = source(Georeference());
        s.recipe.clear();
        SurveyExporter exporter;
        QVERIFY2(exporter.write(s, ExportFormat::GeoTiff, folder + "/l.tif"), qPrintable(exporter.error()));
        GdalContext gdal;
        Opened in(folder + "/l.tif", "GTiff");
        QVERIFY(in.ds);
        QVERIFY(!GDALGetSpatialRef(in.ds));
        compareTransform(in.ds, {0, 1, 0, 128, 0, -1}); // north of northing 0
        QCOMPARE(QString::fromUtf8(GDALGetMetadataItem(in.ds, "TIFFTAG_IMAGEDESCRIPTION", nullptr)),
                 QStringLiteral("Survey Imaging 25Dec26 14-03-59.txt"));
    }

    // The CSV read back by its own parser: one line per reading, at the cell's centre.
    void csvReadBack()
    {
        const QString path = freshFolder(QStringLiteral("csv")) + "/s.csv";
        SurveyExporter exporter;
        QVERIFY2(exporter.write(source(), ExportFormat::Csv, path), qPrintable(exporter.error()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // Lines end in CRLF. Splitting on '\n' after dropping the final pair leaves a '\r' on each
        // line, which is removed below.
        QVERIFY(text.endsWith("\r\n"));
        QList<QByteArray> lines = text.chopped(2).split('\n');
        QCOMPARE(lines.takeFirst(), QByteArray("easting,northing,h,v,reading\r"));
        // One CSV line is expected per non-zero cell.
        int expectedLines = 0;
        for (int v = 0; v < N; ++v)
            for (int h = 0; h < N; ++h)
                expectedLines += m_grid->at(v, h) != 0;
        QCOMPARE(lines.size(), expectedLines);
        QSet<int> seen;
        for (QByteArray line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
            const QList<QByteArray> fields = line.split(',');
            QCOMPARE(fields.size(), 5);
            bool ok[5];
            const double e = fields[0].toDouble(&ok[0]), n = fields[1].toDouble(&ok[1]);
            const int h = fields[2].toInt(&ok[2]), v = fields[3].toInt(&ok[3]);
            const double reading = fields[4].toDouble(&ok[4]);
            QVERIFY2(ok[0] && ok[1] && ok[2] && ok[3] && ok[4], line.constData());
            QVERIFY(h >= 0 && h < N && v >= 0 && v < N);
            // Each cell may appear only once; together with the count, this means every reading
            // appears exactly once.
            QVERIFY(!seen.contains(v * N + h));
            seen.insert(v * N + h);
            QCOMPARE(reading, m_grid->at(v, h));
            QCOMPARE(QString::fromLatin1(fields[4]), numberText(reading)); // as the survey file writes it
            // Worked example: h = 0 gives easting 523000.75, and v = 0 gives northing 181249.625.
            // Each column adds 0.5 and each row subtracts 0.75.
            QCOMPARE(e, 523000.5 + (h + 0.5) * 0.5);
            QCOMPARE(n, 181250 - (v + 0.5) * 0.75);
        }
        // The first cells of rows 0 to 2 and cell V 0, H 1 must all be present.
        QVERIFY(seen.contains(0) && seen.contains(1) && seen.contains(N) && seen.contains(2 * N));
    }

    // The PNG's world file puts its corners where the georeference says, and the picture is
    // the map's colours with the empty positions transparent.
    void pngWithWorldFile()
    {
        const QString folder = freshFolder(QStringLiteral("png"));
        SurveyExporter exporter;
        const ExportSource s = source();
        QVERIFY2(exporter.write(s, ExportFormat::Png, folder + "/p.png"), qPrintable(exporter.error()));
        QCOMPARE(exporter.warnings(), QStringList());
        // Besides the image, the export leaves a .pgw world file, a .prj and GDAL's .aux.xml
        // sidecar.
        QCOMPARE(filesIn(folder), (QStringList{"p.pgw", "p.png", "p.png.aux.xml", "p.prj"}));

        QFile world(folder + "/p.pgw");
        QVERIFY(world.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = world.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 6);
        double w[6];
        for (int i = 0; i < 6; ++i)
            w[i] = lines[i].trimmed().toDouble();
        // Pixel size, rotations, then the centre of the top left pixel.
        const int n = s.picture.pixelsPerCell, pixels = N * n;
        // GDAL writes ten decimals.
        QVERIFY(qAbs(w[0] - 0.5 / n) < 1e-9);
        QCOMPARE(w[1], 0.0);
        QCOMPARE(w[2], 0.0);
        QVERIFY(qAbs(w[3] + 0.75 / n) < 1e-9);
        // The world file gives the centre of the top-left pixel, so going back half a pixel gives
        // the picture's corner.
        const double left = w[4] - w[0] / 2, top = w[5] - w[3] / 2;
        QVERIFY(qAbs(left - 523000.5) < 1e-9);
        QVERIFY(qAbs(top - 181250) < 1e-9);
        // The far corner lies 384 pixels on: 523000.5 + 64 east and 181250 − 96 north, the same as
        // 128 cells.
        QVERIFY(qAbs(left + pixels * w[0] - (523000.5 + 128 * 0.5)) < 1e-6);
        QVERIFY(qAbs(top + pixels * w[3] - (181250 - 128 * 0.75)) < 1e-6);

        QImage png(folder + "/p.png");
        QCOMPARE(png.size(), QSize(pixels, pixels));
        const QImage expected = SurveyPicture::render(*m_grid, s.picture);
        // The PNG must equal, pixel for pixel, what SurveyPicture renders for the same picture
        // settings.
        QCOMPARE(png.convertToFormat(QImage::Format_ARGB32), expected);
        // x = 11 × 3 + 1 lies inside the block of cell V 0, H 11.
        QCOMPARE(qAlpha(png.pixel(11 * n + 1, 0)), 0); // V 0 H 11: no reading
        QCOMPARE(qAlpha(png.pixel(0, 0)), 255);

        GdalContext gdal;
        Opened in(folder + "/p.png", "PNG");
        QVERIFY(in.ds);
        // GDAL reads the world file as the georeference's transform taken per pixel at n pixels
        // per cell.
        compareTransform(in.ds, fixtureGeoreference().geoTransform(n));
    }

    void pictureAsGeoTiff()
    {
        const QString folder = freshFolder(QStringLiteral("rgba"));
        SurveyExporter exporter;
        const ExportSource s = source();
        QVERIFY2(exporter.write(s, ExportFormat::PictureTiff, folder + "/p.tif"),
                 qPrintable(exporter.error()));
        QCOMPARE(filesIn(folder), QStringList{"p.tif"});
        GdalContext gdal;
        Opened in(folder + "/p.tif", "GTiff");
        QVERIFY(in.ds);
        const int pixels = N * s.picture.pixelsPerCell;
        QCOMPARE(GDALGetRasterXSize(in.ds), pixels);
        QCOMPARE(GDALGetRasterCount(in.ds), 4);
        QCOMPARE(GDALGetRasterColorInterpretation(GDALGetRasterBand(in.ds, 4)), GCI_AlphaBand);
        compareTransform(in.ds, fixtureGeoreference().geoTransform(s.picture.pixelsPerCell));
        QCOMPARE(QByteArray(OSRGetAuthorityCode(GDALGetSpatialRef(in.ds), nullptr)), QByteArray("27700"));

        std::vector<uchar> rgba(size_t(pixels) * pixels * 4);
        // Pixel spacing 4, line spacing pixels × 4 and band spacing 1 interleave the four bands as
        // RGBA bytes, the layout of Format_RGBA8888.
        QCOMPARE(GDALDatasetRasterIO(in.ds, GF_Read, 0, 0, pixels, pixels, rgba.data(), pixels, pixels,
                                     GDT_Byte, 4, nullptr, 4, pixels * 4, 1),
                 CE_None);
        const QImage expected =
            SurveyPicture::render(*m_grid, s.picture).convertToFormat(QImage::Format_RGBA8888);
        // A row of 384 RGBA pixels is 1536 bytes, a multiple of 4, so the QImage rows carry no
        // padding and its bits can be compared in one run.
        QVERIFY(std::equal(rgba.begin(), rgba.end(), expected.constBits()));
    }

    void replacesAnOlderFileWhole()
    {
        const QString folder = freshFolder(QStringLiteral("again"));
        QFile old(folder + "/s.asc");
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old file is far larger than the new one, so an export that only overwrote the start
        // would still have the x's at the front or tail.
        old.write(QByteArray(100000, 'x'));
        old.close();
        SurveyExporter exporter;
        QVERIFY(exporter.write(source(Georeference()), ExportFormat::AsciiGrid, folder + "/s.asc"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QVERIFY(old.readAll().startsWith("ncols"));
        // No .prj appears because a default Georeference has no coordinate system.
        QCOMPARE(filesIn(folder), QStringList{"s.asc"});
    }

    // A failed export says why (in GDAL's words where GDAL failed), leaves nothing of itself
    // and keeps the file that was there.
    void failureLeavesNothing_data()
    {
        QTest::addColumn<QString>("target"); // relative to a fresh folder
        QTest::addColumn<int>("epsg");
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("message"); // in the error
        QTest::newRow("missing folder")
            << "none/s.tif" << 0 << ExportFormat::GeoTiff << "none/s.tif: Path not found";
        QTest::newRow("file as folder")
            << "afile/s.csv" << 0 << ExportFormat::Csv << "afile/s.csv: Path not found";
        // Each message must appear within the error, not match it whole. A file name may not end
        // in a folder.
        QTest::newRow("folder as file") << "adir" << 0 << ExportFormat::Png << "adir is a folder: name a file";
        QTest::newRow("unknown EPSG") << "old.tif" << 999999 << ExportFormat::GeoTiff
                                      << "EPSG 999999 is not a coordinate system GDAL knows: PROJ: "
                                         "proj_create_from_database: crs not found";
        // An unknown EPSG code fails even for CSV, which GDAL does not write.
        QTest::newRow("unknown EPSG, csv") << "old.csv" << 999999 << ExportFormat::Csv << "EPSG 999999";
        QTest::newRow("name too long for GDAL")
            << QString(300, QLatin1Char('n')) + ".tif" << 0 << ExportFormat::GeoTiff << "File name too long";
        // 252 characters plus ".png" make a 256-character name.
        QTest::newRow("name too long for a picture")
            << QString(252, QLatin1Char('n')) + ".png" << 0 << ExportFormat::Png << "File name too long";
    }

    void failureLeavesNothing()
    {
        QFETCH(QString, target);
        QFETCH(int, epsg);
        QFETCH(ExportFormat, format);
        QFETCH(QString, message);
        const QString folder = freshFolder(QStringLiteral("fail-") + QTest::currentDataTag());
        // The folder is prepared with an empty folder and three files holding "kept". The check
        // below proves none of them is touched or added to.
        QDir(folder).mkdir(QStringLiteral("adir"));
        for (const char *name : {"afile", "old.tif", "old.csv"}) {
            QFile f(folder + '/' + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept");
        }
        const QStringList before = filesIn(folder);
        SurveyExporter exporter;
        // The current directory is changed only around the write and restored before the checks.
        QVERIFY(QDir::setCurrent(folder)); // the targets are relative
        QVERIFY(!exporter.write(source(fixtureGeoreference(epsg)), format, target));
        QDir::setCurrent(TestEnvironment::instance()->workDir());
        QVERIFY2(exporter.error().contains(message), qPrintable(exporter.error()));
        QCOMPARE(filesIn(folder), before);
        for (const char *name : {"afile", "old.tif", "old.csv"}) {
            QFile f(folder + '/' + name);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("kept"));
        }
        QCOMPARE(filesIn(folder + "/adir"), QStringList());
    }

    // A reading beyond a float becomes +inf in a GeoTIFF and XYZ and a blank in a Surfer grid:
    // every grid format refuses it with one message and writes nothing.
    void readingTooLargeRefusedInEveryFormat_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("GeoTIFF") << ExportFormat::GeoTiff << "big.tif";
        QTest::newRow("ESRI grid") << ExportFormat::AsciiGrid << "big.asc";
        QTest::newRow("Surfer text") << ExportFormat::SurferText << "big.grd";
        QTest::newRow("Surfer binary") << ExportFormat::SurferBinary << "big.grd";
        QTest::newRow("XYZ") << ExportFormat::Xyz << "big.xyz";
        QTest::newRow("CSV") << ExportFormat::Csv << "big.csv";
    }

    void readingTooLargeRefusedInEveryFormat()
    {
        QFETCH(ExportFormat, format);
        QFETCH(QString, name);
        const QString folder = freshFolder(QStringLiteral("big-") + QTest::currentDataTag());
        SurveyGrid grid = *m_grid;
        // Both values lie beyond the largest float, so both are counted. The first reported is V
        // 3, H 5, and the limit is printed as the largest float.
        grid.set(3, 5, 1e39);
        grid.set(7, 2, -1e40);
        Georeference square = fixtureGeoreference();
        // Square cells let the ESRI grid take part, so its refusal comes from the readings rather
        // than the cell shape.
        square.cellV = square.cellH;
        ExportSource s = source(square);
        s.grid = &grid;
        SurveyExporter exporter;
        QVERIFY(!exporter.write(s, format, folder + '/' + name));
        QCOMPARE(exporter.error(), QStringLiteral("The readings hold 2 too large to export, the first 1E+39 at "
                                                  "V 3, H 5. An export takes readings up to "
                                                  "3.40282346638529E+38."));
        QCOMPARE(filesIn(folder), QStringList());
        // The largest float itself is still a reading.
        grid.set(3, 5, double(std::numeric_limits<float>::max()));
        grid.set(7, 2, -1);
        QVERIFY2(exporter.write(s, format, folder + '/' + name), qPrintable(exporter.error()));
    }

    // A read-only file system is named as such, not as a permission nobody can grant.
    void readOnlyDisk()
    {
        // The test is skipped where a tmpfs cannot be mounted here.
        TmpfsMount disk(QDir::current().filePath(QStringLiteral("rodisk")));
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.skipReason()));
        QVERIFY(disk.setReadOnly(true));
        SurveyExporter exporter;
        for (const ExportFormat format : {ExportFormat::GeoTiff, ExportFormat::Csv, ExportFormat::Png}) {
            // Each format gets the same read-only message for the same path. The extension ".out"
            // does not matter because the format is passed explicitly.
            QVERIFY(!exporter.write(source(), format, disk.path() + "/s.out"));
            QCOMPARE(exporter.error(), disk.path() + "/s.out: The disk is read-only");
        }
        QCOMPARE(filesIn(disk.path()), QStringList());
    }

    void readOnlyFolder()
    {
        // Root ignores folder permissions, so the write would succeed.
        if (geteuid() == 0)
            QSKIP("root writes into any folder");
        const QString folder = freshFolder(QStringLiteral("readonly"));
        // Owner read and execute only. Write permission is restored right after the write, before
        // any check can end the test.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        SurveyExporter exporter;
        const bool written = exporter.write(source(), ExportFormat::GeoTiff, folder + "/s.tif");
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!written);
        QCOMPARE(exporter.error(), folder + "/s.tif: Permission denied");
        QCOMPARE(filesIn(folder), QStringList());
    }
};

QUORVANE_TEST_MAIN_CORE(tst_SurveyExporter)
#include "tst_surveyexporter.moc"
