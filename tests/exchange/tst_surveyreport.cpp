/*
 * Writes survey and site reports to PDF and reads them back with QPdfDocument to check what a
 * reader would see: the text of each part, the page size, one page only, and the coloured picture
 * where the axes put it. Each test builds a ReportInput from a small grid through input(), lets
 * SurveyReport or SiteReport write a file in the working directory, and then has render() take the
 * first page's text and a 150 dpi image. The pixel checks turn points given in the report's tenths
 * of a millimetre into image pixels. They compare colours with a small tolerance against
 * SurveyPicture or SitePicture renderings, since the drawn page blends colours at the edges of
 * cells.
 */
#include "exchangefixtures.h"
#include "raster.h"
#include "sitereport.h"
#include "surveyreport.h"
#include "testenv.h"

#include <QPdfDocument>
#include <QTest>

namespace {
// A PDF point is 1/72 inch, so at this resolution an A4 width of 595.3 points becomes about 1240
// pixels.
constexpr double Dpi = 150;

// Four readings with round statistics: mean 25, median 25, 5th and 95th percentiles 11.5 and
// 38.5, sample standard deviation 12.9.
std::unique_ptr<SurveyGrid> fourReadings()
{
    // Readings at three corners and the centre, so 4 of the grid's 16384 positions hold a reading.
    auto grid = std::make_unique<SurveyGrid>();
    grid->set(0, 0, 10);
    grid->set(0, 127, 20);
    grid->set(127, 0, 30);
    grid->set(64, 64, 40);
    return grid;
}

ReportInput input(const SurveyGrid &grid)
{
    // The file name, slot and date are fixed so that the page text can be matched exactly; scale 1
    // and the fixture georeference are the baseline that each test changes.
    ReportInput in;
    in.grid = &grid;
    in.fileName = QStringLiteral("Imaging 25Dec26 14-03-59.txt");
    in.slot = 2;
    in.geo = fixtureGeoreference();
    in.date = QDate(2026, 3, 5);
    in.picture.scale = 1;
    return in;
}

// The PDF as pages: its text and a picture of it at 150 dots per inch.
struct Rendered
{
    // Stays 0 when the PDF fails to load, and the page-count checks then catch it.
    int pages = 0;
    QSizeF points;
    QString text;
    QImage image;
};

Rendered render(const QString &path)
{
    QPdfDocument document;
    Rendered r;
    // A file that fails to load leaves every field empty, so the callers fail on their own checks.
    if (document.load(path) != QPdfDocument::Error::None)
        return r;
    r.pages = document.pageCount();
    r.points = document.pagePointSize(0);
    r.text = document.getAllText(0).text();
    // Points × 150 / 72 gives the size in pixels, e.g. a page 841.9 points tall becomes about 1754
    // pixels.
    r.image = document.render(0, (r.points * Dpi / 72).toSize());
    return r;
}

// A point of the page, given in tenths of a millimetre, in the rendered picture.
QPoint pixel(const QImage &image, QPointF units)
{
    // Scales by the fraction of the page, so a point at half of PageWidth lands at half the image
    // width at any resolution.
    return QPoint(int(units.x() / SurveyReport::PageWidth * image.width()),
                  int(units.y() / SurveyReport::PageHeight * image.height()));
}

bool near(QRgb a, QRgb b)
{
    // Allows a shift of up to 6 per channel from drawing the page; alpha is not compared.
    return qAbs(qRed(a) - qRed(b)) <= 6 && qAbs(qGreen(a) - qGreen(b)) <= 6 && qAbs(qBlue(a) - qBlue(b)) <= 6;
}
} // namespace

class tst_SurveyReport : public QObject
{
    Q_OBJECT

private slots:
    // The page as a person reads it: the text of each part, rendered from the PDF.
    void pageText()
    {
        const auto grid = fourReadings();
        ReportInput in = input(*grid);
        in.recipe = QStringLiteral("despike 1 3\nhighpass 5\n");
        SurveyReport report(in);
        QVERIFY2(report.write(QStringLiteral("four.pdf")), qPrintable(report.error()));
        const Rendered r = render(QStringLiteral("four.pdf"));
        QCOMPARE(r.pages, 1);
        // 595.3 by 841.9 points is A4.
        QVERIFY(qAbs(r.points.width() - 595.3) < 1 && qAbs(r.points.height() - 841.9) < 1); // A4
        // simplified() folds line breaks and runs of spaces into single spaces, so pieces match
        // however the PDF splits its lines.
        const QString text = r.text.simplified();
        const QStringList expected = {
            "SURVEY REPORT", "5 March 2026", "Imaging 25Dec26 14-03-59.txt", "Slot 2", "processed",
            // picture axes and colour bar (readings 0, 18.5 and 37 span the bar as the map opens)
            "H → east", "V →", // the turned caption comes out in pieces "112", "127", "37.0", "18.5", "0.0",
                               // "no reading",
            // statistics
            "Readings", "of 16", "Minimum 10", "Maximum 40", "Mean 25.0", "Standard deviation 12.9",
            "Median 25.0", "5th percentile 11.5", "95th percentile 38.5", "Histogram",
            "readings in 16 bins of 2", "4 readings in 128",
            // georeference
            "E 523000.5 N 181250", "0.5 m east × 0.75 m south", "E 523000.5 to 523064.5",
            "N 181154 to 181250", "EPSG:27700", "OSGB36 / British National Grid",
            // recipe
            "1. despike 1 3", "2. highpass 5"};
        for (const QString &piece : expected)
            QVERIFY2(text.contains(piece), qPrintable(piece + " not in: " + text));

        // The page as a picture, for a person to look at when this fails.
        QVERIFY(r.image.save(QStringLiteral("four.png")));
    }

    // The picture on the page is the survey as the map colours it, to ground scale, where
    // its axes say: each cell's centre shows its colour, positions without reading are white.
    void pictureOnThePage_data()
    {
        QTest::addColumn<double>("cellH");
        QTest::addColumn<double>("cellV");
        QTest::newRow("square cells") << 1.0 << 1.0;
        QTest::newRow("long along V") << 0.5 << 1.0;
        QTest::newRow("long along H") << 2.0 << 0.5;
    }

    void pictureOnThePage()
    {
        QFETCH(double, cellH);
        QFETCH(double, cellV);
        // Blocks of 4 by 4 cells, so that a block's centre lies clear of the blending at the
        // edges of cells when the page is drawn; some blocks hold no reading.
        SurveyGrid grid;
        for (int v = 0; v < 128; ++v)
            for (int h = 0; h < 128; ++h) {
                const int bv = v / 4, bh = h / 4;
                // Blocks whose indices sum to a multiple of 7 stay at 0, with no reading; the
                // others get (5·bv + 3·bh) mod 40 + 0.5, e.g. block V 1 H 2 gives 11.5.
                grid.set(v, h, (bv + bh) % 7 == 0 ? 0 : (bv * 5 + bh * 3) % 40 + 0.5);
            }
        ReportInput in = input(grid);
        in.geo.cellH = cellH;
        in.geo.cellV = cellV;
        SurveyReport report(in);
        const QRectF area = report.pictureArea();
        // The sides of the picture follow the ground size of the cells: cellH 2 and cellV 0.5 give
        // a width four times the height.
        QVERIFY(qAbs(area.width() / area.height() - cellH / cellV) < 1e-9);
        // The larger side must be over 1000 tenths of a millimetre, that is 10 cm.
        QVERIFY(qMax(area.width(), area.height()) > 1000);
        QVERIFY(report.write(QStringLiteral("picture.pdf")));
        const Rendered r = render(QStringLiteral("picture.pdf"));
        QVERIFY(!r.image.isNull());

        PictureSettings settings = in.picture;
        // One pixel per cell, so expected.pixel(h, v) is the colour of cell (h, v).
        settings.pixelsPerCell = 1;
        const QImage expected = SurveyPicture::render(grid, settings);
        QSet<QRgb> colours;
        // Sampling at 2, 6, 10, ... lands in the middle of each 4 by 4 block.
        for (int v = 2; v < 128; v += 4)
            for (int h = 2; h < 128; h += 4) {
                // Position h lies h/128 of the way across the area; cells 0 to 3 span 0 to 4/128,
                // so h 2 is the middle of the block.
                const QPointF centre(area.left() + h * area.width() / 128,
                                     area.top() + v * area.height() / 128);
                // A transparent pixel is a position without a reading, which the page must show as
                // white.
                const QRgb want = qAlpha(expected.pixel(h, v)) ? expected.pixel(h, v) : qRgb(255, 255, 255);
                const QRgb got = r.image.pixel(pixel(r.image, centre));
                QVERIFY2(near(got, want), qPrintable(QStringLiteral("V %1 H %2: %3 instead of %4")
                                                         .arg(v)
                                                         .arg(h)
                                                         .arg(got, 8, 16)
                                                         .arg(want, 8, 16)));
                colours.insert(want);
            }
        QVERIFY(colours.size() >= 9); // white and the eight colour bands
    }

    void unprocessedLocalGridWithoutReadings()
    {
        SurveyGrid empty;
        ReportInput in = input(empty);
        // With a default Georeference the page is expected to show a local grid: origin E 0 N 128,
        // 1 m cells, N 0 to 128.
        in.geo = Georeference();
        in.picture.magnetometer = true;
        SurveyReport report(in);
        QVERIFY2(report.write(QStringLiteral("empty.pdf")), qPrintable(report.error()));
        const QString text = render(QStringLiteral("empty.pdf")).text.simplified();
        for (const char *piece :
             {"Readings none", "local grid, none", "None: the readings as the instrument sent them.",
              "magnetometer", "E 0 N 128", "1 m east × 1 m south", "N 0 to 128"})
            QVERIFY2(text.contains(QString::fromUtf8(piece)),
                     qPrintable(QString::fromUtf8(piece) + " not in: " + text));
        // There is no recipe, so the word "processed" must not appear anywhere on the page.
        QVERIFY(!text.contains(QLatin1String("processed")));
    }

    // Figures true to the readings: hundredths keep their digits, one reading has no spread
    // and is counted as one, huge readings keep their labels on the page.
    void figuresTrueToTheReadings_data()
    {
        QTest::addColumn<QList<double>>("readings");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QStringList>("absent");
        // The mean of the six is 1.40 / 6 = 0.2333, expected as 0.233; "Mean 0.2" followed by a
        // space would mean too few digits.
        QTest::newRow("hundredths") << QList<double>{0.03, 0.97, -0.21, 0.5, 0.1, 0.01}
                                    << QStringList{"Maximum 0.97", "Mean 0.233", "Minimum -0.21"}
                                    << QStringList{"Maximum 1.0", "Mean 0.2 "};
        // A single reading needs singular wording and a dash for the sample standard deviation,
        // which is undefined for one value.
        QTest::newRow("one reading") << QList<double>{7}
                                     << QStringList{"1 reading in 128", "Standard deviation -", "Mean 7.00"}
                                     << QStringList{"1 readings"};
        QTest::newRow("unit of the readings")
            << QList<double>{0.03, 0.97} << QStringList{"Statistics (nT)", "Reading (nT)"} << QStringList{};
        // Huge readings must be written with an exponent; a long run of zeros would mean fixed
        // notation.
        QTest::newRow("huge readings") << QList<double>{2.5e20, -1e19, 3}
                                       << QStringList{"Maximum 2.5E+20", "Minimum -1E+19"}
                                       << QStringList{"00000000000"};
    }

    void figuresTrueToTheReadings()
    {
        QFETCH(QList<double>, readings);
        QFETCH(QStringList, pieces);
        QFETCH(QStringList, absent);
        SurveyGrid grid;
        for (int i = 0; i < readings.size(); ++i)
            grid.set(i, 3, readings[i]);
        ReportInput in = input(grid);
        // Only the unit row, picked out by its data tag, sets a unit.
        if (QByteArray(QTest::currentDataTag()).startsWith("unit"))
            in.geo.unit = QStringLiteral("nT");
        SurveyReport report(in);
        // The data tag names the file, with spaces turned into dashes, e.g.
        // figures-one-reading.pdf.
        const QString path = QStringLiteral("figures-%1.pdf").arg(QTest::currentDataTag()).replace(' ', '-');
        QVERIFY2(report.write(path), qPrintable(report.error()));
        // The added space lets a piece that ends in a space, such as "Mean 0.2 ", match at the
        // very end of the text too.
        const QString text = render(path).text.simplified() + QLatin1Char(' ');
        for (const QString &piece : pieces)
            QVERIFY2(text.contains(piece), qPrintable(piece + " not in: " + text));
        for (const QString &piece : absent)
            QVERIFY2(!text.contains(piece), qPrintable(piece + " in: " + text));
    }

    void longRecipeStaysOnThePage()
    {
        const auto grid = fourReadings();
        ReportInput in = input(*grid);
        // Forty steps are more than the page holds; the report must stay on one page, note "more
        // steps" and leave out the last step.
        for (int i = 1; i <= 40; ++i)
            in.recipe += QStringLiteral("despike 1 %1\n").arg(i);
        SurveyReport report(in);
        QVERIFY(report.write(QStringLiteral("long.pdf")));
        const Rendered r = render(QStringLiteral("long.pdf"));
        QCOMPARE(r.pages, 1);
        QVERIFY2(r.text.contains(QStringLiteral("more steps")), qPrintable(r.text));
        QVERIFY(!r.text.contains(QStringLiteral("despike 1 40")));
    }

    // The header fields head the page under the title; the picture gives them its room.
    void headerFieldsOnThePage()
    {
        const auto grid = fourReadings();
        ReportInput in = input(*grid);
        // The area with no header fields, the baseline for the comparisons below.
        const QRectF without = SurveyReport(in).pictureArea();
        in.header.siteName = QStringLiteral("North field");
        in.header.client = QStringLiteral("County Archaeology");
        in.header.surveyor = QStringLiteral("J. Smith");
        in.header.surveyed = QDate(2026, 5, 2);
        in.header.notes = QStringLiteral("Wet ground.\nGate on the north side.");
        SurveyReport report(in);
        // Header fields take room above the picture, so its top moves down while its bottom must
        // not move lower.
        QVERIFY(report.pictureArea().top() > without.top());
        QVERIFY(report.pictureArea().bottom() <= without.bottom() + 1e-9);
        QVERIFY2(report.write(QStringLiteral("header.pdf")), qPrintable(report.error()));
        const Rendered r = render(QStringLiteral("header.pdf"));
        QCOMPARE(r.pages, 1);
        const QString text = r.text.simplified();
        for (const char *piece : {"Site North field", "Client County Archaeology", "Surveyor J. Smith",
                                  "Surveyed 2 May 2026", "Notes Wet ground.", "Gate on the north side.",
                                  "Imaging 25Dec26 14-03-59.txt", "5 March 2026"})
            QVERIFY2(text.contains(QLatin1String(piece)), qPrintable(QLatin1String(piece) + " not in: " + text));
    }

    void ordinals_data()
    {
        QTest::addColumn<double>("n");
        QTest::addColumn<QString>("text");
        // 11, 12 and 13, and 111 and 112, take "th" even though they end in 1, 2 or 3; fractions
        // such as 2.5 and 99.9 also take "th", and 0 gives "0th".
        const std::pair<double, const char *> rows[] = {
            {1, "1st"},    {2, "2nd"},     {3, "3rd"},     {4, "4th"},     {11, "11th"},   {12, "12th"},
            {13, "13th"},  {21, "21st"},   {22, "22nd"},   {23, "23rd"},   {98, "98th"},   {101, "101st"},
            {111, "111th"}, {112, "112th"}, {0, "0th"},     {2.5, "2.5th"}, {99.9, "99.9th"}};
        for (const auto &[n, text] : rows)
            QTest::newRow(text) << n << QString::fromLatin1(text);
    }

    void ordinals()
    {
        QFETCH(double, n);
        QFETCH(QString, text);
        QCOMPARE(ReportPage::ordinal(n), text);
    }

    // A site's report is the same page: its name for the title, the date as a survey's
    // report writes it, the histogram with its axes, right ordinals, its unit and its tiles,
    // and the site coloured as the mosaic draws it where the axes say.
    void siteReportIsTheSamePage()
    {
        // Filled as 128 rows of 256 columns in 8 by 8 blocks; blocks whose indices sum to a
        // multiple of 9 hold 0, and the others hold (5·br + 3·bc) mod 40 + 1.
        Raster raster(256, 128);
        for (int row = 0; row < 128; ++row)
            for (int column = 0; column < 256; ++column) {
                const int br = row / 8, bc = column / 8;
                raster.set(row, column, (br + bc) % 9 == 0 ? 0 : (br * 5 + bc * 3) % 40 + 1);
            }
        raster.set(0, 255, 5000); // a spike, counted beside the histogram
        // GDAL order: origin x, pixel width, rotation, origin y, rotation, pixel height. So 0.5 m
        // cells with north up, and 256 columns span E 1000 to 1128 while 128 rows span N 1936 to
        // 2000.
        raster.setGeoTransform({1000, 0.5, 0, 2000, 0, -0.5});
        SiteReportInput in;
        in.raster = &raster;
        in.site.name = QStringLiteral("North field");
        in.site.header.client = QStringLiteral("County Archaeology");
        in.site.georeference.unit = QStringLiteral("ohm");
        SiteTile a, b;
        a.file = QStringLiteral("a.txt");
        b.file = QStringLiteral("b.txt");
        b.column = 1;
        // Tile b, in column 1 with offset 1.5, must be listed as "0, 1 b.txt +1.5".
        b.offset = 1.5;
        in.site.tiles = {a, b};
        in.date = QDate(2026, 3, 5);
        SiteReport report(in);
        const QRectF area = report.pictureArea();
        // 256 columns by 128 rows of square cells give a picture twice as wide as it is tall.
        QVERIFY(qAbs(area.width() / area.height() - 2) < 1e-9);
        QVERIFY2(report.write(QStringLiteral("site.pdf")), qPrintable(report.error()));
        const Rendered r = render(QStringLiteral("site.pdf"));
        QCOMPARE(r.pages, 1);
        const QString text = r.text.simplified();
        for (const char *piece :
             {"SITE REPORT", "5 March 2026", "North field", "2 tiles", "Client County Archaeology",
              "Statistics (ohm)", "Reading (ohm)", "2nd to 98th", "Histogram", "readings in", "not drawn:",
              "5th percentile", "Tiles: row, column, survey", "0, 1 b.txt +1.5", "E 1000 N 2000", "E 1000 to 1128",
              "N 1936 to 2000", "local grid, none", "H → east", "255", "127"})
            QVERIFY2(text.contains(QString::fromUtf8(piece)),
                     qPrintable(QString::fromUtf8(piece) + " not in: " + text));
        // Wrong suffixes, an ISO date and the site name repeated as a header field must not
        // appear.
        for (const char *piece : {"2th", "98nd", "2026-03-05", "Site North field"})
            QVERIFY2(!text.contains(QLatin1String(piece)), qPrintable(QLatin1String(piece) + " in: " + text));

        // The expected image is clipped between the 2nd and 98th percentiles, the range that the
        // page text names.
        const ClipRange clip = SitePicture::clipRange(raster, 2, 98);
        const QImage expected = SitePicture::render(raster, clip, in.picture.scale, false);
        // Rows 4, 12, ... and columns 4, 12, ... are the centres of the 8 by 8 blocks.
        for (int row = 4; row < 128; row += 8)
            for (int column = 4; column < 256; column += 8) {
                const QPointF centre(area.left() + column * area.width() / 256,
                                     area.top() + row * area.height() / 128);
                const QRgb want =
                    qAlpha(expected.pixel(column, row)) ? expected.pixel(column, row) : qRgb(255, 255, 255);
                const QRgb got = r.image.pixel(pixel(r.image, centre));
                QVERIFY2(near(got, want), qPrintable(QStringLiteral("row %1 column %2: %3 instead of %4")
                                                         .arg(row)
                                                         .arg(column)
                                                         .arg(got, 8, 16)
                                                         .arg(want, 8, 16)));
            }
    }

    // A failed report says why and keeps the file that was there.
    void failures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("epsg");
        QTest::addColumn<QString>("message");
        // Each row fails in its own way: an EPSG code that GDAL does not know, with old.pdf as the
        // target; a path inside a folder that does not exist; and a path that is a folder.
        QTest::newRow("unknown EPSG") << "old.pdf" << 999999
                                      << "EPSG 999999 is not a coordinate system GDAL knows: PROJ: "
                                         "proj_create_from_database: crs not found";
        QTest::newRow("missing folder") << "none/r.pdf" << 0 << "none/r.pdf: Path not found";
        QTest::newRow("folder in the way") << "adir" << 0 << "adir is a folder: name a file";
    }

    void failures()
    {
        QFETCH(QString, path);
        QFETCH(int, epsg);
        QFETCH(QString, message);
        // The folder row needs this folder; mkpath also succeeds when it already exists, so every
        // row runs with it in place.
        QDir().mkpath(QStringLiteral("adir"));
        // old.pdf holds known bytes before each row, and a failed write must leave them as they
        // are.
        QFile old(QStringLiteral("old.pdf"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("kept");
        old.close();
        const auto grid = fourReadings();
        ReportInput in = input(*grid);
        in.geo.epsg = epsg;
        SurveyReport report(in);
        // write() returns false on failure, and error() then holds the message.
        QVERIFY(!report.write(path));
        QCOMPARE(report.error(), message);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("kept"));
        // Nothing may be left inside adir, not even a hidden file.
        QCOMPARE(
            QDir(QStringLiteral("adir")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }
};

QUORVANE_TEST_MAIN(tst_SurveyReport)
#include "tst_surveyreport.moc"
