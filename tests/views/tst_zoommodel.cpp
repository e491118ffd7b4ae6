/*
 * Checks the zoom view's model and painter. Zoomer positions become a zoom factor and geometry,
 * and a block of columns and rows is chosen around the centre. Each cell with a positive reading
 * becomes a rectangle in twips inside the frame, with its reading passed through the correction
 * and scaling chain to a colour index. The captions report the raw and filtered minimum and
 * maximum. The helpers build a grid filled with one reading, controls at a zoomer position and
 * centre, and a colour table with its legend scales; paintZoom is then checked by reading pixels
 * from a black image.
 */
#include "colourtable.h"
#include "surveygrid.h"
#include "testenv.h"
#include "zoommodel.h"

#include <QImage>
#include <QTest>

#include <cmath>

namespace {
// Every one of the Size × Size positions gets the same reading, so every cell of any block gets a
// rectangle when the reading is above 0.
SurveyGrid filledGrid(double reading)
{
    SurveyGrid g;
    for (int v = 0; v < SurveyGrid::Size; ++v)
        for (int h = 0; h < SurveyGrid::Size; ++h)
            g.set(v, h, reading);
    return g;
}

ZoomControls atZoomer(int position, int column = 0, int row = 0)
{
    // Only the zoomer position and the centre are set; every other control keeps the ZoomControls
    // default.
    ZoomControls c;
    c.zoomerPosition = position;
    c.centreColumn = column;
    c.centreRow = row;
    return c;
}

ColourTable fullTable()
{
    ColourTable t;
    t.fill();
    t.fillLegendScales();
    return t;
}
} // namespace

class tst_ZoomModel : public QObject
{
    Q_OBJECT

private slots:
    void geometryTable_data()
    {
        QTest::addColumn<int>("zoomer");
        QTest::addColumn<double>("z");
        QTest::addColumn<int>("s");
        QTest::addColumn<int>("k");
        // Each row holds a zoomer position, a span and a half span. The factor is position / 2 +
        // 0.5, and the spans match 128 / factor and span / 2 cut to whole numbers. For example,
        // zoomer 4 gives 2.5; 128 / 2.5 = 51.2, so 51, and 51 / 2 = 25.
        const int table[10][3] = {{1, 128, 64}, {2, 85, 42}, {3, 64, 32}, {4, 51, 25}, {5, 42, 21},
                                  {6, 36, 18},  {7, 32, 16}, {8, 28, 14}, {9, 25, 12}, {10, 23, 11}};
        for (const auto &row : table)
            QTest::addRow("Zoomer %d", row[0]) << row[0] << row[0] / 2.0 + 0.5 << row[1] << row[2];
    }
    void geometryTable()
    {
        QFETCH(int, zoomer);
        QFETCH(double, z);
        QFETCH(int, s);
        QFETCH(int, k);
        QCOMPARE(zoomFactorForPosition(zoomer), z);
        const ZoomGeometry g = ZoomGeometry::forFactor(z);
        QCOMPARE(g.span, s);
        QCOMPARE(g.halfSpan, k);
        // Cell sizes grow in step with the factor. At zoomer 1 a cell is 10110 / 129.2 ≈ 78.25
        // twips wide and 6615 / 129.5 ≈ 51.08 twips high.
        QCOMPARE(g.cellWidth, 10110 / 129.2 * z);
        QCOMPARE(g.cellHeight, 6615 / 129.5 * z);
    }

    void blocks_data()
    {
        QTest::addColumn<int>("zoomer");
        QTest::addColumn<int>("centre");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // Zoomer 5 has span 42 and half span 21, so the block is centre ± 21. If it would start
        // below 0, it becomes 0 to the span: at 10, −11..31 becomes 0..42. If it passes 127, it is
        // cut there without shifting back: at 120, 99..141 becomes 99..127, only 29 cells. Zoomer
        // 1's span of 128 is capped at 127 the same way.
        QTest::newRow("Zoomer 5 at 0 widens to s") << 5 << 0 << 0 << 42;
        QTest::newRow("Zoomer 5 at 100") << 5 << 100 << 79 << 121;
        QTest::newRow("Zoomer 5 at 120 cut at 127") << 5 << 120 << 99 << 127;
        QTest::newRow("Zoomer 5 at 10 widens") << 5 << 10 << 0 << 42;
        QTest::newRow("Zoomer 1 at 0") << 1 << 0 << 0 << 127;
        QTest::newRow("Zoomer 1 at 64") << 1 << 64 << 0 << 127;
        QTest::newRow("Zoomer 1 at 100") << 1 << 100 << 36 << 127;
        QTest::newRow("Zoomer 10 at 0") << 10 << 0 << 0 << 23;
        QTest::newRow("Zoomer 10 at 127") << 10 << 127 << 116 << 127;
    }
    void blocks()
    {
        QFETCH(int, zoomer);
        QFETCH(int, centre);
        QFETCH(int, first);
        QFETCH(int, last);
        const ZoomGeometry g = ZoomGeometry::forFactor(zoomFactorForPosition(zoomer));
        QCOMPARE(zoomBlock(centre, g), (ZoomBlock{first, last}));

        // The same block in both directions of a redraw.
        const ZoomPicture p = computeZoom(filledGrid(5), atZoomer(zoomer, centre, centre));
        QCOMPARE(p.columns, (ZoomBlock{first, last}));
        QCOMPARE(p.rows, (ZoomBlock{first, last}));
        QCOMPARE(int(p.rects.size()), (last - first + 1) * (last - first + 1));
    }

    void rectanglesAtZoomer5()
    {
        // Zoomer 5 at centre 0 gives block 0..42: 43 columns of 43 rectangles, so column h starts
        // at index h × 43.
        const ZoomPicture p = computeZoom(filledGrid(5), atZoomer(5));
        const double w = p.geometry.cellWidth;
        const double h = p.geometry.cellHeight;
        const ZoomFrame f;

        // Column by column, top to bottom.
        const ZoomRect &first = p.rects.front();
        QCOMPARE(first.h, 0);
        QCOMPARE(first.v, 0);
        // Rectangles start 32 twips right of and 8 twips below the frame's corner, then step by
        // one cell width or height.
        QCOMPARE(first.x0, f.left + 32);
        QCOMPARE(first.y0, f.top + 8);
        QCOMPARE(first.x1, f.left + 32 + w);
        QCOMPARE(first.y1, f.top + 8 + h + 18); // reaches 18 twips into the next row
        QCOMPARE(p.rects[1].v, 1);
        QCOMPARE(p.rects[1].y0, f.top + 8 + h);

        // Column 41 is the last that fits: stretched to the edge; 42 is drawn over it.
        const ZoomRect &col41 = p.rects[size_t(41 * 43)];
        QCOMPARE(col41.h, 41);
        QCOMPARE(col41.x0, f.left + 32 + 41 * w);
        QCOMPARE(col41.x1, f.right());
        // The final rectangle, column 42 row 42, has both far edges pinned to the frame while its
        // top stays inside it.
        const ZoomRect &last = p.rects.back();
        QCOMPARE(last.h, 42);
        QCOMPARE(last.v, 42);
        QCOMPARE(last.x1, f.right());
        QCOMPARE(last.y1, f.bottom()); // held at the bottom edge
        QVERIFY(last.y0 < f.bottom());
    }

    void lastColumnStretchedAtZoomer1()
    {
        // Zoomer 1 shows block 0..127 with 128 rectangles per column. Column 126 keeps its exact
        // width, and only column 127 is stretched to the right edge.
        const ZoomPicture p = computeZoom(filledGrid(5), atZoomer(1));
        const ZoomFrame f;
        const double w = p.geometry.cellWidth;
        const ZoomRect &col126 = p.rects[size_t(126 * 128)];
        QCOMPARE(col126.h, 126);
        QCOMPARE(col126.x1, col126.x0 + w);
        const ZoomRect &col127 = p.rects[size_t(127 * 128)];
        QCOMPARE(col127.x0, f.left + 32 + 127 * w);
        QCOMPARE(col127.x1, f.right());
        // 128 rows fit: the last one keeps its full height and overlap.
        QCOMPARE(p.rects.back().y1, p.rects.back().y0 + p.geometry.cellHeight + 18);
    }

    void lastColumnsStretchedAtZoomer10()
    {
        // Zoomer 10 shows 24 columns and rows; the 24th only partly fits.
        const ZoomPicture p = computeZoom(filledGrid(5), atZoomer(10));
        const ZoomFrame f;
        const double w = p.geometry.cellWidth;
        // Rectangles come 24 per column, so index h × 24 is the top of column h. Two columns reach
        // the right edge here: 22 is stretched to it, and 23 starts before it and ends on it too.
        const auto column = [&](int h) { return p.rects[size_t(h * 24)]; };
        QCOMPARE(column(21).x1, column(21).x0 + w);
        QCOMPARE(column(22).x1, f.right());
        QCOMPARE(column(23).x0, f.left + 32 + 23 * w);
        QVERIFY(column(23).x0 < f.right());
        QCOMPARE(column(23).x1, f.right());
        // Unlike at zoomer 1, the last row's bottom is clamped to the frame.
        QCOMPARE(p.rects.back().y1, f.bottom());
        QVERIFY(p.rects.back().y0 < f.bottom());
    }

    void valueChain_data()
    {
        QTest::addColumn<double>("reading");
        QTest::addColumn<QString>("correction");
        QTest::addColumn<bool>("multiply");
        QTest::addColumn<int>("factor");
        QTest::addColumn<bool>("subtract");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<bool>("hasReading");
        QTest::addColumn<double>("filtered");
        QTest::addColumn<int>("index");

        // The chain subtracts the correction text, multiplies or divides by factor, then subtracts
        // or adds offset, and floors a result below 0 to 0. The index is the whole part, capped at
        // 36; magnetometer turns it into 36 minus the capped value, so 10.3 gives 25.7 and then
        // 25. A reading of 0 or below counts as no reading and gives index 37 whatever the
        // correction, as −5 with correction −10 shows.
        QTest::newRow("start controls 12.7")
            << 12.7 << "0" << false << 1 << true << 0 << false << true << 12.7 << 12;
        QTest::newRow("50 cut to 36")
            << 50.0 << "0" << false << 1 << true << 0 << false << true << 50.0 << 36;
        QTest::newRow("magnetometer 10 to 26")
            << 10.0 << "0" << false << 1 << true << 0 << true << true << 10.0 << 26;
        QTest::newRow("inverted after the cut")
            << 10.3 << "0" << false << 1 << true << 0 << true << true << 10.3 << 25;
        QTest::newRow("corrected to 0 is index 0")
            << 20.0 << "20" << false << 1 << true << 0 << false << true << 0.0 << 0;
        QTest::newRow("corrected 0 inverted to 36")
            << 20.0 << "20" << false << 1 << true << 0 << true << true << 0.0 << 36;
        // 15 − 20 = −5 is floored to a filtered value of 0, which still counts as a reading.
        QTest::newRow("floored to 0") << 15.0 << "20" << false << 1 << true << 0 << false << true << 0.0 << 0;
        QTest::newRow("X 3 + 10") << 4.0 << "0" << true << 3 << false << 10 << false << true << 22.0 << 22;
        QTest::newRow("/ 4 - 5") << 100.0 << "0" << false << 4 << true << 5 << false << true << 20.0 << 20;
        // Text that is not a number counts as 0, and a number with surrounding spaces is read: 17
        // − 12 = 5.
        QTest::newRow("text correction counts 0")
            << 7.0 << "abc" << false << 1 << true << 0 << false << true << 7.0 << 7;
        QTest::newRow("leading number of correction")
            << 17.0 << " 12 " << false << 1 << true << 0 << false << true << 5.0 << 5;
        QTest::newRow("no reading") << 0.0 << "0" << false << 1 << true << 0 << true << false << 0.0 << 37;
        QTest::newRow("negative is no reading")
            << -5.0 << "-10" << false << 1 << true << 0 << false << false << 0.0 << 37;
    }
    void valueChain()
    {
        QFETCH(double, reading);
        QFETCH(QString, correction);
        QFETCH(bool, multiply);
        QFETCH(int, factor);
        QFETCH(bool, subtract);
        QFETCH(int, offset);
        QFETCH(bool, invert);
        ZoomControls c;
        c.correctionText = correction;
        c.multiply = multiply;
        c.factor = factor;
        c.subtract = subtract;
        c.offset = offset;
        c.magnetometer = invert;
        // from turns the controls into a chain, which zoomCell applies to a single reading.
        const ZoomCell cell = zoomCell(reading, ZoomValueChain::from(c));
        QTEST(cell.hasReading, "hasReading");
        QTEST(cell.filtered, "filtered");
        QTEST(cell.colourIndex, "index");
    }

    void statisticsAndCaptions_data()
    {
        QTest::addColumn<QList<double>>("readings"); // placed down column 0 from row 0
        QTest::addColumn<QString>("correction");
        QTest::addColumn<bool>("multiply");
        QTest::addColumn<int>("factor");
        QTest::addColumn<QString>("label1");
        QTest::addColumn<QString>("label2");

        // label1 gives the raw readings' range and label2 the filtered range; both show 0 when the
        // block has no reading. Filtered values show their whole part (12.7 → 12, 3.25 → 3,
        // 21000.5 → 21000), while raw readings keep their decimals.
        QTest::newRow("empty block") << QList<double>{} << "0" << false << 1 << "soil values Min = 0 Max = 0"
                                     << "filter values Min = 0 Max = 0";
        QTest::newRow("all above 20000") << QList<double>{25000, 21000.5, 30000} << "0" << false << 1
                                         << "soil values Min = 21000.5 Max = 30000"
                                         << "filter values Min = 21000 Max = 30000";
        // Values floored to 0 still count toward the filter range: 15 − 20 gives 0 and 30 − 20
        // gives 10.
        QTest::newRow("floored values are counted")
            << QList<double>{15, 30} << "20" << false << 1 << "soil values Min = 15 Max = 30"
            << "filter values Min = 0 Max = 10";
        QTest::newRow("all floored") << QList<double>{5, 7} << "20" << false << 1
                                     << "soil values Min = 5 Max = 7"
                                     << "filter values Min = 0 Max = 0";
        QTest::newRow("whole numbers below for the filter")
            << QList<double>{12.7, 3.25} << "0" << false << 1 << "soil values Min = 3.25 Max = 12.7"
            << "filter values Min = 3 Max = 12";
        // Readings of 0 or below are left out of both ranges, so only 6 remains.
        QTest::newRow("negative readings not counted")
            << QList<double>{-40, 6, 0} << "0" << false << 1 << "soil values Min = 6 Max = 6"
            << "filter values Min = 6 Max = 6";
        // Values past 65535 keep their true minimum instead of dropping to 0.
        QTest::newRow("above 65535") << QList<double>{4000, 5000} << "0" << true << 20
                                     << "soil values Min = 4000 Max = 5000"
                                     << "filter values Min = 80000 Max = 100000";
    }
    void statisticsAndCaptions()
    {
        QFETCH(QList<double>, readings);
        QFETCH(QString, correction);
        QFETCH(bool, multiply);
        QFETCH(int, factor);
        SurveyGrid g;
        for (int i = 0; i < readings.size(); ++i)
            g.set(i, 0, readings[i]);
        // At zoomer 5 and centre 0 the block is 0..42, so (100, 100) falls outside it and is left
        // out of both ranges and the rectangle count.
        g.set(100, 100, 1.0); // outside the block: not counted
        ZoomControls c = atZoomer(5);
        c.correctionText = correction;
        c.multiply = multiply;
        c.factor = factor;
        const ZoomPicture p = computeZoom(g, c);
        QTEST(p.label1, "label1");
        QTEST(p.label2, "label2");
        int withReading = 0;
        for (double r : readings)
            withReading += r > 0 ? 1 : 0;
        // Only readings above 0 become rectangles, so the count equals the positive entries.
        QCOMPARE(int(p.rects.size()), withReading);
    }

    void paintFillsTheBlockWithoutGaps()
    {
        const ColourTable table = fullTable();
        QImage image(674, 441, QImage::Format_RGB32);
        image.fill(Qt::black);
        // 10.5 everywhere gives index 10 everywhere, and zoomer 1 shows all 128 columns and rows.
        const ZoomPicture p = computeZoom(filledGrid(10.5), atZoomer(1));
        paintZoom(image, p, table, ColourTable::ColourBands);

        const QRgb band = ColourTable::toQRgb(table.at(10, ColourTable::ColourBands), 0);
        // Columns start 32 twips in (about 2 pixels); the last one reaches the right edge.
        for (int x = 2; x < image.width(); ++x)
            QCOMPARE(image.pixel(x, 200), band);
        // 128 rows from 8 twips down to about 7347 twips.
        const int bottom = int(std::floor((p.rects.back().y1 - 780) / 15 + 0.5));
        for (int y = 1; y < bottom; ++y)
            QCOMPARE(image.pixel(300, y), band);
        QCOMPARE(image.pixel(300, bottom), qRgb(0, 0, 0));
        // x = 0 lies left of the first column and stays black.
        QCOMPARE(image.pixel(0, 200), qRgb(0, 0, 0));
    }

    void paintLeavesPositionsWithoutReadingBlack()
    {
        const ColourTable table = fullTable();
        QImage image(674, 441, QImage::Format_RGB32);
        image.fill(Qt::black);
        SurveyGrid g;
        // With magnetometer on, 3 gives index 36 − 3 = 33, and 40, capped at 36, gives 0.
        g.set(0, 0, 3);  // column 0, row 0
        g.set(1, 2, 40); // column 2, row 1
        ZoomControls c = atZoomer(10);
        c.magnetometer = true;
        const ZoomPicture p = computeZoom(g, c);
        paintZoom(image, p, table, ColourTable::GreyRamp);

        const auto centre = [](const ZoomRect &r) {
            // Converts a rectangle's midpoint from twips to pixels: subtract 1500 across and 780
            // down, then divide by 15.
            return QPoint(int((r.x0 + r.x1) / 2 - 1500) / 15, int((r.y0 + r.y1) / 2 - 780) / 15);
        };
        // Only the two readings make rectangles, in column order: column 0's comes first and
        // column 2's second.
        QCOMPARE(p.rects.size(), size_t(2));
        QCOMPARE(image.pixel(centre(p.rects[0])), ColourTable::toQRgb(table.at(33, 0), 0));
        QCOMPARE(image.pixel(centre(p.rects[1])), ColourTable::toQRgb(table.at(0, 0), 0));
        // Column 1, row 0 has no reading.
        const double w = p.geometry.cellWidth;
        const double h = p.geometry.cellHeight;
        // Samples the middle of column 1, row 0: half a cell past column 1's start across and half
        // a cell down, converted to pixels.
        QCOMPARE(image.pixel(int((32 + 1.5 * w) / 15), int((8 + 0.5 * h) / 15)), qRgb(0, 0, 0));
    }
};

QUORVANE_TEST_MAIN_CORE(tst_ZoomModel)
#include "tst_zoommodel.moc"
