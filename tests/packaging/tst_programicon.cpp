#include "appicons.h"
#include "testenv.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

// The installed SVG icon must be the window's picture (whose PNGs are drawn by the same code):
// both are drawn at several sizes and compared pixel by pixel.
class tst_ProgramIcon : public QObject
{
    Q_OBJECT

private slots:
    void svgMatchesTheWindowIcon_data()
    {
        QTest::addColumn<int>("side");
        for (int side : {32, 64, 256})
            QTest::addRow("%d", side) << side;
    }

    void svgMatchesTheWindowIcon()
    {
        QFETCH(int, side);
        QSvgRenderer svg(builtPath(QUORVANE_ICON_SVG));
        QVERIFY(svg.isValid());
        QImage drawn(side, side, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter p(&drawn);
            svg.render(&p);
        }
        const QImage expected = AppIcons::programImage(side);
        // Whole multiples of 32 put every edge between pixels, so only rounding may differ.
        const int tolerance = 2;
        int far = 0;
        QString first;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const QRgb a = drawn.pixel(x, y), b = expected.pixel(x, y);
                const int d = qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
                                   qMax(qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))));
                if (d > tolerance && far++ == 0)
                    first = QStringLiteral("(%1, %2): %3 for %4").arg(x).arg(y).arg(a, 8, 16).arg(b, 8, 16);
            }
        QVERIFY2(far == 0, qPrintable(QStringLiteral("%1 pixels differ, first %2").arg(far).arg(first)));
    }
};

QUORVANE_TEST_MAIN(tst_ProgramIcon)
#include "tst_programicon.moc"
