/*
 * Tests drawing of the survey map, both directly and through the render command run in-process.
 * paint passes a grid and a filled colour table to MainMapModel::compute, loads the result into
 * MapCells with borders switched on or off, and renders it with a fixed font and a black pen.
 * render calls runRender with its output and error streams captured into strings. The tests check
 * exit codes 0, 1 and 2, the caption lines, and pixel colours of the PNG files that the command
 * writes into the current directory.
 */
#include "colourtable.h"
#include "designfont.h"
#include "mainmapmodel.h"
#include "mainmappainter.h"
#include "mapcells.h"
#include "rendercommand.h"
#include "surveygrid.h"
#include "testenv.h"

#include <QTest>

#include <memory>

class tst_MainMapRender : public QObject
{
    Q_OBJECT

    static QImage paint(const SurveyGrid &grid, bool borders, bool data = false)
    {
        // The table is filled and given its legend scales before compute reads it through
        // in.colours. in holds only pointers, so grid and colours must stay alive until compute
        // returns; these locals do.
        ColourTable colours;
        colours.fill();
        colours.fillLegendScales();
        MainMapInputs in;
        in.grid = &grid;
        in.colours = &colours;
        in.scale = ColourTable::ColourBands;
        in.data = data;
        auto out = std::make_unique<MainMapOutput>();
        MainMapModel::compute(in, *out);
        MapCells cells;
        cells.apply(*out);
        // With borders on, one-pixel black lines sit on pixels 0, 16 and so on up to 320. With
        // borders off, those pixels carry the cell fill, as gridDrawsOneLineBetweenCells checks.
        cells.setBorders(borders);
        return MainMapPainter::render(cells, designFont(QStringLiteral("MS Sans Serif"), 8.25), Qt::black);
    }

    // Writes the bytes unchanged, so the tests' CRLF line ends reach the parser. Returns the
    // absolute path, or an empty string if the file cannot be opened. Relative names land in the
    // current directory. f closes when it goes out of scope, before the caller uses the path.
    static QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(bytes);
        return QFileInfo(f).absoluteFilePath();
    }

    // Runs the command in-process and returns its exit code, with its output lines.
    static int render(const QStringList &args, QStringList *lines = nullptr, QString *errors = nullptr)
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        const int rc = runRender(args, o, e);
        if (lines)
            *lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (errors)
            *errors = err;
        return rc;
    }

private slots:
    void centreOfEachCellHasItsColour()
    {
        SurveyGrid grid;
        grid.set(0, 0, 1);  // red band
        grid.set(1, 0, 13); // yellow band, row 1
        grid.set(0, 1, 33); // blue band, column 1
        const QImage image = paint(grid, false, true);
        // Twenty cells of 16 pixels plus one closing pixel: 20 × 16 + 1 = 321.
        QCOMPARE(image.size(), QSize(321, 321));
        // With DATA on the captions sit in the cells; the corners still show the fill.
        QCOMPARE(QColor(image.pixel(2, 2)), QColor(255, 0, 0));
        // set's first argument moves down, so row 1 starts at y = 16 and (2, 18) lies in it. The
        // second argument moves across, so column 1 starts at x = 16.
        QCOMPARE(QColor(image.pixel(2, 16 + 2)), QColor(255, 255, 192));
        QCOMPARE(QColor(image.pixel(16 + 2, 2)), QColor(0, 0, 192));
        // Without captions the cell centres (8, 8), (8, 24) and (24, 8) can be sampled.
        const QImage plain = paint(grid, false);
        QCOMPARE(QColor(plain.pixel(8, 8)), QColor(255, 0, 0));
        QCOMPARE(QColor(plain.pixel(8, 16 + 8)), QColor(255, 255, 192));
        QCOMPARE(QColor(plain.pixel(16 + 8, 8)), QColor(0, 0, 192));
        // The pixel shared by cells 0 and 20 is drawn by the later one.
        QCOMPARE(QColor(plain.pixel(16, 8)), QColor(0, 0, 192));
    }

    // Borders are one pixel wide: x = 0, x = 16 and the far corner 320 are black, while x = 8 and
    // x = 15 inside the first cell are not. Without borders, x = 16 matches the fill at x = 8.
    void gridDrawsOneLineBetweenCells()
    {
        SurveyGrid grid;
        const QImage image = paint(grid, true);
        QCOMPARE(QColor(image.pixel(0, 8)), QColor(Qt::black));
        QCOMPARE(QColor(image.pixel(16, 8)), QColor(Qt::black));
        QCOMPARE(QColor(image.pixel(320, 320)), QColor(Qt::black));
        QVERIFY(QColor(image.pixel(8, 8)) != QColor(Qt::black));
        QVERIFY(QColor(image.pixel(15, 8)) != QColor(Qt::black));
        const QImage plain = paint(grid, false);
        QCOMPARE(plain.pixel(16, 8), plain.pixel(8, 8));
    }

    void commandWritesPngAndCaptions()
    {
        // With --h0 108 the location caption runs horizontally from 108 to 108 + 19 = 127, while
        // the vertical range stays at 0 to 19.
        const QString file = writeFile(QStringLiteral("render.txt"), "10,20,30\r\n40\r\n");
        const QString png = QDir::current().absoluteFilePath(QStringLiteral("map.png"));
        QStringList lines;
        QCOMPARE(render({file, QStringLiteral("-o"), png, QStringLiteral("--h0"), QStringLiteral("108"),
                         QStringLiteral("--grid")},
                        &lines),
                 0);
        // Exactly three lines are expected: the soil range, the filter range and the survey
        // location.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith(QStringLiteral("soil values Min = ")));
        QVERIFY(lines[1].startsWith(QStringLiteral("Filter values Min = ")));
        QCOMPARE(lines[2], QStringLiteral("Survey location: Vert 0 to 19  Horiz 108 to 127"));
        const QImage image(png);
        QCOMPARE(image.size(), QSize(321, 321));
    }

    void commandDrawsTheSurvey()
    {
        // Values along a line go to successive columns, and each line starts a new row. 12.7 and
        // 50 fill row 0 and 4 fills row 1, which the pixel checks at (8, 8), (24, 8) and (8, 24)
        // follow.
        const QString file = writeFile(QStringLiteral("values.txt"), "12.7,50\r\n4\r\n");
        const QString png = QDir::current().absoluteFilePath(QStringLiteral("values.png"));
        QStringList lines;
        QCOMPARE(render({file, QStringLiteral("-o"), png, QStringLiteral("--scale"), QStringLiteral("1"),
                         QStringLiteral("--multiply"), QStringLiteral("3"), QStringLiteral("--add"),
                         QStringLiteral("10")},
                        &lines),
                 0);
        // The soil range comes from the raw readings, 4 to 50. The filter range comes from the
        // transformed values: 4 × 3 + 10 = 22 and 50 × 3 + 10 = 160.
        QCOMPARE(lines.value(0), QStringLiteral("soil values Min = 4   Max = 50"));
        QCOMPARE(lines.value(1), QStringLiteral("Filter values Min = 22  Max = 160"));
        const QImage image(png);
        QCOMPARE(QColor(image.pixel(8, 8)), QColor(0, 0, 192));          // 12.7 * 3 + 10 = 48.1: 36
        QCOMPARE(QColor(image.pixel(16 + 8, 8)), QColor(0, 0, 192));     // 160: 36
        QCOMPARE(QColor(image.pixel(8, 16 + 8)), QColor(192, 255, 255)); // 4 * 3 + 10 = 22
    }

    // Every row must be refused as a usage error. s.txt never exists, yet the expected code is 2
    // rather than the 1 given for a missing file, so the arguments must be rejected before the
    // survey is read. --h0 109 is refused where 108 was accepted, and --multiply together with
    // --divide is refused.
    void commandRefusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no file") << QStringList{QStringLiteral("-o"), QStringLiteral("x.png")};
        QTest::newRow("no output") << QStringList{QStringLiteral("s.txt")};
        QTest::newRow("scroll beyond 108")
            << QStringList{QStringLiteral("s.txt"), QStringLiteral("-o"), QStringLiteral("x.png"),
                           QStringLiteral("--h0"), QStringLiteral("109")};
        QTest::newRow("scale 3") << QStringList{QStringLiteral("s.txt"), QStringLiteral("-o"),
                                                QStringLiteral("x.png"), QStringLiteral("--scale"),
                                                QStringLiteral("3")};
        QTest::newRow("divide by 0") << QStringList{QStringLiteral("s.txt"), QStringLiteral("-o"),
                                                    QStringLiteral("x.png"), QStringLiteral("--divide"),
                                                    QStringLiteral("0")};
        QTest::newRow("multiply and divide")
            << QStringList{QStringLiteral("s.txt"),      QStringLiteral("-o"), QStringLiteral("x.png"),
                           QStringLiteral("--multiply"), QStringLiteral("2"),  QStringLiteral("--divide"),
                           QStringLiteral("2")};
        QTest::newRow("unknown option") << QStringList{QStringLiteral("s.txt"), QStringLiteral("-o"),
                                                       QStringLiteral("x.png"), QStringLiteral("--colour")};
        QTest::newRow("missing value") << QStringList{QStringLiteral("s.txt"), QStringLiteral("-o"),
                                                      QStringLiteral("x.png"), QStringLiteral("--v0")};
    }

    void commandRefusesBadArguments()
    {
        QFETCH(QStringList, args);
        QString errors;
        QCOMPARE(render(args, nullptr, &errors), 2);
        QVERIFY(errors.contains(QStringLiteral("Usage: quorvane-cli render")));
        // A refused command must leave no picture behind in the current directory.
        QVERIFY(!QFile::exists(QStringLiteral("x.png")));
    }

    void commandReportsMissingFileAndUnwritablePicture()
    {
        QString errors;
        // Exit code 1 covers failures while running: a survey that cannot be read, whose name must
        // appear in the errors, and a picture path inside a folder that does not exist.
        QCOMPARE(render({QStringLiteral("missing.txt"), QStringLiteral("-o"), QStringLiteral("x.png")},
                        nullptr, &errors),
                 1);
        QVERIFY(errors.contains(QStringLiteral("missing.txt")));
        QVERIFY(!QFile::exists(QStringLiteral("x.png")));

        const QString file = writeFile(QStringLiteral("ok.txt"), "1\r\n");
        QCOMPARE(
            render({file, QStringLiteral("-o"), QStringLiteral("no-such-folder/x.png")}, nullptr, &errors),
            1);
        // The second call overwrites errors, so this checks only the unwritable-picture message.
        QVERIFY(errors.contains(QStringLiteral("cannot write")));
    }
};

QUORVANE_TEST_MAIN(tst_MainMapRender)
#include "tst_mainmaprender.moc"
