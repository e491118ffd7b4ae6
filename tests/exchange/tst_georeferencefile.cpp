/*
 * Tests the georeference model and its side file. It covers the geotransform with and without a
 * bearing, turning positions into eastings and northings, and the default origin of a local grid.
 * It checks the side file's path beside a survey, its exact text on write and its parsing on read.
 * A damaged file must be refused with its line number and without touching the caller's values. It
 * also covers report header fields kept in the same file and failures on missing, unreadable or
 * unwritable paths. Files are written in the current directory.
 */
#include "georeferencefile.h"
#include "testenv.h"

#include <QTest>

// Needed so that Georeference can serve as a QTest data column.
Q_DECLARE_METATYPE(Georeference)

namespace {
// Stops the whole run on failure. The absolute path it returns lets the test match errors that
// begin with that path.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return QFileInfo(f).absoluteFilePath();
}

// Arguments in order: easting, northing, cellH, cellV, epsg, bearing; unit is left at its default.
Georeference geo(double e, double n, double dh, double dv, int epsg = 0, double bearing = 0)
{
    Georeference g;
    g.bearing = bearing;
    g.originEasting = e;
    g.originNorthing = n;
    g.cellH = dh;
    g.cellV = dv;
    g.epsg = epsg;
    return g;
}
} // namespace

class tst_GeoreferenceFile : public QObject
{
    Q_OBJECT

private slots:
    void geoTransformAndCoordinates()
    {
        const Georeference g = geo(1000, 2000, 0.5, 2);
        QCOMPARE(g.geoTransform(), (std::array<double, 6>{1000, 0.5, 0, 2000, 0, -2}));
        // Four pixels a cell divides both steps by four: 0.5 / 4 = 0.125 and -2 / 4 = -0.5.
        QCOMPARE(g.geoTransform(4), (std::array<double, 6>{1000, 0.125, 0, 2000, 0, -0.5}));
        // V runs southwards: the centre of (V 1, H 3) lies east of and below the origin.
        QCOMPARE(g.easting(3.5, 1.5), 1001.75);
        QCOMPARE(g.northing(3.5, 1.5), 1997.0);
    }

    // The bearing turns the grid clockwise about the origin; quarter turns are exact.
    void bearingTurnsTheGrid_data()
    {
        QTest::addColumn<double>("bearing");
        QTest::addColumn<QList<double>>("transform");
        QTest::newRow("north up") << 0.0 << QList<double>{10, 0.5, 0, 20, 0, -2};
        QTest::newRow("quarter turn: H south, V west") << 90.0 << QList<double>{10, 0, -2, 20, -0.5, 0};
        QTest::newRow("half turn") << 180.0 << QList<double>{10, -0.5, 0, 20, 0, 2};
        QTest::newRow("minus a quarter is three quarters") << -90.0 << QList<double>{10, 0, 2, 20, 0.5, 0};
        const double c = std::cos(M_PI / 6), s = 0.5;
        // At 30 degrees the H step (0.5) turns to (0.5 cos 30, -0.5 sin 30), and the V step (-2
        // northwards) turns to (-2 sin 30, -2 cos 30).
        QTest::newRow("30 degrees") << 30.0 << QList<double>{10, 0.5 * c, -2 * s, 20, -0.5 * s, -2 * c};
    }

    void bearingTurnsTheGrid()
    {
        QFETCH(double, bearing);
        QFETCH(QList<double>, transform);
        const Georeference g = geo(10, 20, 0.5, 2, 0, bearing);
        const std::array<double, 6> t = g.geoTransform();
        for (int i = 0; i < 6; ++i)
            QVERIFY2(qAbs(t[i] - transform[i]) < 1e-15, qPrintable(QString::number(i)));
        QCOMPARE(g.isRotated(), bearing != 0);
        // The V-up direction points at the bearing: one cell up from V 0 lies B clockwise of north.
        const double b = bearing * M_PI / 180;
        // One cell up is 2 m along the bearing: 2 sin b east and 2 cos b north of the origin.
        QVERIFY(qAbs(g.easting(0, -1) - (10 + 2 * std::sin(b))) < 1e-12);
        QVERIFY(qAbs(g.northing(0, -1) - (20 + 2 * std::cos(b))) < 1e-12);
        // The grid is 128 by 128 cells, so 64 m by 256 m. Turned by b it spans 64|cos b| + 256|sin
        // b| east to west; at 30 degrees that is about 55.4 + 128 = 183.4 m.
        const Georeference::Extent e = g.extent();
        QVERIFY(e.minEasting <= g.easting(128, 128) && g.easting(128, 128) <= e.maxEasting);
        QVERIFY(qAbs((e.maxEasting - e.minEasting) -
                     (64 * std::fabs(std::cos(b)) + 256 * std::fabs(std::sin(b)))) < 1e-9);
    }

    // Without an origin, a local grid lies north of northing 0, however large its cells.
    void localGridFollowsItsCells()
    {
        Georeference g;
        // The default grid is 128 cells of 1 m, so its bottom edge sits at northing 0 and its top
        // edge at 128.
        QCOMPARE(g.northing(0, 128), 0.0);
        QCOMPARE(g.northing(0, 0), 128.0);
        // The origin follows the cells while unplaced: 128 * 0.25 = 32.
        g.setCell(0.5, 0.25);
        QCOMPARE(g.originNorthing, 32.0);
        g.originEasting = 5;
        g.setCell(1, 1);
        QCOMPARE(g.originNorthing, 32.0); // a placed origin stays
        // Cells too large for a finite corner leave a finite origin that a side file can hold.
        Georeference huge;
        // 128 * 1e308 overflows to infinity, so the origin falls back to 128.
        huge.setCell(1e308, 1e308);
        QCOMPARE(huge.originNorthing, 128.0);
        Georeference back;
        // A file holding only this cell line reads back and is written out again with the finite
        // origin 0 128.
        const QString path = writeFile(QStringLiteral("huge.geo.txt"), "cell 1e308 1e308\n");
        QCOMPARE(GeoreferenceFile().read(path, back), GeoreferenceFile::Status::Read);
        QVERIFY(GeoreferenceFile::text(back).startsWith("origin 0 128\r\n"));
    }

    void pathBesideTheSurvey_data()
    {
        QTest::addColumn<QString>("survey");
        QTest::addColumn<QString>("side");
        // Only the last suffix is replaced by .geo.txt, and a name without a suffix gets it
        // appended.
        QTest::newRow("download name") << "/data/Imaging 25Dec26 14-03-59.txt"
                                       << "/data/Imaging 25Dec26 14-03-59.geo.txt";
        QTest::newRow("dots in the name") << "/d/site.a.txt"
                                          << "/d/site.a.geo.txt";
        QTest::newRow("no suffix") << "/d/survey"
                                   << "/d/survey.geo.txt";
    }

    void pathBesideTheSurvey()
    {
        QFETCH(QString, survey);
        QFETCH(QString, side);
        QCOMPARE(GeoreferenceFile::pathFor(survey), side);
    }

    void roundTrip_data()
    {
        QTest::addColumn<Georeference>("written");
        QTest::addColumn<QByteArray>("text");
        // Origin and cell are written every time. Bearing, epsg and unit appear only when set, in
        // that order, each line ending in CR LF.
        QTest::newRow("defaults") << Georeference() << QByteArray("origin 0 128\r\ncell 1 1\r\n");
        QTest::newRow("bearing") << geo(500, 600, 1, 1, 32630, -12.5)
                                 << QByteArray(
                                        "origin 500 600\r\ncell 1 1\r\nbearing -12.5\r\nepsg 32630\r\n");
        QTest::newRow("national grid")
            << geo(523456.75, 181234.5, 0.5, 1, 27700)
            << QByteArray("origin 523456.75 181234.5\r\ncell 0.5 1\r\nepsg 27700\r\n");
        // Numbers are written in their shortest decimal form, with no exponent or padding.
        QTest::newRow("negative, fine cells")
            << geo(-12.125, -0.001, 0.0625, 0.25, 32630)
            << QByteArray("origin -12.125 -0.001\r\ncell 0.0625 0.25\r\nepsg 32630\r\n");
        Georeference nT;
        nT.unit = QStringLiteral("nT");
        QTest::newRow("unit of the readings") << nT << QByteArray("origin 0 128\r\ncell 1 1\r\nunit nT\r\n");
    }

    void roundTrip()
    {
        QFETCH(Georeference, written);
        QFETCH(QByteArray, text);
        // The text is compared first, then the file's bytes, then the value parsed back from them.
        QCOMPARE(GeoreferenceFile::text(written), text);
        GeoreferenceFile file;
        const QString path = QStringLiteral("round.geo.txt");
        QVERIFY2(file.write(path, written), qPrintable(file.error()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), text);
        Georeference back;
        QCOMPARE(file.read(path, back), GeoreferenceFile::Status::Read);
        QCOMPARE(back, written);
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Georeference>("expected");
        const Georeference defaults;
        QTest::newRow("empty file keeps the defaults") << QByteArray() << defaults;
        QTest::newRow("one key, LF lines, blanks around")
            << QByteArray("\n  cell   2\t3  \n\n") << geo(0, 384, 2, 3);
        // An explicit origin 0 0 is kept as given, not reset by the cell size.
        QTest::newRow("written before: origin 0 0")
            << QByteArray("origin 0 0\r\ncell 2 3\r\n") << geo(0, 0, 2, 3);
        QTest::newRow("cell before origin") << QByteArray("cell 2 3\norigin 0 0\n") << geo(0, 0, 2, 3);
        // A bearing beyond 360 is read as given, not reduced.
        QTest::newRow("bearing") << QByteArray("bearing 400\n") << geo(0, 128, 1, 1, 0, 400);
        // Lines may end in CR alone, keys may come in any order, and exponents are accepted.
        QTest::newRow("CR lines, any order")
            << QByteArray("epsg 4326\rorigin 1e3 -2.5\r") << geo(1000, -2.5, 1, 1, 4326);
    }

    void read()
    {
        QFETCH(QByteArray, text);
        QFETCH(Georeference, expected);
        const QString path = writeFile(QStringLiteral("read.geo.txt"), text);
        GeoreferenceFile file;
        Georeference g;
        QCOMPARE(file.read(path, g), GeoreferenceFile::Status::Read);
        QCOMPARE(g, expected);
        // A successful read leaves no error behind.
        QVERIFY(file.error().isEmpty());
    }

    void damagedFileIsRefusedWithItsLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown key")
            << QByteArray("origin 1 2\r\nsize 3 4\r\n")
            << "line 2: unknown key (the keys are origin, cell, bearing, epsg, unit and the report's";
        QTest::newRow("bearing not a number")
            << QByteArray("bearing north") << "line 1: bearing needs one number";
        QTest::newRow("bearing twice over")
            << QByteArray("bearing 1 2") << "line 1: bearing needs one number";
        QTest::newRow("twice") << QByteArray("cell 1 1\ncell 2 2\n") << "line 2: the key is given twice";
        QTest::newRow("one number") << QByteArray("\n\norigin 5\n")
                                    << "line 3: origin needs an easting and a northing";
        QTest::newRow("three numbers") << QByteArray("origin 1 2 3") << "line 1: origin needs an easting";
        QTest::newRow("not a number") << QByteArray("origin 1 north") << "line 1: origin needs an easting";
        QTest::newRow("not finite") << QByteArray("origin 1 inf") << "line 1: origin needs an easting";
        // A comma is not a decimal separator, so "0,5" is not a number.
        QTest::newRow("comma decimal") << QByteArray("cell 0,5 1") << "line 1: cell needs two sizes";
        QTest::newRow("zero cell") << QByteArray("origin 1 2\ncell 0 1")
                                   << "line 2: cell needs two sizes above 0";
        QTest::newRow("negative cell") << QByteArray("cell 1 -1") << "line 1: cell needs two sizes above 0";
        QTest::newRow("epsg text") << QByteArray("epsg osgb") << "line 1: epsg needs a whole number above 0";
        QTest::newRow("epsg fraction")
            << QByteArray("epsg 27700.5") << "line 1: epsg needs a whole number above 0";
        QTest::newRow("epsg zero") << QByteArray("epsg 0") << "line 1: epsg needs a whole number above 0";
        QTest::newRow("unknown unit") << QByteArray("unit volts") << "line 1: unit needs one of ohm, nT and mV";
        // Unit names are matched case-sensitively.
        QTest::newRow("unit in the wrong case") << QByteArray("unit nt") << "line 1: unit needs one of";
        QTest::newRow("unit missing") << QByteArray("epsg 4326\nunit") << "line 2: unit needs one of";
        // Header keys such as client are checked for repeats like the georeference keys.
        QTest::newRow("header key twice") << QByteArray("client A\nclient B") << "line 2: the key is given twice";
        QTest::newRow("survey date") << QByteArray("origin 1 2\nsurveyed 13/12/2026")
                                     << "line 2: surveyed needs a date written YYYY-MM-DD";
        QTest::newRow("stray backslash") << QByteArray("notes a\\tb") << "line 1: a backslash starts neither";
        QTest::newRow("control character") << QByteArray("client A\tB") << "line 1: Client holds a control";
        // A tab after the key separates it like a space, so the second client line repeats the
        // first.
        QTest::newRow("tab after the key") << QByteArray("client\tA\nclient B") << "line 2: the key is given twice";
    }

    void damagedFileIsRefusedWithItsLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        const QString path = writeFile(QStringLiteral("bad.geo.txt"), text);
        GeoreferenceFile file;
        // Nothing of a refused file is taken, not even its good lines.
        const Georeference before = geo(7, 8, 9, 10, 11);
        Georeference g = before;
        QCOMPARE(file.read(path, g), GeoreferenceFile::Status::Refused);
        QCOMPARE(g, before);
        QVERIFY2(file.error().startsWith(path + ", " + message), qPrintable(file.error()));
    }

    // The report's header fields share the side file: read and written with it, a line break
    // in the notes and a backslash kept, and a write of the georeference alone keeps them.
    void headerFieldsBesideTheGeoreference()
    {
        ReportHeader header;
        header.siteName = QStringLiteral("North field");
        header.client = QStringLiteral("Müller & Söhne");
        header.surveyor = QStringLiteral("J. Smith");
        header.surveyed = QDate(2026, 5, 2);
        // A real line break and a literal backslash-n, which the file must keep apart.
        header.notes = QStringLiteral("Wet ground.\nGate at C:\\gate\\n north.");
        const Georeference g = geo(523000.5, 181250, 0.5, 0.75, 27700);
        GeoreferenceFile file;
        QVERIFY2(file.write(QStringLiteral("h.geo.txt"), g, header), qPrintable(file.error()));

        Georeference readGeo;
        ReportHeader readHeader;
        QCOMPARE(file.read(QStringLiteral("h.geo.txt"), readGeo, &readHeader), GeoreferenceFile::Status::Read);
        QCOMPARE(readGeo, g);
        QCOMPARE(readHeader, header);

        const Georeference moved = geo(1, 2, 3, 4);
        // Writing the georeference alone must keep the header lines already in the file.
        QVERIFY2(file.write(QStringLiteral("h.geo.txt"), moved), qPrintable(file.error()));
        readGeo = Georeference();
        readHeader = ReportHeader();
        QCOMPARE(file.read(QStringLiteral("h.geo.txt"), readGeo, &readHeader), GeoreferenceFile::Status::Read);
        QCOMPARE(readGeo, moved);
        QCOMPARE(readHeader, header);

        // A damaged file is not written over by the georeference: its header lines would go.
        writeFile(QStringLiteral("d.geo.txt"), "client A\nsurveyed soon\n");
        QVERIFY(!file.write(QStringLiteral("d.geo.txt"), moved));
        QVERIFY2(file.error().contains("line 2"), qPrintable(file.error()));

        // Too long for a report: refused, the file kept.
        header.notes = QString(ReportHeader::MaxNotesLength + 1, QLatin1Char('x'));
        QVERIFY(!file.write(QStringLiteral("h.geo.txt"), g, header));
        // The message names MaxNotesLength + 1 characters, 2001 here.
        QVERIFY2(file.error().contains("Notes has 2001 characters"), qPrintable(file.error()));
        readGeo = Georeference();
        // The file still holds the georeference written before the refused write.
        QCOMPARE(file.read(QStringLiteral("h.geo.txt"), readGeo), GeoreferenceFile::Status::Read);
        QCOMPARE(readGeo, moved);
    }

    void missingAndUnreadable()
    {
        GeoreferenceFile file;
        Georeference g;
        QCOMPARE(file.read(QStringLiteral("none.geo.txt"), g), GeoreferenceFile::Status::Missing);
        QDir().mkdir(QStringLiteral("folder.geo.txt"));
        // A directory cannot be read as a file: it is refused with QFile's error text, and g keeps
        // its values.
        QCOMPARE(file.read(QStringLiteral("folder.geo.txt"), g), GeoreferenceFile::Status::Refused);
        QCOMPARE(file.error(), QStringLiteral("folder.geo.txt: Path/File access error"));
        QCOMPARE(g, Georeference());
    }

    void failedWriteKeepsTheOldFile()
    {
        GeoreferenceFile file;
        QVERIFY(!file.write(QStringLiteral("no/such/folder/x.geo.txt"), Georeference()));
        QCOMPARE(file.error(), QStringLiteral("no/such/folder/x.geo.txt: Path not found"));
        // A folder in the way of the final rename: the write fails and leaves no temporary file.
        QDir().mkpath(QStringLiteral("blocked/x.geo.txt"));
        QVERIFY(!file.write(QStringLiteral("blocked/x.geo.txt"), Georeference()));
        QCOMPARE(QDir(QStringLiteral("blocked")).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QUORVANE_TEST_MAIN_CORE(tst_GeoreferenceFile)
#include "tst_georeferencefile.moc"
