/*
 * Tests the Views window and its controller on a generated survey served by a fake host. File
 * dialogs and messages go through a recording dialogs object, which answers each dialog with a
 * queued handler or reply. `init` rebuilds the host's grid, path and controls before every test,
 * because tests change them. `cleanup` fails any test that opened a dialog it had not queued an
 * answer for. The tests cover revision counting in `ShownSurvey`, zooming and hit-testing in
 * `ViewsController`, drawing each mode, clicks and the wheel, saving a view, and the empty state.
 */
#include "fakehost.h"
#include "georeference.h"
#include "global.h"
#include "recordingdialogs.h"
#include "shownsurvey.h"
#include "surveygrid.h"
#include "testenv.h"
#include "textfit.h"
#include "viewswindow.h"

#include <QChart>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {
// A hill on a slope over 100 by 90 positions, one row without readings.
void fillSurvey(SurveyGrid &grid)
{
    // Rows v 0..89 and columns h 0..99 rise by 0.05 per column, with a peak of 15 centred on h 50,
    // v 30. For example, at (v 30, h 50) the value is 30 + 2.5 + 15 = 47.5. Row 40 is set to 0,
    // which the window treats as holding no reading.
    for (int v = 0; v < 90; ++v)
        for (int h = 0; h < 100; ++h)
            grid.set(v, h,
                     v == 40 ? 0
                             : 30 + 0.05 * h +
                                   15 * std::exp(-((h - 50) * (h - 50) + (v - 30) * (v - 30)) / 80.0));
}
} // namespace

class tst_ViewsWindow : public QObject
{
    Q_OBJECT

    RecordingDialogs m_dialogs;
    FakeHost m_host;
    ShownSurvey m_shown;

    // Queues a handler for the next dialog that runs. It treats that dialog as a file dialog,
    // selects path in it and accepts it, so the save button receives that path.
    void pick(const QString &path)
    {
        m_dialogs.onExec([path](QDialog &d) {
            static_cast<QFileDialog &>(d).selectFile(path);
            return int(QDialog::Accepted);
        });
    }

private slots:
    void init()
    {
        m_dialogs.clear();
        // Routes every dialog the window opens through the recorder, so no real dialog blocks the
        // test.
        Global::setDialogs(&m_dialogs);
        // The grid is rebuilt from empty because other tests change single readings or clear it.
        m_host.grid = SurveyGrid();
        fillSurvey(m_host.grid);
        m_host.path = QDir::current().filePath(QStringLiteral("hill.txt"));
        m_host.controls = MapControls();
        m_host.controls.scale = 2;
    }

    // Any dialog that arrived without a queued answer counts as unexpected and fails the test that
    // caused it.
    void cleanup() { QCOMPARE(m_dialogs.unexpected, 0); }

    // The revision grows, and changed() comes, only when the survey, file or slot changed.
    void shownSurveyRevision()
    {
        ShownSurvey shown;
        QSignalSpy changed(&shown, &ShownSurvey::changed);
        // The first follow reports a change and sets revision 1; following the same host again
        // reports none.
        QVERIFY(shown.follow(m_host));
        QVERIFY(!shown.follow(m_host));
        QCOMPARE(shown.revision(), quint64(1));
        m_host.grid.set(5, 5, 99);
        QVERIFY(shown.follow(m_host));
        // Slot 1 counts as unchanged here, while slot 2 is a change. This gives three changes in
        // all: first sight, the edited reading, and the new slot.
        QVERIFY(!shown.follow(m_host.grid, m_host.path, 1));
        QVERIFY(shown.follow(m_host.grid, m_host.path, 2));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(shown.revision(), quint64(3));
    }

    // Zooming keeps the survey point under the cursor where it is, at any factor.
    void zoomKeepsThePointUnderTheCursor()
    {
        ViewsController c;
        QVERIFY(c.setSurvey(m_host.grid, Georeference(), PictureSettings()));
        // The grid is 100 by 90 positions, so 500/100 = 5 and 400/90 ≈ 4.44. The smaller factor
        // wins, and the picture fills the full 400 height.
        c.fit(QSizeF(500, 400));
        QCOMPARE(c.target().height(), 400.0);
        for (const auto &[at, factor] :
             {std::pair{QPointF(123.4, 321.0), 2.0}, std::pair{QPointF(400, 20), 0.3},
              std::pair{QPointF(260, 200), 1000.0}}) {
            // The survey coordinate under at is (at - offset) / scale. It must come out the same
            // before and after the zoom.
            const QPointF before = (at - c.offset()) / c.scale();
            c.zoomAt(at, factor);
            const QPointF after = (at - c.offset()) / c.scale();
            QVERIFY(std::abs(before.x() - after.x()) < 1e-9 && std::abs(before.y() - after.y()) < 1e-9);
        }
        // The factors multiply to 600 over the fitted scale, which drives the scale to its
        // ceiling; the point under the cursor still stays fixed once clamped.
        QCOMPARE(c.scale(), ViewsController::MaxScale);
        c.pan(QPointF(10, -5));
        const QPointF corner = c.target().topLeft();
        // One pixel inside the picture's top-left corner is position (0, 0); one pixel outside is
        // no position at all.
        QCOMPARE(c.positionAt(corner + QPointF(1, 1)), std::optional<QPoint>(QPoint(0, 0)));
        QCOMPARE(c.positionAt(corner - QPointF(1, 1)), std::nullopt);
    }

    // Each mode draws something of its own; the controls of the mode show.
    void eachModeDrawn()
    {
        ViewsWindow w(m_host, m_shown);
        w.show();
        w.refresh();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.emptyNote()->isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral("Views - hill.txt"));
        auto *mode = w.findChild<QComboBox *>(QStringLiteral("viewMode"));
        QList<QImage> pictures;
        // For each mode the drawn canvas must differ from every earlier mode's canvas. Only the
        // group boxes of that mode are enabled: traces for mode 3, contours for 4, relief for 1
        // and 2.
        for (int i = 0; i < mode->count(); ++i) {
            mode->setCurrentIndex(i);
            QCOMPARE(int(w.controller().settings().mode), i);
            QVERIFY(w.controller().error().isEmpty());
            const QImage picture = w.canvas()->grab().toImage();
            QVERIFY2(!pictures.contains(picture), qPrintable(mode->currentText()));
            pictures << picture;
            QCOMPARE(w.findChild<QGroupBox *>(QStringLiteral("tracesBox"))->isEnabled(), i == 3);
            QCOMPARE(w.findChild<QGroupBox *>(QStringLiteral("contoursBox"))->isEnabled(), i == 4);
            QCOMPARE(w.findChild<QGroupBox *>(QStringLiteral("reliefBox"))->isEnabled(), i == 1 || i == 2);
            QVERIFY2(textsThatDoNotFit(w).isEmpty(), qPrintable(textsThatDoNotFit(w).join('\n')));
        }
        // The contour layer is still built after the loop has moved past mode 4.
        QCOMPARE(int(w.controller().layers().contours.empty()), 0);
    }

    // A click picks the position: the read-out and both profiles follow it; the wheel zooms
    // about the cursor.
    void profileFollowsAClickAndWheelZooms()
    {
        ViewsWindow w(m_host, m_shown);
        w.show();
        w.refresh();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const ViewsController &c = w.controller();
        // Maps position (h, v) to the canvas pixel at the centre of its cell, so a click falls
        // clearly inside it.
        auto centre = [&](int h, int v) {
            return (c.offset() + QPointF(h + 0.5, v + 0.5) * c.scale()).toPoint();
        };
        QTest::mouseClick(w.canvas(), Qt::LeftButton, Qt::NoModifier, centre(50, 30));
        QCOMPARE(c.selected(), std::optional<QPoint>(QPoint(50, 30)));
        // The peak reads 47.5, so the read-out begins "47.".
        QVERIFY2(w.readout()->text().startsWith(QStringLiteral("V 30, H 50: 47.")),
                 qPrintable(w.readout()->text()));
        const QList<QAbstractSeries *> series = w.profileChart()->series();
        auto *row = static_cast<QLineSeries *>(series[0]);
        auto *column = static_cast<QLineSeries *>(series[1]);
        QCOMPARE(row->count(), 100);
        // The column through h 50 covers all 90 rows except row 40, which has no reading.
        QCOMPARE(column->count(), 89); // row 40 holds no reading
        QCOMPARE(row->at(50).y(), m_host.grid.at(30, 50));
        QCOMPARE(row->name(), QStringLiteral("Row V 30"));

        // A click on row 40 shows "no reading" and clears the row profile.
        QTest::mouseClick(w.canvas(), Qt::LeftButton, Qt::NoModifier, centre(7, 40));
        QCOMPARE(w.readout()->text(), QStringLiteral("V 40, H 7: no reading"));
        QCOMPARE(row->count(), 0);

        const QPoint at = centre(20, 60);
        const double scale = c.scale();
        // An angle delta of 240 rotates the wheel away from the user, which must raise the scale.
        // The position under the cursor must stay the same.
        QWheelEvent wheel(at, w.canvas()->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.canvas(), &wheel);
        QVERIFY(c.scale() > scale);
        QCOMPARE(c.positionAt(at), std::optional<QPoint>(QPoint(20, 60)));
    }

    // Save view writes each format through the write rule; the survey itself is refused.
    void saveView()
    {
        ViewsWindow w(m_host, m_shown);
        w.refresh();
        auto *mode = w.findChild<QComboBox *>(QStringLiteral("viewMode"));
        // Mode 3 draws traces, which is why the saved SVG is expected to hold a polyline.
        mode->setCurrentIndex(3);
        for (const char *name : {"view.png", "view.svg", "view.pdf"}) {
            pick(QDir::current().filePath(QLatin1String(name)));
            w.findChild<QPushButton *>(QStringLiteral("saveView"))->click();
            QVERIFY2(QFileInfo(QLatin1String(name)).size() > 0, name);
        }
        QFile svg(QStringLiteral("view.svg"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QVERIFY(svg.readAll().contains("<polyline"));
        QVERIFY(m_dialogs.messages.isEmpty());

        // The survey file gets known contents, so the test can prove afterwards that saving over
        // it changed nothing.
        QFile survey(m_host.path);
        QVERIFY(survey.open(QIODevice::WriteOnly));
        survey.write("1,2,3\r\n");
        survey.close();
        pick(m_host.path);
        // The refusal message is answered with Ok. Exactly one message must appear, and the file
        // keeps its bytes.
        m_dialogs.answer(UserDialogs::Ok);
        w.findChild<QPushButton *>(QStringLiteral("saveView"))->click();
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY(survey.open(QIODevice::ReadOnly));
        QCOMPARE(survey.readAll(), QByteArray("1,2,3\r\n"));
    }

    // With no path and an empty grid, the window shows its empty note instead of its content, and
    // the title has no file name.
    void emptyWithoutSurvey()
    {
        m_host.path.clear();
        m_host.grid = SurveyGrid();
        ShownSurvey shown;
        ViewsWindow w(m_host, shown);
        w.show();
        w.refresh();
        QVERIFY(w.emptyNote()->isVisible());
        QVERIFY(!w.content()->isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral("Views"));
    }
};

// Expands to the test runner's main for this class.
QUORVANE_TEST_MAIN(tst_ViewsWindow)
#include "tst_viewswindow.moc"
