/*
 * Drives the zoom window through ZoomWindowHolder against a fixed 128 by 128 survey and checks its
 * layout, its start state, its drawing, and the controls that redraw at once or wait for RESET.
 * Each test gets a fresh holder and parent widget from init. The colour table in the shared
 * SessionState is filled once in initTestCase, while init resets the survey, scale option, zoom
 * factor and reset flag, so tests do not depend on each other. Pixels are read from Shape1's image
 * at the centre of a grid position, which centreOf works out from the current Zoomer value, and
 * are compared with colours looked up in the same colour table. RecordingDialogs answers message
 * boxes and counts beeps, and cleanup fails any test that raised a dialog it did not expect.
 */
#include "colourtable.h"
#include "frmfullgrid.h"
#include "global.h"
#include "recordingdialogs.h"
#include "sessionstate.h"
#include "testenv.h"
#include "textfit.h"
#include "zoomcanvas.h"
#include "zoomwindowholder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <memory>

namespace {
// Readings 1..36 in a diagonal pattern, with a hole at V 2, H 3.
void loadSurvey(SessionState &s)
{
    s.surveyGrid.clear();
    // The reading at (v, h) cycles through 1..36 along each anti-diagonal. For example, (5, 7)
    // holds 1 + 12 = 13 and (0, 21) holds 22, values that the pixel checks below rely on.
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h)
            s.surveyGrid.set(v, h, 1 + (v + h) % 36);
    // A zero reading counts as no reading and is drawn black, as openingDrawsTheBlock checks.
    s.surveyGrid.set(2, 3, 0);
    // Zoom refuses to open when the active slot's path is kPleaseImportSurveyData, so slot 0 is
    // given a real path.
    s.activeSlot = 0;
    s.slotFilePath[0] = QStringLiteral("/surveys/field.txt");
}

QRgb pixelOf(frmFullGrid &w, const QPoint &p)
{
    // Reads the picture held by Shape1 rather than the screen, so the point must lie inside that
    // image.
    return w.Shape1->image().pixel(p);
}

// The pixel in the middle of grid position (v, h) for a block starting at 0, 0.
QPoint centreOf(const frmFullGrid &w, int v, int h)
{
    // The factor comes from the Zoomer position at call time, so the centre follows any zoom
    // change made beforehand. At the start position 5 the factor is 3.
    const ZoomGeometry g = ZoomGeometry::forFactor(zoomFactorForPosition(w.Zoomer->value()));
    // Worked in units of fifteen per pixel, like the layout table below, from an origin 32 units
    // right and 8 units down, then truncated to whole pixels.
    return QPoint(int((32 + (h + 0.5) * g.cellWidth) / 15), int((8 + (v + 0.5) * g.cellHeight) / 15));
}

QRgb colourOf(int index, int scale)
{
    // Colour for an index on one of the scales 0..2 (the Option1 buttons), converted with toQRgb
    // so it compares directly with image pixels.
    return ColourTable::toQRgb(Global::state().colourTable.at(index, scale), 0);
}
} // namespace

class tst_frmFullGrid : public QObject
{
    Q_OBJECT

private:
    // Set as the global dialogs in initTestCase. answer() queues the reply to the next message,
    // and its unexpected count must stay zero, which cleanup checks after every test.
    RecordingDialogs m_dialogs;
    std::unique_ptr<QWidget> m_main; // stands in for the main window
    std::unique_ptr<ZoomWindowHolder> m_holder;
    // Counts calls of the redraw callback handed to the holder. Closing the zoom window must make
    // exactly one.
    int m_mainRedraws = 0;

private slots:
    void initTestCase()
    {
        Global::setDialogs(&m_dialogs);
        SessionState &s = Global::state();
        // Filled once for the whole run, because init never touches the colour table.
        s.colourTable.fill();
        s.colourTable.fillLegendScales();
    }

    void init()
    {
        SessionState &s = Global::state();
        loadSurvey(s);
        s.zoomScaleOption = 0;
        s.zoomFactor = 1;
        s.zoomResetInProgress = 0;
        m_dialogs.clear();
        m_main = std::make_unique<QWidget>();
        m_main->setObjectName(QStringLiteral("frmMain"));
        m_mainRedraws = 0;
        // The callback captures this, so the holder must not outlive the test object; cleanup
        // resets it after every test.
        m_holder = std::make_unique<ZoomWindowHolder>(m_main.get(), [this] { ++m_mainRedraws; });
    }

    void cleanup()
    {
        // The holder is reset before the widget it was given as parent.
        m_holder.reset();
        m_main.reset(); // takes the zoom window with it
        QCOMPARE(m_dialogs.unexpected, 0);
    }

    void zoomWithoutSurveyOpensNothing()
    {
        // With the slot marked empty, FullGrid_Click beeps, shows one warning and creates no
        // window.
        Global::state().slotFilePath[0] = kPleaseImportSurveyData;
        m_dialogs.answer(UserDialogs::Ok);
        m_holder->FullGrid_Click();
        QCOMPARE(m_dialogs.beeps, 1);
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(m_dialogs.messages[0].text, QStringLiteral("Please import survey data"));
        QCOMPARE(m_dialogs.messages[0].title, QStringLiteral("Quorvane"));
        QCOMPARE(m_dialogs.messages[0].icon, UserDialogs::Icon::Warning);
        QVERIFY(!m_holder->existing());
    }

    void zoomLooksAtTheActiveSlot()
    {
        SessionState &s = Global::state();
        // Only the active slot is checked: an empty slot 1 refuses to open, and the filled slot 0
        // then opens.
        s.slotFilePath[1] = kPleaseImportSurveyData;
        s.activeSlot = 1;
        m_dialogs.answer(UserDialogs::Ok);
        m_holder->FullGrid_Click();
        QVERIFY(!m_holder->existing());
        s.activeSlot = 0;
        m_holder->FullGrid_Click();
        QVERIFY(m_holder->existing());
    }

    void controlsAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("pixels"); // twips / 15
        QTest::newRow("Shape1") << "Shape1" << QRect(100, 52, 674, 441);
        QTest::newRow("RefreshIt") << "RefreshIt" << QRect(8, 0, 73, 33);
        QTest::newRow("Inverter") << "Inverter" << QRect(96, 2, 117, 17);
        QTest::newRow("Text1") << "Text1" << QRect(296, 0, 49, 19);
        QTest::newRow("Label1") << "Label1" << QRect(336, 3, 217, 17);
        QTest::newRow("Label2") << "Label2" << QRect(560, 3, 217, 17);
        QTest::newRow("Slider2") << "Slider2" << QRect(120, 24, 667, 25);
        QTest::newRow("Option1(0)") << "Option1[0]" << QRect(8, 40, 17, 17);
        QTest::newRow("Option1(1)") << "Option1[1]" << QRect(24, 40, 17, 17);
        QTest::newRow("Option1(2)") << "Option1[2]" << QRect(40, 40, 17, 17);
        QTest::newRow("Zoomer") << "Zoomer" << QRect(24, 72, 33, 81);
        QTest::newRow("MultiplyGrid") << "MultiplyGrid" << QRect(8, 172, 21, 21);
        QTest::newRow("AddGrid") << "AddGrid" << QRect(44, 172, 21, 21);
        QTest::newRow("Slider1") << "Slider1" << QRect(0, 196, 26, 205);
        QTest::newRow("Slider4") << "Slider4" << QRect(36, 196, 26, 205);
        QTest::newRow("List1") << "List1" << QRect(4, 308, 81, 134);
        QTest::newRow("Sync") << "Sync" << QRect(4, 448, 65, 25);
        QTest::newRow("Label5") << "Label5" << QRect(4, 472, 65, 25);
    }
    void controlsAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, pixels);
        frmFullGrid &w = m_holder->window();
        // The window size is fixed and is checked again on every row.
        QCOMPARE(w.size(), QSize(792, 503));
        // Controls are found by object name, so the Option1 buttons carry names with bracketed
        // indices.
        auto *control = w.findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), pixels);
    }

    void startState()
    {
        frmFullGrid &w = m_holder->window();
        QVERIFY(!w.isVisible()); // made hidden until ZOOM shows it
        QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane- Map zoom display"));
        QVERIFY(!w.isModal());
        QVERIFY(w.RefreshIt->isDefault());
        QCOMPARE(w.RefreshIt->text(), QStringLiteral("RESET"));
        QCOMPARE(w.RefreshIt->toolTip(), QStringLiteral("Refresh grid screen"));
        QCOMPARE(w.Inverter->text(), QStringLiteral("MAGNETOMETER"));
        QVERIFY(!w.Inverter->isChecked());
        QCOMPARE(w.Label6->text(), QStringLiteral("CORRECTION"));
        QCOMPARE(w.Text1->text(), QStringLiteral("0"));
        QCOMPARE(w.Text1->toolTip(), w.Label6->toolTip());
        QCOMPARE(w.Label1->text(), QStringLiteral("Orig Value"));
        QCOMPARE(w.Label2->text(), QStringLiteral("New Value"));
        QCOMPARE(w.Label3->text(), QStringLiteral("Tones"));
        QCOMPARE(w.Label4->text(), QStringLiteral("ZOOM"));
        QCOMPARE(w.MultiplyGrid->text(), QStringLiteral("/"));
        QCOMPARE(w.AddGrid->text(), QStringLiteral("-"));
        QCOMPARE(w.Sync->text(), QStringLiteral("Sync ?"));
        QCOMPARE(w.Label5->text(), QStringLiteral("Wait"));
        QVERIFY(w.Option1[0]->isChecked());
        QCOMPARE(w.Option1[1]->toolTip(), QStringLiteral("As on main page"));

        struct Range
        {
            QSlider *slider;
            int min, max, value, page, tickInterval;
            QSlider::TickPosition ticks;
        };
        // Before the first drawing, Slider2 and Slider3 span the whole grid 0..127, and Zoomer
        // starts at 5 of 1..10.
        const Range ranges[] = {
            {w.Slider2, 0, 127, 0, 5, 0, QSlider::NoTicks},
            {w.Slider3, 0, 127, 0, 5, 0, QSlider::NoTicks},
            {w.Zoomer, 1, 10, 5, 1, 1, QSlider::TicksBothSides},
            {w.Slider1, 1, 20, 1, 5, 2, QSlider::TicksRight},
            {w.Slider4, 0, 250, 0, 5, 25, QSlider::TicksRight},
        };
        for (const Range &r : ranges) {
            QCOMPARE(r.slider->minimum(), r.min);
            QCOMPARE(r.slider->maximum(), r.max);
            QCOMPARE(r.slider->value(), r.value);
            QCOMPARE(r.slider->pageStep(), r.page);
            QCOMPARE(r.slider->tickPosition(), r.ticks);
            // The tick interval is compared only when ticks are drawn.
            if (r.ticks != QSlider::NoTicks)
                QCOMPARE(r.slider->tickInterval(), r.tickInterval);
        }
        QVERIFY(w.List1->isHidden());
        QCOMPARE(w.List1->count(), 0);
        QVERIFY(w.Sync->isHidden());
        QVERIFY(w.Label5->isHidden());
    }

    void openingDrawsTheBlock()
    {
        // Opening at Zoomer 5 sets zoomFactor 3 and narrows both centre sliders to 0..42.
        m_holder->FullGrid_Click();
        frmFullGrid *w = m_holder->existing();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(!w->isModal());
        QVERIFY(m_main->isHidden()); // ZOOM does not touch the main window
        QVERIFY(w->Label5->isHidden());
        QCOMPARE(Global::state().zoomFactor, 3.0);
        QCOMPARE(w->Slider2->minimum(), 0);
        QCOMPARE(w->Slider2->maximum(), 42);
        QCOMPARE(w->Slider3->maximum(), 42);
        QCOMPARE(w->Label1->text(), QStringLiteral("soil values Min = 1 Max = 36"));
        QCOMPARE(w->Label2->text(), QStringLiteral("filter values Min = 1 Max = 36"));
        QCOMPARE(w->statistics().soilMax, 36.0);
        // Focus goes to the correction box, so typing and Return work at once.
        QCOMPARE(w->focusWidget(), w->Text1);

        // Reading 1 + (v + h) % 36 at start controls has index (v + h) % 36 + 1, capped at 36.
        QCOMPARE(pixelOf(*w, centreOf(*w, 0, 0)), colourOf(1, 0));
        // (5, 7) holds 13, which maps to index 13 on scale 0.
        QCOMPARE(pixelOf(*w, centreOf(*w, 5, 7)), colourOf(13, 0));
        QCOMPARE(pixelOf(*w, centreOf(*w, 2, 3)), qRgb(0, 0, 0)); // no reading
        // What is on screen is the picture, also after being covered and uncovered.
        const QImage shown = w->Shape1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.pixel(centreOf(*w, 5, 7)), colourOf(13, 0));
    }

    void resetAfterMovingTheCentre()
    {
        m_holder->FullGrid_Click();
        frmFullGrid &w = *m_holder->existing();
        const QString before = w.Label1->text();
        // The end of the shrunk range moves the block by half its width.
        w.Slider2->setValue(42);
        QCOMPARE(w.Slider2->maximum(), 42); // moving does not redraw
        QTest::mouseClick(w.RefreshIt, Qt::LeftButton);
        // RESET redraws around the new centre. Value 42 shifts the horizontal range by 21 to
        // 21..63, while the untouched Slider3 stays at 0..42.
        QCOMPARE(w.Slider2->minimum(), 21);
        QCOMPARE(w.Slider2->maximum(), 63);
        QCOMPARE(w.Slider3->minimum(), 0);
        QCOMPARE(w.Slider3->maximum(), 42);
        // Column 21 is drawn first now: its reading at row 0 is 22.
        QCOMPARE(pixelOf(w, centreOf(w, 0, 0)), colourOf(22, 0));
        // Label1 is unchanged after the move; with readings cycling 1..36, every block has the
        // same range anyway.
        QCOMPARE(w.Label1->text(), before);
    }

    void enterRedrawsWithTheNewCorrection()
    {
        m_holder->FullGrid_Click();
        frmFullGrid &w = *m_holder->existing();
        w.Text1->setFocus();
        // Cleared first, because Text1 starts at "0" and keyClicks types at the cursor.
        w.Text1->setText(QString());
        QTest::keyClicks(w.Text1, QStringLiteral("30"));
        QCOMPARE(w.Label2->text(), QStringLiteral("filter values Min = 1 Max = 36")); // not yet
        QTest::keyClick(w.Text1, Qt::Key_Return);
        // Readings 1..36 less 30 are -29..6. Values below zero floor at 0, giving Min 0 and Max 6.
        QCOMPARE(w.Label2->text(), QStringLiteral("filter values Min = 0 Max = 6"));
        QCOMPARE(pixelOf(w, centreOf(w, 0, 0)), colourOf(0, 0)); // 1 - 30 floored: drawn, index 0
        QTest::keyClick(&w, Qt::Key_Escape);                     // no cancel button: stays open
        QVERIFY(w.isVisible());
    }

    void controlsThatRedraw()
    {
        m_holder->FullGrid_Click();
        frmFullGrid &w = *m_holder->existing();
        // Inverting draws reading 1 at (0, 0), index 1, as index 35.
        QTest::mouseClick(w.Inverter, Qt::LeftButton);
        QCOMPARE(pixelOf(w, centreOf(w, 0, 0)), colourOf(35, 0));

        // Zoomer 1 gives factor 1, so the centre sliders again span the full 0..127.
        w.Zoomer->setValue(1);
        QCOMPARE(Global::state().zoomFactor, 1.0);
        QCOMPARE(w.Slider2->maximum(), 127);
        QCOMPARE(w.Slider3->maximum(), 127);

        // Option1[2] stores scale 2 in the session state; the inversion from the click above stays
        // in force.
        QTest::mouseClick(w.Option1[2], Qt::LeftButton);
        QCOMPARE(Global::state().zoomScaleOption, short(2));
        QCOMPARE(pixelOf(w, centreOf(w, 0, 0)), colourOf(35, 2));
    }

    void clickingTheSelectedScaleRedrawsWithThePendingCorrection()
    {
        m_holder->FullGrid_Click();
        frmFullGrid &w = *m_holder->existing();
        QVERIFY(w.Option1[0]->isChecked());
        // setText sends no Return, so the correction is pending until the already checked button
        // is clicked again and still triggers a redraw.
        w.Text1->setText(QStringLiteral("30"));
        QCOMPARE(w.Label2->text(), QStringLiteral("filter values Min = 1 Max = 36")); // not yet
        QTest::mouseClick(w.Option1[0], Qt::LeftButton);
        QVERIFY(w.Option1[0]->isChecked());
        QCOMPARE(w.Label2->text(), QStringLiteral("filter values Min = 0 Max = 6"));
        QCOMPARE(pixelOf(w, centreOf(w, 0, 0)), colourOf(0, 0));
    }

    void textsFitTheirControls()
    {
        m_holder->FullGrid_Click();
        frmFullGrid &w = *m_holder->existing();
        // Checks the two captions at their widest expected text, not just the current one; any
        // misfits are listed in the failure message.
        const QStringList misfits =
            textsThatDoNotFit(w, {{w.Label1, QStringLiteral("soil values Min = 511 Max = 511")},
                                  {w.Label2, QStringLiteral("filter values Min = 36 Max = 10270")}});
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
    }

    void controlsThatWaitForReset()
    {
        m_holder->FullGrid_Click();
        frmFullGrid &w = *m_holder->existing();
        const QString label2 = w.Label2->text();
        // Each click toggles the operator caption, / to X and - to +.
        QTest::mouseClick(w.MultiplyGrid, Qt::LeftButton);
        QCOMPARE(w.MultiplyGrid->text(), QStringLiteral("X"));
        QTest::mouseClick(w.AddGrid, Qt::LeftButton);
        QCOMPARE(w.AddGrid->text(), QStringLiteral("+"));
        w.Slider1->setValue(2);
        w.Slider4->setValue(25);
        // Changing operators and sliders alone leaves the captions as they were.
        QCOMPARE(w.Label2->text(), label2);
        QTest::mouseClick(w.RefreshIt, Qt::LeftButton);
        // After RESET, readings 1..36 become 1 * 2 + 25 = 27 up to 36 * 2 + 25 = 97.
        QCOMPARE(w.Label2->text(), QStringLiteral("filter values Min = 27 Max = 97"));
        QTest::mouseClick(w.MultiplyGrid, Qt::LeftButton);
        QTest::mouseClick(w.AddGrid, Qt::LeftButton);
        // A second click on each button restores the start captions.
        QCOMPARE(w.MultiplyGrid->text(), QStringLiteral("/"));
        QCOMPARE(w.AddGrid->text(), QStringLiteral("-"));
    }

    void syncShowsAndHidesTheList()
    {
        // window() gives the window without showing it. Sync_Click works on it in that state and
        // shows the list.
        frmFullGrid &w = m_holder->window(); // hidden, as a download finds it
        w.List1->addItems({QStringLiteral("Sync"), QStringLiteral("corrections")});
        w.Sync->show();
        w.Sync_Click();
        QVERIFY(!w.List1->isHidden());
        m_holder->FullGrid_Click();
        // Once the window is shown, each Sync click flips the list's visibility.
        QTest::mouseClick(w.Sync, Qt::LeftButton);
        QVERIFY(!w.List1->isVisible());
        QTest::mouseClick(w.Sync, Qt::LeftButton);
        QVERIFY(w.List1->isVisible());
    }

    void noRedrawWhileTheDownloadResets()
    {
        m_holder->FullGrid_Click();
        frmFullGrid &w = *m_holder->existing();
        w.Slider2->setValue(30);
        w.Slider1->setValue(7);
        w.Zoomer->setValue(9);
        w.Sync->show();
        w.List1->show();
        const QString label1 = w.Label1->text();
        Global::state().surveyGrid.clear(); // a redraw would now give empty captions

        Global::state().zoomResetInProgress = 1;
        // While the flag is set, PlotIt_Click draws nothing, so the caption keeps its old text.
        w.PlotIt_Click();
        QCOMPARE(w.Label1->text(), label1);
        Global::state().zoomResetInProgress = 0;

        // resetForDownload returns Zoomer, Slider1, the centre sliders, Sync and List1 to their
        // start state without redrawing, and leaves the flag clear.
        w.resetForDownload();
        QCOMPARE(Global::state().zoomResetInProgress, 0);
        QCOMPARE(w.Label1->text(), label1);
        QCOMPARE(w.Zoomer->value(), 5);
        QCOMPARE(w.Slider1->value(), 1);
        QCOMPARE(w.Slider2->value(), 0);
        QCOMPARE(w.Slider2->maximum(), 127);
        QCOMPARE(w.Slider3->maximum(), 127);
        QVERIFY(w.Sync->isHidden());
        QVERIFY(w.List1->isHidden());
        // The first RESET afterwards draws the cleared grid, with zero ranges and black for no
        // reading.
        QTest::mouseClick(w.RefreshIt, Qt::LeftButton);
        QCOMPARE(w.Label1->text(), QStringLiteral("soil values Min = 0 Max = 0"));
        QCOMPARE(w.Label2->text(), QStringLiteral("filter values Min = 0 Max = 0"));
        QCOMPARE(pixelOf(w, centreOf(w, 0, 0)), qRgb(0, 0, 0));
    }

    void closingReturnsToTheMainWindow()
    {
        m_holder->FullGrid_Click();
        // QPointer turns null once the window is deleted, which shows that the close really
        // destroyed it.
        QPointer<frmFullGrid> w = m_holder->existing();
        w->Zoomer->setValue(2);
        w->List1->addItem(QStringLiteral("Sync"));
        QTest::mouseClick(w->Option1[1], Qt::LeftButton);
        // Closing brings the main window back and calls the redraw callback once.
        QVERIFY(w->close());
        QVERIFY(!m_holder->existing() || m_holder->existing()->isHidden());
        QVERIFY(m_main->isVisible());
        QCOMPARE(m_mainRedraws, 1);
        // Deletion is deferred, so flushing DeferredDelete events destroys the window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QVERIFY(!m_holder->existing());
        QCOMPARE(Global::state().zoomScaleOption, short(1)); // closing keeps it

        // A fresh window: start values, and the remembered scale both shown and drawn.
        m_holder->FullGrid_Click();
        frmFullGrid &again = *m_holder->existing();
        // The new window starts at Zoomer 5 with an empty list, not with the closed window's
        // values.
        QCOMPARE(again.Zoomer->value(), 5);
        QCOMPARE(again.List1->count(), 0);
        QVERIFY(again.Option1[1]->isChecked());
        // Reading 1 at (0, 0) is drawn with index 1 on the remembered scale 1.
        QCOMPARE(pixelOf(again, centreOf(again, 0, 0)), colourOf(1, 1));
    }
};

QUORVANE_TEST_MAIN(tst_frmFullGrid)
#include "tst_frmfullgrid.moc"
