/*
 * Tests RangePanel, which ties the four range boxes, the points caption, the Auto Range box, both
 * scrollbars and the PLOT button to the survey in Global::state(), and opens frm3D through the
 * global dialogs. PanelWindow builds those widgets, and Seen is used as the exec hook to read back
 * what the plot window held. loadSurvey must run before a PLOT click, because cmdPlot3D_Click
 * reads the shared grid and extent. init clears the recorder and cleanup fails the test if the
 * recorder counted any unexpected dialog.
 */
#include "chartview.h"
#include "frm3d.h"
#include "global.h"
#include "rangepanel.h"
#include "recordingdialogs.h"
#include "sessionstate.h"
#include "testenv.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <memory>

// The panel's controls as the main window lays them out.
struct PanelWindow
{
    // Builds the widgets with the start texts 0..88. The caption "7225" is only the starting text
    // and is not a count, because 89 by 89 gives 7921 once the panel recounts.
    PanelWindow()
    {
        chkAutoRange = new QCheckBox(QStringLiteral("Auto Range"), &window);
        txtMinHz = new QLineEdit(QStringLiteral("0"), &window);
        txtMaxHz = new QLineEdit(QStringLiteral("88"), &window);
        txtMinVt = new QLineEdit(QStringLiteral("0"), &window);
        txtMaxVt = new QLineEdit(QStringLiteral("88"), &window);
        lblPoints = new QLabel(QStringLiteral("7225"), &window);
        cmdPlot3D = new QPushButton(QStringLiteral("PLOT"), &window);
        HScroll1 = new QScrollBar(Qt::Horizontal, &window);
        VScroll1 = new QScrollBar(Qt::Vertical, &window);
        // With a window 20 wide, 108 is the largest start that keeps the end at 127 (108..127).
        for (QScrollBar *s : {HScroll1, VScroll1})
            s->setRange(0, 108);
        chkAutoRange->setGeometry(8, 20, 93, 17);
        txtMinHz->setGeometry(8, 60, 41, 19);
        txtMaxHz->setGeometry(56, 60, 41, 19);
        txtMinVt->setGeometry(8, 96, 41, 19);
        txtMaxVt->setGeometry(56, 96, 41, 19);
        lblPoints->setGeometry(8, 132, 133, 21);
        cmdPlot3D->setGeometry(8, 160, 133, 25);
        HScroll1->setGeometry(150, 200, 200, 17);
        VScroll1->setGeometry(360, 10, 17, 200);
        window.resize(400, 240);
        // The panel is made last and wraps widgets that already exist. Members are destroyed in
        // reverse order, so this unique_ptr frees the panel before the window and its boxes.
        panel = std::make_unique<RangePanel>(chkAutoRange, txtMinHz, txtMaxHz, txtMinVt, txtMaxVt, lblPoints,
                                             cmdPlot3D, HScroll1, VScroll1);
    }

    QStringList texts() const
    {
        return {txtMinHz->text(), txtMaxHz->text(), txtMinVt->text(), txtMaxVt->text()};
    }
    // Both this check and boxesDisabled need all four boxes to agree, so a mixed state makes both
    // false.
    bool boxesEnabled() const
    {
        return txtMinHz->isEnabled() && txtMaxHz->isEnabled() && txtMinVt->isEnabled() &&
               txtMaxVt->isEnabled();
    }
    bool boxesDisabled() const
    {
        return !txtMinHz->isEnabled() && !txtMaxHz->isEnabled() && !txtMinVt->isEnabled() &&
               !txtMaxVt->isEnabled();
    }

    QWidget window;
    QCheckBox *chkAutoRange;
    QLineEdit *txtMinHz, *txtMaxHz, *txtMinVt, *txtMaxVt;
    QLabel *lblPoints;
    QPushButton *cmdPlot3D;
    QScrollBar *HScroll1, *VScroll1;
    std::unique_ptr<RangePanel> panel;
};

// What the plot window held when it was run.
struct Seen
{
    // Used as the exec hook. It returns Rejected for any dialog that is not a frm3D, so that exec
    // ends as if it were cancelled. Otherwise it records the window's ranges, colour settings and
    // point count, and returns Accepted.
    int take(QDialog &d)
    {
        const auto *f = qobject_cast<frm3D *>(&d);
        isFrm3D = f != nullptr;
        if (!f)
            return QDialog::Rejected;
        range = {f->minrow,     f->maxrow,     f->mincol,     f->maxcol,
                 f->ViewMinRow, f->ViewMaxRow, f->ViewMinCol, f->ViewMaxCol};
        colorScale = f->ColorScale;
        invertColors = f->InvertColors;
        // The size of the last plot's X data is the number of points the window actually rebuilt.
        points = int(f->lastPlot().X.size());
        graphs.append(f->Pe3do1->graph());
        return QDialog::Accepted;
    }

    bool isFrm3D = false;
    QList<short> range; // minrow, maxrow, mincol, maxcol, then the view ranges in that order
    short colorScale = -1;
    bool invertColors = false;
    int points = 0;
    // These pointers are only compared, to tell whether two windows used the same chart.
    QList<const void *> graphs;
};

class tst_RangePanel : public QObject
{
    Q_OBJECT

private:
    RecordingDialogs m_dialogs;

    // A survey with readings over V minV..maxV, H minH..maxH, with its extent.
    static void loadSurvey(int minV, int maxV, int minH, int maxH)
    {
        // The grid is shared through Global::state() and persists between tests, so it is cleared
        // first. Each reading is 5 + v, so every reading is above 0.
        SessionState &s = Global::state();
        s.surveyGrid.clear();
        for (int v = minV; v <= maxV; ++v)
            for (int h = minH; h <= maxH; ++h)
                s.surveyGrid.set(v, h, 5.0 + v);
        // The panel reads this extent, not the grid, when it checks a typed range.
        s.dataExtent = computeExtent(s.surveyGrid);
    }

private slots:
    void initTestCase() { Global::setDialogs(&m_dialogs); }
    void init() { m_dialogs.clear(); }
    void cleanup() { QCOMPARE(m_dialogs.unexpected, 0); }

    void typingDigitsOnly()
    {
        PanelWindow w;
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QLineEdit *box = w.txtMaxHz;
        box->setFocus();
        box->selectAll();
        // The letters and the dot are dropped, so only "12" is left.
        QTest::keyClicks(box, "1a2.");
        QCOMPARE(box->text(), QString("12"));
        // H 0..12 gives 13, and V 0..88 gives 89, so 13 * 89 = 1157. Non-negative counts get a
        // leading space.
        QCOMPARE(w.lblPoints->text(), QString(" 1157")); // 13 by 89
        QTest::keyClicks(box, "-+ 3");
        QCOMPARE(box->text(), QString("123"));
        // A box holds at most three digits.
        QTest::keyClick(box, '4'); // a fourth digit
        QCOMPARE(box->text(), QString("123"));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); // no pasting by keyboard
        QCOMPARE(box->text(), QString("123"));
        // Backspace passes the digit filter and removes the 3. Then Home and Delete remove the
        // leading 1, which leaves 3 * 89 = 267.
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QString("12"));
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(box->text(), QString("2"));
        QCOMPARE(w.lblPoints->text(), QString(" 267"));
    }

    void focusSelectsTheText_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("tab") << false;
        QTest::newRow("mouse") << true;
    }

    void focusSelectsTheText()
    {
        QFETCH(bool, byMouse);
        PanelWindow w;
        w.window.show();
        // Focus events only arrive once the window is active, so the test waits for that.
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // Focus is put on another box first, so that the later focus on txtMaxVt is a real change.
        w.txtMinHz->setFocus();
        w.txtMaxVt->setText("88");
        if (byMouse)
            QTest::mouseClick(w.txtMaxVt, Qt::LeftButton, {}, QPoint(3, 5));
        else
            w.txtMaxVt->setFocus(Qt::TabFocusReason);
        // QTRY because the selection may only appear after pending events have been processed.
        QTRY_COMPARE(w.txtMaxVt->selectedText(), QString("88"));
    }

    // The main window takes its children down in the order they were made: the boxes go
    // before the panel, which still watches them while they are being destroyed.
    void boxesGoBeforeThePanel()
    {
        auto w = std::make_unique<PanelWindow>();
        // Giving the panel to the window makes the window's child destruction free it, after the
        // boxes that were created before it.
        w->panel->setParent(&w->window);
        // QPointer turns null when the panel is deleted, so the test can see that.
        const QPointer<RangePanel> panel = w->panel.release();
        w->window.show();
        w->window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w->window));
        w->txtMaxVt->setFocus();
        QTRY_VERIFY(w->txtMaxVt->hasFocus());
        // A key press while the box has focus, so that the box is in the middle of an edit when
        // the teardown starts.
        QTest::keyClick(w->txtMaxVt, '7');
        // Destroying the window destroys the boxes and then the panel, and this must not crash.
        w.reset();
        QVERIFY(!panel);
    }

    void autoRangeFollowsTheMap()
    {
        PanelWindow w;
        // The H scrollbar drives the H boxes and the V scrollbar drives the V boxes. 40 and 15
        // give the windows 40..59 and 15..34, and 20 * 20 = 400.
        w.HScroll1->setValue(40);
        w.VScroll1->setValue(15);
        w.chkAutoRange->click();
        QCOMPARE(w.texts(), (QStringList{"40", "59", "15", "34"}));
        QVERIFY(w.boxesDisabled());
        QCOMPARE(w.lblPoints->text(), QString(" 400"));
        QVERIFY(w.cmdPlot3D->isEnabled());

        // While Auto Range is ticked, each scrollbar move rewrites only its own pair of boxes.
        w.HScroll1->setValue(108);
        QCOMPARE(w.texts(), (QStringList{"108", "127", "15", "34"}));
        w.VScroll1->setValue(0);
        QCOMPARE(w.texts(), (QStringList{"108", "127", "0", "19"}));
        QCOMPARE(w.lblPoints->text(), QString(" 400"));

        // After the untick, scrollbar moves no longer reach the boxes.
        w.chkAutoRange->click(); // untick: the values stay and can be edited
        QCOMPARE(w.texts(), (QStringList{"108", "127", "0", "19"}));
        QVERIFY(w.boxesEnabled());
        w.HScroll1->setValue(3);
        QCOMPARE(w.texts(), (QStringList{"108", "127", "0", "19"}));
    }

    void surveyLoadSetsTheBoxes()
    {
        PanelWindow w;
        // The extent is read in box order: H 0..40 and V 2..60. That gives 41 * 59 = 2419.
        w.panel->surveyLoaded(DataExtent{0, 40, 2, 60});
        QCOMPARE(w.texts(), (QStringList{"0", "40", "2", "60"}));
        QCOMPARE(w.lblPoints->text(), QString(" 2419"));

        // No reading above 0: 128 and 0 in each pair.
        w.panel->surveyLoaded(DataExtent{128, 0, 128, 0});
        // (0 - 128 + 1) squared is 16129, which is over the 8000 limit, so PLOT is disabled.
        QCOMPARE(w.texts(), (QStringList{"128", "0", "128", "0"}));
        QCOMPARE(w.lblPoints->text(), QString(" 16129 too many"));
        QVERIFY(!w.cmdPlot3D->isEnabled());

        // With Auto Range ticked, a survey load ignores the extent and follows the scrollbars. H 7
        // gives 7..26, and V (still 0) gives 0..19.
        w.HScroll1->setValue(7);
        w.chkAutoRange->setChecked(true);
        w.panel->surveyLoaded(DataExtent{0, 40, 2, 60});
        QCOMPARE(w.texts(), (QStringList{"7", "26", "0", "19"}));
    }

    void programTextAlwaysRecounts()
    {
        PanelWindow w;
        QCOMPARE(w.lblPoints->text(), QString("7225"));
        // The text "0" is the same as before, but setting it through the panel still recounts: 89
        // * 89 = 7921.
        w.panel->setBoxText(w.txtMinHz, "0");
        QCOMPARE(w.lblPoints->text(), QString(" 7921"));
    }

    void plotTypedRangeOpensTheWindow()
    {
        // The readings cover V 2..60 and H 0..40. The typed range is wider: 81 * 91 = 7371 points.
        loadSurvey(2, 60, 0, 40);
        PanelWindow w;
        w.txtMinVt->setText("0");
        w.txtMaxVt->setText("80");
        w.txtMinHz->setText("0");
        w.txtMaxHz->setText("90");
        QCOMPARE(w.lblPoints->text(), QString(" 7371"));
        Seen seen;
        m_dialogs.onExec([&](QDialog &d) { return seen.take(d); });
        // Colour scale 2 and inverted colours are passed straight through to the window.
        w.panel->cmdPlot3D_Click(2, true);
        QVERIFY(seen.isFrm3D);
        // Rows are H and columns are V. The data bounds are cut to the readings (H 0..40, V
        // 2..60), but the view keeps the typed 0..90 and 0..80.
        QCOMPARE(seen.range, (QList<short>{0, 40, 2, 60, 0, 90, 0, 80}));
        QCOMPARE(seen.colorScale, short(2));
        QCOMPARE(seen.invertColors, true);
        QCOMPARE(seen.points, 59 * 41); // rebuilt before it is shown
        QCOMPARE(m_dialogs.execWindows, QList<QString>{"frm3D"});
        QVERIFY(m_dialogs.messages.isEmpty());
    }

    void plotAutoRangeFitsTheReadings()
    {
        // A 3 by 3 block at V 3..5 and H 10..12. With Auto Range and both scrollbars at 0, the
        // window is 0..19 on each axis.
        loadSurvey(3, 5, 10, 12);
        PanelWindow w;
        w.chkAutoRange->setChecked(true);
        Seen seen;
        m_dialogs.onExec([&](QDialog &d) { return seen.take(d); });
        w.panel->cmdPlot3D_Click(1, false);
        // The bounds fit the readings inside the window, and the view equals the data bounds: 3 *
        // 3 = 9 points.
        QCOMPARE(seen.range, (QList<short>{10, 12, 3, 5, 10, 12, 3, 5}));
        QCOMPARE(seen.points, 9);

        // The next PLOT opens a new window on the same chart.
        m_dialogs.onExec([&](QDialog &d) { return seen.take(d); });
        w.panel->cmdPlot3D_Click(1, false);
        QCOMPARE(seen.graphs.size(), 2);
        QVERIFY(seen.graphs[0]);
        // Both windows report the same graph pointer.
        QCOMPARE(seen.graphs[1], seen.graphs[0]);
    }

    void plotRefusesWithAMessage_data()
    {
        QTest::addColumn<bool>("autoRange");
        QTest::addColumn<QStringList>("texts"); // H min, H max, V min, V max
        QTest::addColumn<int>("scroll");
        // Scrollbar 60 puts the H window at 60..79, which is past the readings at H 5..40.
        QTest::newRow("no reading in the map window") << true << QStringList() << 60;
        QTest::newRow("V minimum above the data") << false << QStringList{"0", "40", "61", "70"} << 0;
        QTest::newRow("H maximum below the data") << false << QStringList{"0", "1", "0", "70"} << 0;
        // The two reversed pairs multiply to a positive count, so the panel accepts them, but PLOT
        // still refuses.
        QTest::newRow("reversed on both axes") << false << QStringList{"50", "10", "80", "40"} << 0;
    }

    void plotRefusesWithAMessage()
    {
        QFETCH(bool, autoRange);
        QFETCH(QStringList, texts);
        QFETCH(int, scroll);
        loadSurvey(2, 60, 5, 40);
        PanelWindow w;
        w.HScroll1->setValue(scroll);
        w.chkAutoRange->setChecked(autoRange);
        if (!autoRange) {
            w.txtMinHz->setText(texts[0]);
            w.txtMaxHz->setText(texts[1]);
            w.txtMinVt->setText(texts[2]);
            w.txtMaxVt->setText(texts[3]);
        }
        QVERIFY(w.cmdPlot3D->isEnabled()); // the panel lets all of these through
        // Queues Ok for the warning, so the recorder does not count it as unexpected.
        m_dialogs.answer(UserDialogs::Ok);
        w.panel->cmdPlot3D_Click(1, false);
        QCOMPARE(m_dialogs.messages.size(), 1);
        const RecordingDialogs::Message m = m_dialogs.messages.first();
        QCOMPARE(m.text, QString("There is no data in the selected range."));
        QCOMPARE(m.title, QString("Quorvane"));
        QCOMPARE(m.icon, UserDialogs::Icon::Warning);
        QCOMPARE(m.buttons, int(UserDialogs::Ok));
        QVERIFY(m_dialogs.execWindows.isEmpty());
    }

    void plotOfReadingsTooLargeForTheChartIsRefused()
    {
        loadSurvey(2, 60, 0, 40);
        // 2.5e39 is above the largest float (about 3.4e38). The message names it by V 30 and H 7,
        // the order in which set takes them.
        Global::state().surveyGrid.set(30, 7, 2.5e39);
        PanelWindow w;
        m_dialogs.answer(UserDialogs::Ok);
        w.panel->cmdPlot3D_Click(1, false);
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(
            m_dialogs.messages.first().text,
            QString("The selected range holds a reading too large for the 3-D plot: 2.5E+39 at V 30, H 7. "
                    "The plot can show readings up to 3.40282346638529E+38."));
        QVERIFY(m_dialogs.execWindows.isEmpty());
    }

    void singleRowSurvey()
    {
        loadSurvey(7, 7, 0, 40);
        PanelWindow w;
        m_dialogs.answer(UserDialogs::Ok);
        w.panel->cmdPlot3D_Click(1, false); // typed 0..88: the readings span one V only
        QCOMPARE(m_dialogs.messages.size(), 1);

        // Auto Range accepts a single V row that the typed range refused.
        w.chkAutoRange->setChecked(true);
        Seen seen;
        m_dialogs.onExec([&](QDialog &d) { return seen.take(d); });
        w.panel->cmdPlot3D_Click(1, false);
        QCOMPARE(m_dialogs.execWindows.size(), 1);
        // The window at 0..19 cuts H 0..40 down to 20 columns of the one V row, so 20 points.
        QCOMPARE(seen.range, (QList<short>{0, 19, 7, 7, 0, 19, 7, 7}));
        QCOMPARE(seen.points, 20);
    }
};

QUORVANE_TEST_MAIN(tst_RangePanel)
#include "tst_rangepanel.moc"
