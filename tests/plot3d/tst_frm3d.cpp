/*
 * Tests the 3-D plot window frm3D against surveys written straight into the global session state.
 * It covers the window's layout, the surface and axes built from the grid, colours, printing,
 * stored settings, resizing, reuse of one chart by several windows and the refusal of readings too
 * large for the chart. A RecordingDialogs object stands in for every dialog, so a test scripts the
 * answers in advance, and cleanup requires its count of unexpected dialogs to be zero. Before each
 * test, init clears the recorder, removes the stored "3D" settings and reloads the hill, so
 * readings a test loads do not reach the next one. Most tests set the range, call RefreshPlot,
 * show the window and wait, then inspect the chart's graph, data proxy or a rendered image.
 */
#include "chartadapter.h"
#include "chartview.h"
#include "frm3d.h"
#include "global.h"
#include "recordingdialogs.h"
#include "sessionstate.h"
#include "settingsstore.h"
#include "surfacechart.h"
#include "testenv.h"
#include "textfit.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QSurfaceDataProxy>
#include <QtDataVisualization/QValue3DAxis>

#include <cmath>

namespace {
// A smooth hill over V 0..39, H 0..29, with a hole of no readings.
void loadHill()
{
    SessionState &s = Global::state();
    s.surveyGrid.clear();
    // Readings run from 20 + 15·e^(-625/60), just above 20, at the corner V 0, H 0 up to 35 at V
    // 20, H 15. opensWithASurface checks both the corner value and the top of the Y axis at 35.
    for (int v = 0; v < 40; ++v)
        for (int h = 0; h < 30; ++h)
            s.surveyGrid.set(v, h, 20 + 15 * std::exp(-((v - 20) * (v - 20) + (h - 15) * (h - 15)) / 60.0));
    // A zero reading is the hole: the chart draws it at the missing-point value, which brings the
    // Y axis down to 0.
    s.surveyGrid.set(5, 5, 0);
    // The extent is derived from the grid, so it is recomputed only after the last reading is set.
    s.dataExtent = computeExtent(s.surveyGrid);
}

// Sets both the plot range and the view range to the same bounds. The col fields take V, which
// becomes the proxy's columns, and the row fields take H, which becomes its rows.
void setRange(frm3D &w, short minV, short maxV, short minH, short maxH)
{
    // Chained assignment: the view field is set first, then the plot field is copied from it.
    w.mincol = w.ViewMinCol = minV;
    w.maxcol = w.ViewMaxCol = maxV;
    w.minrow = w.ViewMinRow = minH;
    w.maxrow = w.ViewMaxRow = maxH;
}

// Fills V 0..39, H 0..29 with reading(v, h).
template <typename Reading> void loadReadings(Reading reading)
{
    // Works like loadHill, but with no hole; a lambda supplies each reading.
    SessionState &s = Global::state();
    s.surveyGrid.clear();
    for (int v = 0; v < 40; ++v)
        for (int h = 0; h < 30; ++h)
            s.surveyGrid.set(v, h, reading(v, h));
    s.dataExtent = computeExtent(s.surveyGrid);
}

// Whether anything but the white background lies within `band` pixels of the image's edges.
bool touchesTheEdges(const QImage &image, int band)
{
    // Visits every pixel but tests only those in the border band. The comparison is exact, so an
    // antialiased, nearly white pixel in the band counts as touching.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool edge = x < band || y < band || x >= image.width() - band || y >= image.height() - band;
            if (edge && image.pixelColor(x, y) != QColor(Qt::white))
                return true;
        }
    return false;
}

// Pixels clearly of a colour family (red, blue) in an image.
int countPixels(const QImage &image, bool red)
{
    // Samples every second pixel in both directions, so the count is about a quarter of the
    // matching pixels. A pixel counts when one channel is above 120 and both others are below 80.
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (red ? (c.red() > 120 && c.green() < 80 && c.blue() < 80)
                    : (c.blue() > 120 && c.red() < 80 && c.green() < 80))
                ++n;
        }
    return n;
}
} // namespace

// Each test builds its own frm3D. Tests that need other readings load them before building the
// window, since RefreshPlot reads the global grid.
class tst_frm3D : public QObject
{
    Q_OBJECT

private:
    // Installed as the program's dialogs for the whole run. Each test scripts its answers with
    // onExec or answer and reads back execWindows and messages.
    RecordingDialogs m_dialogs;

    static void clearStore()
    {
        // Removes the whole "3D" group, so a window opens with default borders and window state.
        // SettingsStore::sync follows before any window is made.
        QSettings(kProgramTitle, kProgramTitle).remove(QStringLiteral("3D"));
        SettingsStore::sync();
    }

    // Shows the window the way the dialog seam would and waits until it is drawn.
    static bool showAndWait(frm3D &w)
    {
        // show() alone returns before the window is mapped; chart geometry and rendering are
        // checked only after exposure.
        w.show();
        return QTest::qWaitForWindowExposed(&w);
    }

private slots:
    void initTestCase()
    {
        // Set before any window exists, so every dialog a window opens goes through the recorder.
        Global::setDialogs(&m_dialogs);
        loadHill();
    }
    void init()
    {
        // The recorder is cleared first, so counts and messages belong to this test only.
        m_dialogs.clear();
        clearStore();
        loadHill();
    }
    void cleanup() { QCOMPARE(m_dialogs.unexpected, 0); }

    void windowShape()
    {
        frm3D w;
        QCOMPARE(w.objectName(), QString("frm3D"));
        QCOMPARE(w.windowTitle(), QString("Quorvane 3D Plot"));
        QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(w.windowFlags() & Qt::WindowMaximizeButtonHint);
        QCOMPARE(w.size(), QSize(483, 451));
        const QPoint screenCentre = w.screen()->availableGeometry().center();
        QVERIFY((w.geometry().center() - screenCentre).manhattanLength() <= 2);
        QCOMPARE(w.frmOptions->geometry(), QRect(4, -4, 305, 49));
        QCOMPARE(w.cmdRefresh->text(), QString("REFRESH"));
        QCOMPARE(w.cmdRefresh->parentWidget(), w.frmOptions);
        QCOMPARE(w.cmdRefresh->geometry(), QRect(192, 16, 101, 25));
        QCOMPARE(w.optSurfacePolyBorders->text(), QString("Surface Polygon Borders"));
        QCOMPARE(w.optSurfacePolyBorders->geometry(), QRect(12, 20, 181, 13));
        QCOMPARE(w.cmdPrint->text(), QString("PRINT"));
        QCOMPARE(w.cmdPrint->geometry(), QRect(328, 12, 101, 25));
        QVERIFY(w.cmdPrint->font().bold());
        // The chart's geometry is set by layout, so it is compared only once the window is
        // exposed.
        QVERIFY(showAndWait(w));
        // Larger than 6000 twips both ways: the chart fills the window below the buttons.
        QCOMPARE(w.Pe3do1->geometry(), QRect(0, 50, 483, 401));
    }

    void textsFitTheirControls()
    {
        frm3D w;
        const QStringList misfits = textsThatDoNotFit(w);
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
    }

    void opensWithASurface()
    {
        frm3D w;
        setRange(w, 0, 39, 0, 29);
        // The view extends past the data, which ends at H 29: the Z axis follows the view (max 41)
        // while the proxy still holds 30 rows from the data.
        w.ViewMaxRow = 40;
        w.ColorScale = 1;
        w.RefreshPlot();
        QVERIFY(showAndWait(w));
        QVERIFY(w.Pe3do1->hasChart());

        const Q3DSurface *graph = w.Pe3do1->graph();
        const QSurfaceDataProxy *proxy = w.Pe3do1->adapter()->series()->dataProxy();
        QCOMPARE(proxy->rowCount(), 30);    // H positions
        QCOMPARE(proxy->columnCount(), 40); // V positions
        // The item for V 0, H 0 sits at (1, reading, 1), where the reading is the hill's corner
        // value.
        QCOMPARE(proxy->itemAt(0, 0)->position(), QVector3D(1, 20 + 15 * std::exp(-625 / 60.0), 1));
        QCOMPARE(proxy->itemAt(5, 5)->y(), 0.0f); // no reading: the missing-point value
        QCOMPARE(graph->axisX()->min(), 0.0f);
        QCOMPARE(graph->axisX()->max(), 40.0f);
        QCOMPARE(graph->axisZ()->max(), 41.0f);
        QCOMPARE(graph->axisY()->min(), 0.0f);
        // The Y axis spans the hole's 0 up to the hill's top at 35.
        QCOMPARE(graph->axisY()->max(), 35.0f);
        QCOMPARE(graph->axisX()->title(), QString("V values"));
        QCOMPARE(graph->axisY()->title(), QString("Quorvane Data"));
        QCOMPARE(graph->axisZ()->title(), QString("H values"));
        QCOMPARE(w.Pe3do1->titleLabel()->text(), QString("Contoured Surface"));
        QVERIFY(w.Pe3do1->titleLabel()->isVisible());
        QVERIFY(!w.Pe3do1->subtitleLabel()->isVisible());

        // The spectrum ends in dark blue at the top of the hill (the hole at 0 is dark red); with
        // MAGNETOMETER the other way round.
        const QImage plain = w.Pe3do1->renderImage(QSize(480, 400));
        QVERIFY(!plain.isNull());
        QVERIFY(countPixels(plain, false) > 50);
        // Blue must outnumber red more than five times; inverting must reverse the ratio.
        QVERIFY(countPixels(plain, true) * 5 < countPixels(plain, false));
        // InvertColors takes effect only through RefreshPlot, which rebuilds the surface.
        w.InvertColors = true;
        w.RefreshPlot();
        const QImage inverted = w.Pe3do1->renderImage(QSize(480, 400));
        QVERIFY(countPixels(inverted, true) > 50);
        QVERIFY(countPixels(inverted, false) * 5 < countPixels(inverted, true));
    }

    void refreshAppliesPolygonBorders()
    {
        frm3D w;
        setRange(w, 0, 39, 0, 29);
        w.RefreshPlot();
        QVERIFY(showAndWait(w));
        const QSurface3DSeries *series = w.Pe3do1->adapter()->series();
        QCOMPARE(series->drawMode(), QSurface3DSeries::DrawSurface);

        // Clicking the check box alone leaves the series unchanged; the draw mode follows only
        // when REFRESH rebuilds the plot.
        w.optSurfacePolyBorders->click();
        QCOMPARE(series->drawMode(), QSurface3DSeries::DrawSurface); // only at the next rebuild
        QTest::mouseClick(w.cmdRefresh, Qt::LeftButton);
        QCOMPARE(series->drawMode(), QSurface3DSeries::DrawSurfaceAndWireframe);
        QCOMPARE(w.lastPlot().chart.value(156).toBool(), false);

        w.optSurfacePolyBorders->click();
        QTest::mouseClick(w.cmdRefresh, Qt::LeftButton);
        QCOMPARE(series->drawMode(), QSurface3DSeries::DrawSurface);
        QCOMPARE(w.lastPlot().chart.value(156).toBool(), true);
    }

    void printToPdf()
    {
        // The old file is removed first, so a PDF left by an earlier run cannot pass the checks.
        const QString pdf = TestEnvironment::instance()->workDir() + "/plot.pdf";
        QFile::remove(pdf);
        frm3D w;
        setRange(w, 0, 39, 0, 29);
        w.ColorScale = 2;
        w.RefreshPlot();
        QVERIFY(showAndWait(w));
        // Any dialog other than a print dialog is rejected. The print dialog's printer is
        // redirected to the PDF file before the dialog is accepted.
        m_dialogs.onExec([&](QDialog &d) {
            auto *dialog = qobject_cast<QPrintDialog *>(&d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
        // Exactly one modal dialog is run, the print dialog, and no message box follows it.
        QCOMPARE(m_dialogs.execWindows, QList<QString>{"printDialog"});
        QVERIFY(m_dialogs.messages.isEmpty());

        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        QVERIFY2(bytes.size() > 20000, qPrintable(QString::number(bytes.size())));
        // Counting "/Type /Page" only when followed by a newline, carriage return or space keeps
        // "/Type /Pages" out of the count, so this requires a single page.
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "),
                 1);
        // The chart reaches the page as an embedded image, which also explains the size floor of
        // 20000 bytes.
        QVERIFY(bytes.contains("/Subtype /Image"));
    }

    void printCancelled()
    {
        frm3D w;
        setRange(w, 0, 9, 0, 9);
        w.RefreshPlot();
        QVERIFY(showAndWait(w));
        // Rejecting the print dialog must end the print quietly: one dialog run and no message.
        m_dialogs.onExec([](QDialog &) { return int(QDialog::Rejected); });
        QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
        QCOMPARE(m_dialogs.execWindows.size(), 1);
        QVERIFY(m_dialogs.messages.isEmpty());
    }

    void settingsSurviveReopening()
    {
        {
            frm3D w;
            QVERIFY(!w.optSurfacePolyBorders->isChecked());
            QVERIFY(!(w.windowState() & Qt::WindowMaximized));
            w.optSurfacePolyBorders->setChecked(true);
            w.showMaximized();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // Closing the window stores the check box as "1" and the maximised state as "2".
            w.close();
        }
        QCOMPARE(SettingsStore::read("3D", "SurfacePolyBorder", "x"), QString("1"));
        QCOMPARE(SettingsStore::read("3D", "WindowState", "x"), QString("2"));
        {
            frm3D w;
            QVERIFY(w.optSurfacePolyBorders->isChecked());
            QVERIFY(w.windowState() & Qt::WindowMaximized);
            w.RefreshPlot();
            QCOMPARE(w.lastPlot().chart.value(156).toBool(), false);
            w.optSurfacePolyBorders->setChecked(false);
            w.setWindowState(Qt::WindowNoState);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // Leaving by reject() stores the settings too: "0" for both once the box is cleared
            // and the window is plain.
            w.reject();
        }
        QCOMPARE(SettingsStore::read("3D", "SurfacePolyBorder", "x"), QString("0"));
        QCOMPARE(SettingsStore::read("3D", "WindowState", "x"), QString("0"));

        // Damaged or minimised states come back as a plain window.
        SettingsStore::store("3D", "SurfacePolyBorder", "on");
        // "on" is neither "0" nor "1", and "1" is a minimised state; both are read back as
        // defaults.
        SettingsStore::store("3D", "WindowState", "1");
        frm3D w;
        QVERIFY(!w.optSurfacePolyBorders->isChecked());
        QCOMPARE(w.windowState(), Qt::WindowNoState);
    }

    void resizeRule()
    {
        frm3D w;
        setRange(w, 0, 9, 0, 9);
        w.RefreshPlot();
        QVERIFY(showAndWait(w));
        w.resize(600, 500);
        // QTRY_COMPARE polls, because the chart's geometry follows the window's size
        // asynchronously; the chart keeps the top 50 pixels free for the buttons.
        QTRY_COMPARE(w.Pe3do1->geometry(), QRect(0, 50, 600, 450));
        w.resize(400, 700); // 6000 twips wide: not above the limit
        // A plain wait, because nothing should change. The chart keeps 600×450 unless both sides
        // exceed 400 pixels (6000 twips).
        QTest::qWait(50);
        QCOMPARE(w.size(), QSize(400, 700));
        QCOMPARE(w.Pe3do1->geometry(), QRect(0, 50, 600, 450));
        w.resize(700, 400);
        QTest::qWait(50);
        QCOMPARE(w.Pe3do1->geometry(), QRect(0, 50, 600, 450));
        w.resize(401, 401);
        // 401×401 exceeds the limit both ways, so the chart follows: 401 wide and 401 - 50 = 351
        // high.
        QTRY_COMPARE(w.Pe3do1->geometry(), QRect(0, 50, 401, 351));
    }

    void axisLabelsAreDistinctNumbers_data()
    {
        QTest::addColumn<QString>("survey");
        QTest::addColumn<QList<short>>("range"); // V min, V max, H min, H max
        QTest::addColumn<QStringList>("hLabels");
        // A single H position is drawn as a two-row strip, so its axis shows 7 and 8. Two
        // positions give three labels.
        QTest::newRow("one position wide") << "hill" << QList<short>{3, 12, 7, 7} << QStringList{"7", "8"};
        QTest::newRow("two positions wide")
            << "hill" << QList<short>{3, 12, 7, 8} << QStringList{"7", "8", "9"};
        QTest::newRow("whole survey")
            << "hill" << QList<short>{0, 39, 0, 29} << QStringList{"0", "6", "12", "18", "24", "30"};
        QTest::newRow("readings a thousandth apart")
            << "close" << QList<short>{0, 39, 0, 29} << QStringList();
        QTest::newRow("flat readings") << "flat" << QList<short>{0, 39, 0, 29} << QStringList();
        QTest::newRow("readings near the largest float")
            << "huge" << QList<short>{0, 39, 0, 29} << QStringList();
    }

    // No axis shows the same number twice, and an axis of positions shows whole positions only,
    // one label for each at most.
    void axisLabelsAreDistinctNumbers()
    {
        QFETCH(QString, survey);
        QFETCH(QList<short>, range);
        QFETCH(QStringList, hLabels);
        // These surveys replace the hill for this row only; init reloads the hill for the next
        // one.
        if (survey == "close")
            loadReadings([](int v, int h) { return 20 + 0.001 * ((v + h) % 10); });
        else if (survey == "flat")
            loadReadings([](int, int) { return 5.0; });
        else if (survey == "huge")
            loadReadings([](int v, int h) { return 1e38 + 3e36 * (v + h); });
        frm3D w;
        setRange(w, range[0], range[1], range[2], range[3]);
        QVERIFY(w.RefreshPlot());
        const Q3DSurface *graph = w.Pe3do1->graph();
        QVERIFY(graph);

        const QList<const QValue3DAxis *> axes{graph->axisX(), graph->axisY(), graph->axisZ()};
        for (const QValue3DAxis *axis : axes) {
            const QStringList labels = axis->labels();
            const QString shown = axis->title() + ": " + labels.join(' ');
            QVERIFY2(labels.size() >= 2, qPrintable(shown));
            QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
            for (const QString &label : labels) {
                bool isNumber = false;
                const double value = label.toDouble(&isNumber);
                // Each label must parse as a finite number of at most ten characters, and the
                // labels must be distinct.
                QVERIFY2(isNumber && std::isfinite(value) && label.size() <= 10, qPrintable(shown));
                if (axis != graph->axisY())
                    QVERIFY2(value == std::round(value), qPrintable(shown));
            }
            if (axis != graph->axisY())
                QVERIFY2(labels.size() <= axis->max() - axis->min() + 1, qPrintable(shown));
        }
        if (!hLabels.isEmpty())
            QCOMPARE(graph->axisZ()->labels(), hLabels);
    }

    // The surface shows the colour table's own colours: no light darkens it or adds white.
    void surfaceShowsTheTablesOwnColours()
    {
        frm3D w;
        setRange(w, 0, 39, 0, 29);
        w.ColorScale = 2; // red 192 and blue 0 in every entry
        w.RefreshPlot();
        QVERIFY(showAndWait(w));
        const Q3DTheme *theme = w.Pe3do1->graph()->activeTheme();
        // With directional light at 0 and ambient light at 1, shading cannot darken the colours or
        // add a highlight.
        QCOMPARE(theme->lightStrength(), 0.0f);
        QCOMPARE(theme->ambientLightStrength(), 1.0f);

        const QImage image = w.Pe3do1->renderImage(QSize(480, 400));
        int coloured = 0, inTable = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Background, grid and labels are shades of grey.
                if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) < 40)
                    continue;
                ++coloured;
                if (std::abs(c.red() - 192) <= 6 && c.blue() <= 6)
                    ++inTable;
            }
        QVERIFY2(coloured > 5000, qPrintable(QString::number(coloured)));
        // At least 97% of the coloured pixels must lie within 6 of red 192 with blue at most 6,
        // the colour scale's own values.
        QVERIFY2(inTable >= coloured * 97 / 100, qPrintable(QString("%1 of %2").arg(inTable).arg(coloured)));
    }

    void plotAndLabelsFitTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("opening size") << QSize(483, 451);
        QTest::newRow("wide") << QSize(1000, 450);
        QTest::newRow("tall") << QSize(483, 800);
        QTest::newRow("large") << QSize(1100, 760);
    }

    // The whole plot, labels included, lies inside the chart, with labels larger than the
    // graph's own at the opening size and never smaller on screen in a larger window.
    void plotAndLabelsFitTheWindow()
    {
        QFETCH(QSize, size);
        frm3D w;
        setRange(w, 0, 39, 0, 29);
        w.RefreshPlot();
        w.resize(size);
        QVERIFY(showAndWait(w));
        Q3DSurface *graph = w.Pe3do1->graph();
        // The graph takes the window's width only after layout; rendering before that would check
        // the old size.
        QTRY_COMPARE(graph->width(), size.width());
        const QImage image = graph->renderToImage(0, graph->size());
        QVERIFY(!image.isNull());
        // The band is 3 pixels, and any pixel in it that is not exactly white fails the test.
        QVERIFY(!touchesTheEdges(image, 3));
        const double points = graph->activeTheme()->font().pointSizeF();
        if (size == QSize(483, 451))
            QVERIFY2(points >= 36, qPrintable(QString::number(points)));
        // 36 points is required at the opening size only; every size needs at least 12.
        QVERIFY2(points >= 12, qPrintable(QString::number(points)));
    }

    void singleRowIsDrawnAsAStrip()
    {
        frm3D w;
        setRange(w, 3, 12, 7, 7);
        w.RefreshPlot();
        QVERIFY(showAndWait(w));
        const QSurfaceDataProxy *proxy = w.Pe3do1->adapter()->series()->dataProxy();
        // H 7 alone yields two rows, at z 7 and 8, so the strip has an area; V 3..12 gives 10
        // columns.
        QCOMPARE(proxy->rowCount(), 2);
        QCOMPARE(proxy->columnCount(), 10);
        QCOMPARE(proxy->itemAt(0, 0)->z(), 7.0f);
        QCOMPARE(proxy->itemAt(1, 0)->z(), 8.0f);
    }

    void chartIsKeptBetweenWindows()
    {
        SurfaceChart chart;
        // A QPointer becomes null if the graph is deleted, so the checks after the first window
        // closes prove the graph still exists.
        QPointer<Q3DSurface> graph;
        {
            frm3D first(nullptr, &chart);
            setRange(first, 0, 39, 0, 29);
            first.RefreshPlot();
            QVERIFY(showAndWait(first));
            graph = first.Pe3do1->graph();
            QVERIFY(graph);
            QCOMPARE(graph.data(), chart.graph());
            // The camera is turned away so that the next window's fresh view can be told apart.
            graph->scene()->activeCamera()->setXRotation(-120);
            first.close();
        }
        // Handed back hidden and on its own, not taken down with the window.
        QVERIFY(graph);
        QVERIFY(!graph->isVisible());
        QCOMPARE(graph->parent(), nullptr);

        frm3D second(nullptr, &chart);
        QCOMPARE(second.Pe3do1->graph(), graph.data());
        // Taking the chart over resets the camera to an X rotation of 40, whatever the last window
        // left.
        QCOMPARE(graph->scene()->activeCamera()->xRotation(), 40.0f); // a fresh view
        setRange(second, 0, 9, 0, 9);
        second.RefreshPlot();
        QVERIFY(showAndWait(second));
        QCOMPARE(second.Pe3do1->adapter()->series()->dataProxy()->rowCount(), 10);
        QVERIFY(!second.Pe3do1->renderImage(QSize(200, 150)).isNull());
    }

    void readingsTooLargeForTheChartAreRefused()
    {
        frm3D w;
        setRange(w, 0, 39, 0, 29);
        QVERIFY(w.RefreshPlot());
        QVERIFY(showAndWait(w));
        const Q3DSurface *graph = w.Pe3do1->graph();
        const QSurfaceDataProxy *proxy = w.Pe3do1->adapter()->series()->dataProxy();
        const float top = graph->axisY()->max();

        // A new survey, with a reading beyond a float, arrives while the window is open.
        SurveyGrid &grid = Global::state().surveyGrid;
        const double kept = grid.at(20, 15);
        // 1e39 is beyond the largest float, so REFRESH must refuse the range.
        grid.set(20, 15, 1e39);
        // Queues the Ok answer for the warning box the refresh raises.
        m_dialogs.answer(UserDialogs::Ok);
        QTest::mouseClick(w.cmdRefresh, Qt::LeftButton);
        // The hill's reading is put back right after the click, so the grid holds the hill again
        // for the checks that follow.
        grid.set(20, 15, kept);

        QCOMPARE(m_dialogs.messages.size(), 1);
        const RecordingDialogs::Message m = m_dialogs.messages.first();
        QVERIFY2(
            m.text.startsWith("The selected range holds a reading too large for the 3-D plot: 1E+39 at V 20, "
                              "H 15."),
            qPrintable(m.text));
        QCOMPARE(m.title, QString("Quorvane"));
        QCOMPARE(m.icon, UserDialogs::Icon::Warning);
        // The chart keeps the last plot: every value it holds is finite.
        QCOMPARE(graph->axisY()->max(), top);
        QCOMPARE(proxy->rowCount(), 30);
        for (int r = 0; r < proxy->rowCount(); ++r)
            for (int c = 0; c < proxy->columnCount(); ++c)
                QVERIFY(std::isfinite(proxy->itemAt(r, c)->y()));
        // The last accepted plot is kept: 40 × 30 = 1200 readings.
        QCOMPARE(w.lastPlot().Y.size(), 1200);
    }

    void backwardsRangeDoesNotFail()
    {
        frm3D w;
        // Minimum above maximum on both axes must give an empty surface with zero rows, not a
        // failure.
        setRange(w, 40, 10, 30, 5);
        w.RefreshPlot();
        QVERIFY(showAndWait(w));
        QCOMPARE(w.Pe3do1->adapter()->series()->dataProxy()->rowCount(), 0);
    }
};

QUORVANE_TEST_MAIN(tst_frm3D)
#include "tst_frm3d.moc"
