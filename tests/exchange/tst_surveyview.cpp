/*
 * Checks the survey view's relief shading and contour lines against GDAL's own gdaldem and
 * gdal_contour on one made-up hill, and checks that SurveyView writes each view mode as PNG, SVG
 * and PDF. hill() builds the raster and exportTiff writes it as a GeoTIFF through RasterWriter.
 * run drives the GDAL command-line tools, and levelsIn counts the lines per level in what they
 * write. Every file goes to the working folder under a fixed name. Each test exports hill.tif
 * again before it reads it, so the tests do not depend on one another's order.
 */
#include "contourlines.h"
#include "gdalcontext.h"
#include "raster.h"
#include "rasterwriter.h"
#include "reliefshade.h"
#include "surveyview.h"
#include "testenv.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gdal.h>
#include <ogr_api.h>

#include <cmath>
#include <map>

namespace {
// A hill with ripples on 0.5 by 0.75 m cells, a hole in it, a missing corner and a lone
// reading, so that shading meets empty positions and edges everywhere.
Raster hill()
{
    // Width 40 and height 30. set takes the row v first, then the column h.
    Raster r(40, 30);
    // A peak 20 high centred on column 20, row 14, on a base of 50, with ripples of at most 2 and
    // 1. The lowest value is 50 - 2 - 1 = 47, so every position holds a reading until the holes
    // below are cut.
    for (int v = 0; v < 30; ++v)
        for (int h = 0; h < 40; ++h)
            r.set(v, h,
                  50 + 20 * std::exp(-((h - 20) * (h - 20) + (v - 14) * (v - 14)) / 60.0) +
                      std::sin(h * 0.7) * 2 + std::cos(v * 1.3));
    // Rows 12 to 15 and columns 8 to 10 are emptied, a hole of 12 positions on the hill's western
    // slope.
    for (int v = 12; v < 16; ++v)
        for (int h = 8; h < 11; ++h)
            r.set(v, h, 0);
    // The top-right corner is emptied, 3 rows by 4 columns.
    for (int v = 0; v < 3; ++v)
        for (int h = 36; h < 40; ++h)
            r.set(v, h, 0);
    // The bottom-left corner is emptied, 5 by 5. The next line puts back a lone reading at row 27,
    // column 2, with empty positions on every side.
    for (int v = 25; v < 30; ++v)
        for (int h = 0; h < 5; ++h)
            r.set(v, h, 0);
    r.set(27, 2, 61);
    // GDAL geotransform order: origin x, cell width 0.5, rotation, origin y, rotation, row height
    // -0.75. Rows run north to south.
    r.setGeoTransform({523000.5, 0.5, 0, 181250, 0, -0.75});
    return r;
}

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // A start failure, a run over 60000 ms, a crash or a non-zero exit code all count as failure.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool exportTiff(const Raster &r, const QString &path)
{
    RasterData data;
    data.width = r.width();
    data.height = r.height();
    // Points into r's storage, so r must outlive writeGrid.
    data.values = r.values().data();
    data.geoTransform = r.geoTransform();
    RasterWriter writer;
    return writer.writeGrid(data, ExportFormat::GeoTiff, path);
}

// level -> number of lines in a vector file's first layer.
std::map<double, int> levelsIn(const QString &path)
{
    GdalContext gdal;
    std::map<double, int> out;
    GDALDatasetH ds =
        GDALOpenEx(QFile::encodeName(path).constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    // A file that cannot be opened gives an empty map, which then fails the comparisons in the
    // tests.
    if (!ds)
        return out;
    OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
    const int field = OGR_FD_GetFieldIndex(OGR_L_GetLayerDefn(layer), "level");
    while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
        // Counts features per value of the "level" field. For example, two separate rings at 65
        // give out[65] == 2.
        ++out[OGR_F_GetFieldAsDouble(f, field)];
        // Each feature returned by OGR_L_GetNextFeature belongs to the caller and is destroyed
        // once read.
        OGR_F_Destroy(f);
    }
    GDALClose(ds);
    return out;
}
} // namespace

class tst_SurveyView : public QObject
{
    Q_OBJECT

private slots:
    // Every shade within one grey level of gdaldem's on the exported GeoTIFF; no reading is 0.
    void reliefAsGdaldem_data()
    {
        QTest::addColumn<double>("azimuth");
        QTest::addColumn<double>("altitude");
        QTest::addColumn<double>("z");
        QTest::newRow("defaults") << 315.0 << 45.0 << 1.0;
        QTest::newRow("low sun from the south, steep") << 170.0 << 20.0 << 4.0;
    }
    void reliefAsGdaldem()
    {
        QFETCH(double, azimuth);
        QFETCH(double, altitude);
        QFETCH(double, z);
        const QString gdaldem = QStandardPaths::findExecutable(QStringLiteral("gdaldem"));
        if (gdaldem.isEmpty())
            QSKIP("gdaldem is not installed (scripts/setup installs gdal-bin)");
        const Raster r = hill();
        QVERIFY(exportTiff(r, QStringLiteral("hill.tif")));
        // -compute_edges makes gdaldem shade the border positions too, so the edges can be
        // compared instead of coming out 0.
        QVERIFY(run(gdaldem, {"hillshade", "-compute_edges", "-az", QString::number(azimuth), "-alt",
                              QString::number(altitude), "-z", QString::number(z), "hill.tif", "shade.tif"}));
        // One byte per position, 40 * 30 = 1200, in row order like the raster's values.
        std::vector<std::uint8_t> theirs(std::size_t(r.width() * r.height()));
        {
            GdalContext gdal;
            GDALDatasetH ds = GDALOpen("shade.tif", GA_ReadOnly);
            QVERIFY(ds);
            QCOMPARE(GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, r.width(), r.height(),
                                  theirs.data(), r.width(), r.height(), GDT_Byte, 0, 0),
                     CE_None);
            GDALClose(ds);
        }
        ReliefShade relief;
        const std::vector<std::uint8_t> ours = relief.shade(r, {azimuth, altitude, z});
        QVERIFY2(relief.error().isEmpty(), qPrintable(relief.error()));
        QCOMPARE(ours.size(), theirs.size());
        int differ = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            // A position without a reading must shade to 0 whatever gdaldem gave. Every other
            // position must be within one grey level of it.
            if (r.values()[i] == 0)
                QCOMPARE(int(ours[i]), 0);
            else
                QVERIFY2(
                    std::abs(int(ours[i]) - int(theirs[i])) <= 1,
                    qPrintable(QStringLiteral("at %1: %2 against %3").arg(i).arg(ours[i]).arg(theirs[i])));
            // Counts every mismatch, empty positions included.
            differ += ours[i] != theirs[i];
        }
        // Fewer than 1200 / 50 = 24 positions may differ at all.
        QVERIFY(differ < int(ours.size()) / 50);
        // The cell size is the georeference's: other cells shade otherwise.
        Raster wide = r;
        // Cells of 5 by 5 instead of 0.5 by 0.75 flatten every slope, so the shades must change if
        // the step is read from the geotransform.
        wide.setGeoTransform({0, 5, 0, 0, 0, -5});
        QVERIFY(relief.shade(wide, {azimuth, altitude, z}) != ours);
    }

    // The same levels and line count as gdal_contour, in memory and written out.
    void contoursAsGdalContour()
    {
        const QString gdalContour = QStandardPaths::findExecutable(QStringLiteral("gdal_contour"));
        if (gdalContour.isEmpty())
            QSKIP("gdal_contour is not installed (scripts/setup installs gdal-bin)");
        const Raster r = hill();
        QVERIFY(exportTiff(r, QStringLiteral("hill.tif")));
        QVERIFY(
            run(gdalContour, {"-a", "level", "-i", "2.5", "-f", "GeoJSON", "hill.tif", "theirs.geojson"}));
        const std::map<double, int> theirs = levelsIn(QStringLiteral("theirs.geojson"));
        // Rules out a match where both sides are empty or nearly so.
        QVERIFY(theirs.size() > 5);

        ContourLines contours;
        QVERIFY2(contours.write(r, {2.5, 0}, QStringLiteral("ours.geojson")), qPrintable(contours.error()));
        QCOMPARE(levelsIn(QStringLiteral("ours.geojson")), theirs);

        std::vector<ContourLine> lines;
        QVERIFY(contours.generate(r, {2.5, 0}, lines));
        std::map<double, int> inMemory;
        for (const ContourLine &l : lines) {
            ++inMemory[l.level];
            // Points are in position units, from 0 to width and 0 to height, not in georeferenced
            // metres.
            for (const QPointF &p : l.points)
                QVERIFY(p.x() >= 0 && p.x() <= r.width() && p.y() >= 0 && p.y() <= r.height());
        }
        QCOMPARE(inMemory, theirs);

        // An interval of 0 must be refused, with an error message.
        QVERIFY(!contours.generate(r, {0, 0}, lines));
        QVERIFY(!contours.error().isEmpty());
    }

    // Each format is written; SVG keeps the lines as lines; relief at one pixel a position is
    // the shades themselves, no reading transparent.
    void saveEachFormat_data()
    {
        // The mode is carried as an int and cast back to ViewMode in the test.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        // Five modes times three formats makes 15 rows. Each row's name is also the file it
        // writes.
        for (ViewMode m : {ViewMode::Colour, ViewMode::Relief, ViewMode::ColourRelief, ViewMode::Traces,
                           ViewMode::Contours})
            for (const char *ext : {"png", "svg", "pdf"}) {
                const QString name = SurveyView::modeName(m) + QLatin1Char('.') + QLatin1String(ext);
                QTest::newRow(qPrintable(name)) << int(m) << name;
            }
    }
    void saveEachFormat()
    {
        QFETCH(int, mode);
        QFETCH(QString, name);
        const Raster r = hill();
        QImage colours(r.width(), r.height(), QImage::Format_ARGB32);
        // Orange where there is a reading, fully transparent where there is none.
        for (int v = 0; v < r.height(); ++v)
            for (int h = 0; h < r.width(); ++h)
                colours.setPixel(h, v, r.at(v, h) != 0 ? qRgb(200, 100, 50) : qRgba(0, 0, 0, 0));
        ViewSettings s;
        s.mode = ViewMode(mode);
        s.traces.unitsPerTrace = 5;
        s.traces.clipLow = 40;
        s.traces.clipHigh = 80;
        s.traces.every = 2;
        s.contours.interval = 5;
        ViewLayers layers;
        QString error;
        QVERIFY2(SurveyView::compute(r, colours, s, layers, error), qPrintable(error));
        // Scale 3 makes each position a 3 by 3 block of pixels, as the size check below confirms.
        QVERIFY(SurveyView::write(layers, name, 3, error));
        QFile f(name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        if (name.endsWith(QLatin1String(".pdf"))) {
            QVERIFY(bytes.startsWith("%PDF"));
        } else if (name.endsWith(QLatin1String(".svg"))) {
            QVERIFY(bytes.contains("<svg"));
            const bool lines = s.mode == ViewMode::Traces || s.mode == ViewMode::Contours;
            // Only Traces and Contours are drawn as polylines. Every mode except Traces embeds an
            // image.
            QCOMPARE(bytes.contains("<polyline"), lines);
            QCOMPARE(bytes.contains("<image"), s.mode != ViewMode::Traces);
        } else {
            const QImage image(name);
            QCOMPARE(image.size(), QSize(r.width() * 3, r.height() * 3));
            // The middle pixel of row 13, column 9 lies inside the hole. It is transparent in
            // every mode except Traces, whose picture is opaque there.
            QCOMPARE(qAlpha(image.pixel(9 * 3 + 1, 13 * 3 + 1)), s.mode == ViewMode::Traces ? 255 : 0);
        }
        if (s.mode == ViewMode::Relief) {
            // At scale 1 each pixel is one position, so the pixels can be compared with the shades
            // one by one.
            QVERIFY(SurveyView::write(layers, QStringLiteral("one.png"), 1, error));
            ReliefShade relief;
            const std::vector<std::uint8_t> shades = relief.shade(r, s.relief);
            const QImage image(QStringLiteral("one.png"));
            for (int v = 0; v < r.height(); ++v)
                for (int h = 0; h < r.width(); ++h) {
                    const int shade = shades[std::size_t(v * r.width() + h)];
                    const QRgb p = image.pixel(h, v);
                    // A shade of 0 marks a position without a reading and must be transparent.
                    // Every other shade must come out as that exact grey.
                    QCOMPARE(qAlpha(p), shade ? 255 : 0);
                    if (shade)
                        QCOMPARE(qGray(p), shade);
                }
        }
    }

    void refusesUnknownFormat()
    {
        ViewLayers layers;
        // A 2 by 2 view, so the refusal can come only from the extension.
        layers.width = layers.height = 2;
        QString error;
        QVERIFY(!SurveyView::write(layers, QStringLiteral("view.bmp"), 1, error));
        // The message names the formats it accepts, .svg among them, and no file may be left
        // behind.
        QVERIFY(error.contains(QLatin1String(".svg")));
        QVERIFY(!QFile::exists(QStringLiteral("view.bmp")));
    }
};

QUORVANE_TEST_MAIN(tst_SurveyView)
#include "tst_surveyview.moc"
