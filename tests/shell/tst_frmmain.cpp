/*
 * Tests the main survey window's behaviour: layout, texts, redraws, scroll and range controls,
 * stored settings, status bar and survey loading. init gives each test a new frmMain over session
 * state reset by startValues, and a recording dialogs object and a fake clock placed in Global
 * first. cleanup deletes the window and checks that no unscripted dialog appeared and no override
 * cursor was left. Tests write readings straight into Global::state().surveyGrid and redraw, or
 * write survey text files and call InputSamples. Those that raise dialogs script the answers in
 * advance with answer or onExec.
 */
#include "errorcodes.h"
#include "fakeclock.h"
#include "frmmain.h"
#include "frmshowerror.h"
#include "global.h"
#include "mainloadsequence.h"
#include "mainmapwidget.h"
#include "panelstatusbar.h"
#include "recordingdialogs.h"
#include "sessionstate.h"
#include "settingsstore.h"
#include "shapewidget.h"
#include "shutdownsequence.h"
#include "testenv.h"
#include "textfit.h"
#include "userdialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <cmath>
#include <memory>

namespace {
// A made-up resistance survey: a gentle background, two wall lines, a ditch and a pit.
void fillDemoSurvey(SurveyGrid &grid)
{
    // The grid is cleared first, so cells the loops do not set keep no reading from an earlier
    // test.
    grid.clear();
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h) {
            // Background from a smooth wave plus a small repeating ripple; for example h 2, v 0
            // gives 14 + 4·sin(2/9)·1 + (14 % 5)·0.6 = 14 + 0.88 + 2.4 = 17.28 before the features
            // below.
            double x = 14 + 4 * std::sin(h / 9.0) * std::cos(v / 7.0) + ((h * 7 + v * 13) % 5) * 0.6;
            // One wall runs down columns 6–7 over rows 3–16 and the other along rows 3–4 over
            // columns 6–15; where they cross, the single condition adds 14 only once.
            if ((h >= 6 && h <= 7 && v >= 3 && v <= 16) || (v >= 3 && v <= 4 && h >= 6 && h <= 15))
                x += 14;
            // The ditch is a diagonal band three cells wide where h is v + 1 to v + 3; the cell at
            // h 2, v 0 falls in it, so 17.28 becomes 9.28 and is stored as 9.
            if (std::abs(h - v - 2) <= 1)
                x -= 8;
            // Offsets of one step in each direction give a squared distance of at most 2, and two
            // steps give at least 4, so the pit is the 3×3 block centred on h 14, v 12.
            if ((h - 14) * (h - 14) + (v - 12) * (v - 12) <= 3)
                x += 20;
            // The grid is indexed row v first, then column h, and each value is rounded to a whole
            // number before it is stored.
            grid.set(v, h, std::round(x));
        }
}

// Resets the shared session so each test starts from the same state: no readings, an empty extent,
// a freshly filled colour table, scale 0, zoom 1 and not loading from a download.
void startValues()
{
    SessionState &s = Global::state();
    s.surveyGrid.clear();
    s.dataExtent = DataExtent{};
    s.colourTable = ColourTable();
    s.colourTable.fill();
    s.mainScaleOption = 0;
    s.zoomFactor = 1;
    s.loadingFromDownload = 0;
    // Every slot gets the no-file marker as its path and name and an empty folder, so no earlier
    // test's file is still chosen.
    for (int slot = 0; slot < SessionState::SlotCount; ++slot) {
        s.slotFilePath[slot] = kNoFileSelectedYet;
        s.slotFileName[slot] = kNoFileSelectedYet;
        s.slotFolder[slot].clear();
    }
    s.currentDrive = QStringLiteral("/");
    s.errorContext.clear();
    s.errorAdvice.clear();
    // The error context, advice and code are emptied, so tests that check currentError.code after
    // a failed load see only that load's error.
    s.currentError = AppError{};
    // The file-loading tests put their path in slotFilePath[1] and rely on slot 1 being the active
    // one.
    s.activeSlot = 1;
    s.savedSlot = 2;
}

// Writes the bytes to a file named relative to the current folder and returns its absolute path,
// or an empty string when the file cannot be opened for writing.
QString writeSurvey(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(bytes);
    return QFileInfo(f).absoluteFilePath();
}

// The Window role of the palette is what the tests compare as a control's background colour.
QColor backgroundOf(const QWidget *w)
{
    return w->palette().color(QPalette::Window);
}

// A pointer move given straight to the widget. QTest::mouseMove moves the display's one
// pointer, which may lie over another test's window (the start-up splash covers the screen).
void moveMouse(QWidget *w, const QPoint &pos)
{
    // Only the local position and its matching global position are sent, with no button held, so
    // the map sees a plain hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}
} // namespace

// One object runs all the tests, so m_dialogs and m_clock last from test to test, while the window
// is rebuilt for each one.
class tst_frmMain : public QObject
{
    Q_OBJECT

    frmMain &w() { return *m_window; }
    // Writes straight into the session's grid, row v then column h; the map shows the value only
    // after the next redraw.
    void putReading(int v, int h, double x) { Global::state().surveyGrid.set(v, h, x); }

private slots:
    void init()
    {
        // The recording dialogs are emptied and installed in Global, together with the fake clock,
        // before the session reset and the window's creation, so that dialogs the window raises
        // are recorded rather than shown.
        m_dialogs.clear();
        Global::setDialogs(&m_dialogs);
        Global::setClock(&m_clock);
        startValues();
        m_window = new frmMain;
        // As the window's load does: legends, axis tips, then the stored scale (default 2).
        m_window->buildLegends();
        // selectOption1 comes last because it draws with the stored scale and needs the legends
        // and their colour table to exist.
        m_window->setAxisToolTips();
        m_window->selectOption1(2);
    }

    void cleanup()
    {
        // The window is deleted before the checks, so anything it raises or sets while being
        // destroyed is counted too.
        delete m_window;
        m_window = nullptr;
        // Any dialog that no answer or onExec callback scripted counts as unexpected, and the test
        // fails.
        QCOMPARE(m_dialogs.unexpected, 0);
        // A busy cursor left behind by a load or redraw, including one on an error path, fails the
        // test here.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void windowIsFixedCentredWithItsMenu()
    {
        QCOMPARE(w().windowTitle(), QStringLiteral("Quorvane V2.0"));
        w().show();
        // The window must be shown and exposed before its size and frame position can be checked.
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        QCOMPARE(w().centralWidget()->size(), QSize(796, 442));
        // Equal minimum and maximum sizes keep the window from being resized; its height is the
        // 442-pixel client area plus the menu bar.
        QCOMPARE(w().minimumSize(), w().maximumSize());
        QCOMPARE(w().height(), 442 + w().menuBar()->height());
        const Qt::WindowFlags flags = w().windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        const QPoint centre = w().screen()->availableGeometry().center();
        // The frame's centre may lie up to two pixels, counted along both axes together, from the
        // centre of the screen's available area.
        QVERIFY((w().frameGeometry().center() - centre).manhattanLength() <= 2);

        const QList<QMenu *> menus = {w().mnuFile, w().mnuOptions, w().mnuHelp};
        QCOMPARE(menus[0]->title(), QStringLiteral("File"));
        QCOMPARE(menus[1]->title(), QStringLiteral("Options"));
        QCOMPARE(menus[2]->title(), QStringLiteral("Help"));
        // Tools (the workbench) sits between Options and Help.
        QCOMPARE(w().menuBar()->actions().size(), 4);
        QCOMPARE(w().menuBar()->actions()[2], w().mnuTools->menuAction());
        const QList<QAction *> file = w().mnuFile->actions();
        QCOMPARE(file.size(), 4);
        QCOMPARE(file[0], w().mnuOpen);
        QCOMPARE(file[1], w().mnuPortReady);
        QVERIFY(file[2]->isSeparator());
        QCOMPARE(file[3], w().mnuExit);
        QCOMPARE(w().mnuOptions->actions(), QList<QAction *>{w().mnuSelectPort});
        QCOMPARE(w().mnuHelp->actions(), (QList<QAction *>{w().mnuUserGuide, w().mnuAbout}));
        const QList<QPair<QAction *, QString>> items = {
            {w().mnuOpen, QStringLiteral("Open")},
            {w().mnuPortReady, QStringLiteral("Enable Serial Port")},
            {w().mnuExit, QStringLiteral("Exit")},
            {w().mnuSelectPort, QStringLiteral("Select Port")},
            {w().mnuUserGuide, QStringLiteral("User guide")},
            {w().mnuAbout, QStringLiteral("About")}};
        // None of the menu items has a keyboard shortcut.
        for (const auto &[action, text] : items) {
            QCOMPARE(action->text(), text);
            QVERIFY(action->shortcut().isEmpty());
        }
        // Only these five object names are checked; mnuUserGuide's name is not among them.
        QCOMPARE(w().mnuOpen->objectName(), QStringLiteral("mnuOpen"));
        QCOMPARE(w().mnuPortReady->objectName(), QStringLiteral("mnuPortReady"));
        QCOMPARE(w().mnuExit->objectName(), QStringLiteral("mnuExit"));
        QCOMPARE(w().mnuSelectPort->objectName(), QStringLiteral("mnuSelectPort"));
        QCOMPARE(w().mnuAbout->objectName(), QStringLiteral("mnuAbout"));
    }

    void controlsStandAtTheirPlaces()
    {
        // Rectangles are relative to each widget's parent; chkAutoRange, txtMaxHz, txtMinVt,
        // lblPoints and cmdPlot3D sit inside Frame2, so their coordinates count from the frame.
        const QList<QPair<QWidget *, QRect>> places = {
            {w().Label2, {16, 8, 73, 17}},           {w().Option1[0], {12, 24, 17, 17}},
            {w().Option1[2], {60, 24, 17, 17}},      {w().MultiplyGrid, {96, 12, 21, 21}},
            {w().AddGrid, {132, 12, 21, 21}},        {w().Slider4, {88, 32, 25, 329}},
            {w().Slider1, {124, 32, 26, 329}},       {w().lblGraphValue, {200, 0, 89, 16}},
            {w().mapCells, {200, 16, 321, 321}},     {w().Label8[0], {200, 344, 17, 17}},
            {w().Label8[19], {504, 344, 17, 17}},    {w().Label8[20], {176, 16, 17, 17}},
            {w().Label8[39], {176, 320, 17, 17}},    {w().Label8[40], {176, 333, 17, 20}},
            {w().VScroll1, {160, 16, 17, 345}},      {w().HScroll1, {176, 360, 353, 17}},
            {w().Shape1, {472, 40, 1, 289}},         {w().lblCalculating, {276, 140, 169, 37}},
            {w().Label6, {160, 384, 377, 33}},       {w().RefreshIt, {528, 16, 89, 25}},
            {w().FullGrid, {528, 44, 89, 25}},       {w().chkGrid, {528, 76, 89, 17}},
            {w().chkInverter, {528, 116, 117, 17}},  {w().txtCorrection, {528, 160, 73, 19}},
            {w().Label7, {528, 224, 249, 17}},       {w().Label13, {528, 264, 249, 17}},
            {w().Label12, {528, 304, 249, 17}},      {w().Frame2, {640, 12, 149, 193}},
            {w().chkAutoRange, {8, 20, 93, 17}},     {w().txtMaxHz, {56, 60, 41, 19}},
            {w().txtMinVt, {8, 96, 41, 19}},         {w().lblPoints, {8, 132, 133, 21}},
            {w().cmdPlot3D, {8, 160, 133, 25}},      {w().StatusBar, {0, 422, 796, 20}},
            {w().picUnconnected, {16, 384, 36, 36}}, {w().picConnected, {40, 384, 36, 36}},
        };
        for (const auto &[widget, rect] : places) {
            // A failed QCOMPARE on rectangles shows only the two rectangles, so the widget's
            // object name is printed first to say which one is out of place.
            if (widget->geometry() != rect)
                qWarning() << widget->objectName();
            QCOMPARE(widget->geometry(), rect);
        }
        // Cells are numbered down each column: cell i is at column i / 20, row i % 20, on a
        // 16-pixel pitch with 17-pixel cells, so neighbours share a one-pixel edge; cell 19 is at
        // y 16 + 19·16 = 320 and cell 380 at x 200 + 19·16 = 504.
        QCOMPARE(w().mapCells->cellGeometry(0), QRect(200, 16, 17, 17));
        QCOMPARE(w().mapCells->cellGeometry(19), QRect(200, 320, 17, 17));
        QCOMPARE(w().mapCells->cellGeometry(380), QRect(504, 16, 17, 17));
        QCOMPARE(w().mapCells->cellGeometry(399), QRect(504, 320, 17, 17));
        for (QWidget *inFrame :
             {static_cast<QWidget *>(w().chkAutoRange), static_cast<QWidget *>(w().cmdPlot3D)})
            QCOMPARE(inFrame->parentWidget(), w().Frame2);
        // The map lies over the reference shape; "Calculating..." lies over the map.
        const QObjectList order = w().centralWidget()->children();
        // The children list follows the stacking order, so a later sibling is painted over an
        // earlier one.
        QVERIFY(order.indexOf(w().Shape1) < order.indexOf(w().mapCells));
        QVERIFY(order.indexOf(w().mapCells) < order.indexOf(w().lblCalculating));
    }

    void controlsCarryTheirTextsAndTips()
    {
        // The correction box and its label Label15 must carry the same tip.
        const QString correctionTip = QStringLiteral("Subtracts this value before implementing slider "
                                                     "correction values. Press Enter to activate new value");
        const QList<QPair<QWidget *, QString>> tips = {
            {w().Label2, QStringLiteral("Your choice for the map colour scaling")},
            {w().Slider1, QStringLiteral("Value multiply/divide")},
            {w().Slider4, QStringLiteral("Add/Subtract from value after multiplying or dividing")},
            {w().txtCorrection, correctionTip},
            {w().Label15, correctionTip},
            {w().chkInverter, QStringLiteral("Gives a negative result to map")},
            {w().chkData, QStringLiteral("Gives a numerical value to map for every survey block")},
            {w().RefreshIt, QStringLiteral("Updates the data map after any change")},
            {w().FullGrid, QStringLiteral("Displays in magnification the current survey data")},
            {w().GreyBlock[5], QStringLiteral("Grid scale value = 5")},
            {w().ColBlock32[0], QStringLiteral("Grid scale value = 0")},
            {w().ColShade[36], QStringLiteral("Grid scale value = 36")},
            {w().Label8[3],
             QStringLiteral("Displacement value to add to starting grid horizontal range value")},
            {w().Label8[25],
             QStringLiteral("Displacement value to add to starting grid vertical range value")},
        };
        // Label8 0–19 are the horizontal axis labels and 20–39 the vertical ones; their tips
        // differ, as entries 3 and 25 show.
        for (const auto &[widget, tip] : tips)
            QCOMPARE(widget->toolTip(), tip);

        // "/" and "-" are the starting modes of the two toggle buttons: divide by Slider1 and
        // subtract Slider4.
        QCOMPARE(w().MultiplyGrid->text(), QStringLiteral("/"));
        QCOMPARE(w().AddGrid->text(), QStringLiteral("-"));
        QCOMPARE(w().RefreshIt->text(), QStringLiteral("RESET"));
        QCOMPARE(w().FullGrid->text(), QStringLiteral("ZOOM"));
        QCOMPARE(w().chkGrid->text(), QStringLiteral("GRID"));
        QCOMPARE(w().chkData->text(), QStringLiteral("DATA"));
        QCOMPARE(w().chkInverter->text(), QStringLiteral("MAGNETOMETER"));
        QCOMPARE(w().Label15->text(), QStringLiteral("CORRECTION"));
        QCOMPARE(w().txtCorrection->text(), QStringLiteral("0"));
        QCOMPARE(w().lblCalculating->text(), QStringLiteral("Calculating..."));
        QCOMPARE(w().Label8[40]->text(), QStringLiteral("+"));
        // The axis labels show offsets 0 to 19 from the scroll position, so label 7 reads 7 and
        // label 39, the last vertical one, reads 19.
        QCOMPARE(w().Label8[7]->text(), QStringLiteral("7"));
        QCOMPARE(w().Label8[39]->text(), QStringLiteral("19"));
        QCOMPARE(w().Frame2->title(), QStringLiteral("3D Plot"));
        QCOMPARE(w().chkAutoRange->text(), QStringLiteral("Auto Range"));
        QCOMPARE(w().lblColRange->text(), QStringLiteral("Plot horizontal range..."));
        QCOMPARE(w().lblRowRange->text(), QStringLiteral("Plot vertical range..."));
        QCOMPARE(w().lblPnts->text(), QStringLiteral("Points (8000 max)"));
        QCOMPARE(w().lblPoints->text(), QStringLiteral("7225"));
        QCOMPARE(w().cmdPlot3D->text(), QStringLiteral("PLOT"));
        const QList<QPair<QLineEdit *, QString>> boxes = {
            {w().txtMinHz, "0"}, {w().txtMaxHz, "88"}, {w().txtMinVt, "0"}, {w().txtMaxVt, "88"}};
        // Each range box holds at most three characters, so a longer stored value is cut on
        // display.
        for (const auto &[box, text] : boxes) {
            QCOMPARE(box->text(), text);
            QCOMPARE(box->maxLength(), 3);
        }

        QVERIFY(w().RefreshIt->font().bold());
        QVERIFY(w().chkInverter->font().bold());
        QVERIFY(w().Frame2->font().bold());
        QVERIFY(!w().chkAutoRange->font().bold());
        // Label13, the survey location line, has a pink background; axis labels have a grey one.
        QCOMPARE(backgroundOf(w().Label13), QColor(255, 192, 192));
        QCOMPARE(backgroundOf(w().Label8[12]), QColor(192, 192, 192));

        QVERIFY(w().lblCalculating->isHidden());
        QVERIFY(w().picConnected->isHidden());
        QVERIFY(w().picUnconnected->isHidden());
        // Both connection pictures are 32×32 and must differ, so the COM panel can tell the two
        // states apart.
        QCOMPARE(w().picConnected->pixmap().size(), QSize(32, 32));
        QCOMPARE(w().picUnconnected->pixmap().size(), QSize(32, 32));
        QVERIFY(w().picConnected->pixmap().toImage() != w().picUnconnected->pixmap().toImage());
        // The data scan timer runs every 100 ms once started, but it is not running when the
        // window is built.
        QCOMPARE(w().tmrScanForData->interval(), 100);
        QVERIFY(!w().tmrScanForData->isActive());
        QCOMPARE(w().tmrScanForData->objectName(), QStringLiteral("tmrScanForData"));
        // init's selectOption1(2) leaves the third scale button checked.
        QVERIFY(w().Option1[2]->isChecked());
    }

    void cellsStartLightGreyAndEmpty()
    {
        // A window built here skips init's legend and scale steps, so it shows the cells exactly
        // as frmMain's constructor leaves them.
        frmMain fresh;
        for (const MapCell *cell : fresh.Label5) {
            QCOMPARE(cell->backColor(), QColor(224, 224, 224));
            QVERIFY(cell->caption().isEmpty());
            QVERIFY(cell->toolTip().isEmpty());
        }
    }

    void textsFitTheirControls()
    {
        // Nothing is cut off in whichever font stands in for the design fonts.
        const QStringList misfits = textsThatDoNotFit(
            w(), {{w().Label7, QStringLiteral("soil values Min = 511   Max = 511")},
                  {w().Label12, QStringLiteral("Filter values Min = 36  Max = 10270")},
                  {w().Label13, QStringLiteral("Survey location: Vert 108 to 127  Horiz 108 to 127")},
                  {w().lblGraphValue, QStringLiteral("H127,V127")},
                  {w().Label6, QStringLiteral("Quorvane survey = Imaging 25Dec26 14-03-59.txt")}});
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
        // Map cell captions hold at most two digits, the widest being 36, and must fit inside the
        // 17-pixel cell.
        QVERIFY(w().mapCells->fontMetrics().horizontalAdvance(QStringLiteral("36")) < 17);
    }

    void legendsAreBuiltAndStoreTheirScales()
    {
        const ColourTable &table = Global::state().colourTable;
        // Each legend has 37 blocks, indexes 0 to 36, and blocks at the same index have different
        // colours in each legend.
        QCOMPARE(backgroundOf(w().GreyBlock[0]), QColor(255, 255, 255));
        QCOMPARE(backgroundOf(w().GreyBlock[36]), QColor(75, 75, 75));
        QCOMPARE(backgroundOf(w().ColBlock32[13]), QColor(255, 255, 192));
        QCOMPARE(backgroundOf(w().ColBlock32[36]), QColor(0, 0, 192));
        QCOMPARE(backgroundOf(w().ColShade[36]), QColor(192, 75, 0));
        // Blocks are 20×9 on a 10-pixel pitch down from y 45, so block 36 is at y 45 + 360 = 405;
        // the three columns start at x 12, 35 and 59.
        QCOMPARE(w().GreyBlock[0]->geometry(), QRect(12, 45, 20, 9));
        QCOMPARE(w().GreyBlock[36]->geometry(), QRect(12, 405, 20, 9));
        QCOMPARE(w().ColBlock32[1]->geometry(), QRect(35, 55, 20, 9));
        QCOMPARE(w().ColShade[2]->geometry(), QRect(59, 65, 20, 9));
        QVERIFY(!w().ColShade[20]->isHidden());
        // Building the legends also fills the colour table, so the table's entries must match the
        // legend colours.
        QCOMPARE(table.at(0, ColourTable::GreyRamp), ColourTable::rgb(255, 255, 255));
        QCOMPARE(table.at(36, ColourTable::GreyRamp), ColourTable::rgb(75, 75, 75));
        QCOMPARE(table.at(36, ColourTable::ShadeRamp), ColourTable::rgb(192, 75, 0));
        // Entry 37 of the shade ramp holds a system colour rather than an RGB value.
        QCOMPARE(table.at(37, ColourTable::ShadeRamp), ColourTable::SystemGrayText);
    }

    void valueControlsRedraw()
    {
        putReading(0, 0, 4);
        // Before any slider or button is changed, the cell shows the raw reading, 4.
        w().PlotIt_Click();
        const MapCell &cell = *w().Label5[0];
        QCOMPARE(cell.toolTip(), QStringLiteral("4"));

        w().Slider1->setValue(3);
        // Sliders redraw at once: in divide mode 4 / 3 = 1.33, shown as 1.
        QCOMPARE(cell.toolTip(), QStringLiteral("1")); // 4 / 3
        QTest::mouseClick(w().MultiplyGrid, Qt::LeftButton);
        QCOMPARE(w().MultiplyGrid->text(), QStringLiteral("X"));
        // The toggle switches to multiply and redraws: 4 × 3 = 12.
        QCOMPARE(cell.toolTip(), QStringLiteral("12"));
        QTest::mouseClick(w().AddGrid, Qt::LeftButton);
        QCOMPARE(w().AddGrid->text(), QStringLiteral("+"));
        w().Slider4->setValue(10);
        // In add mode, moving Slider4 to 10 redraws: 12 + 10 = 22.
        QCOMPARE(cell.toolTip(), QStringLiteral("22"));
        // The soil line reports the raw readings and the filter line the values after the sliders;
        // one reading makes min and max equal.
        QCOMPARE(w().Label7->text(), QStringLiteral("soil values Min = 4   Max = 4"));
        QCOMPARE(w().Label12->text(), QStringLiteral("Filter values Min = 22  Max = 22"));

        w().chkInverter->click();
        // The inverter maps a value x to 36 − x, so 22 becomes 14.
        QCOMPARE(cell.toolTip(), QStringLiteral("14"));
        QCOMPARE(w().Label5[1]->backColor(), QColor(192, 255, 0)); // no reading: index 0's colour
        w().chkData->click();
        QCOMPARE(cell.caption(), QStringLiteral("14"));
        // With DATA ticked each cell's caption shows its value, and a cell without a reading shows
        // "-" with the tip "No Data".
        QCOMPARE(w().Label5[1]->caption(), QStringLiteral("-"));
        QCOMPARE(w().Label5[1]->toolTip(), QStringLiteral("No Data"));

        QTest::mouseClick(w().MultiplyGrid, Qt::LeftButton);
        QTest::mouseClick(w().AddGrid, Qt::LeftButton);
        QCOMPARE(w().MultiplyGrid->text(), QStringLiteral("/"));
        QCOMPARE(w().AddGrid->text(), QStringLiteral("-"));
        // Back in divide and subtract modes, 4 / 3 − 10 = −8.67 is floored at 0, and inverting 0
        // gives 36.
        QCOMPARE(cell.caption(), QStringLiteral("36")); // 4 / 3 - 10 floors at 0, then inverted

        w().Option1[0]->click();
        // Clicking a scale button stores its index as the session's main scale option and redraws
        // with that ramp.
        QCOMPARE(Global::state().mainScaleOption, short(0));
        QCOMPARE(cell.backColor(), QColor(75, 75, 75)); // grey of index 36
        QVERIFY(w().lblCalculating->isHidden());
    }

    void clickingTheSelectedScaleRedrawsWithThePendingCorrection()
    {
        putReading(0, 0, 12);
        w().PlotIt_Click();
        // The window is shown so the mouse click lands on a visible, exposed radio button.
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        // Setting the text directly does not redraw, so the cell still shows 12.
        w().txtCorrection->setText(QStringLiteral("5"));
        QCOMPARE(w().Label5[0]->toolTip(), QStringLiteral("12")); // no redraw yet
        // The calculating label is shown by hand so the check below proves the redraw hides it
        // again.
        w().lblCalculating->show();
        QVERIFY(w().Option1[2]->isChecked());
        // Clicking the radio button that is already checked leaves it checked but still redraws,
        // now taking the correction: 12 − 5 = 7.
        QTest::mouseClick(w().Option1[2], Qt::LeftButton);
        QVERIFY(w().Option1[2]->isChecked());
        QCOMPARE(w().Label5[0]->toolTip(), QStringLiteral("7"));
        QCOMPARE(w().Label12->text(), QStringLiteral("Filter values Min = 7  Max = 7"));
        QVERIFY(w().lblCalculating->isHidden());
    }

    void theLoadEndsWithADrawnMap_data()
    {
        // Values are strings because they are written to the settings store exactly as the load
        // reads them.
        QTest::addColumn<QString>("option1");
        QTest::addColumn<QString>("chkData");
        QTest::addColumn<QString>("caption");
        // Scale 0 and an empty DATA box are the window's own start states: nothing changes.
        QTest::newRow("scale 0, no DATA") << "0"
                                          << "0"
                                          << "";
        QTest::newRow("scale 0, DATA") << "0"
                                       << "1"
                                       << "-";
        // Scale 2 differs from the window's starting scale 0, so the load itself must switch
        // scales and redraw.
        QTest::newRow("scale 2, no DATA") << "2"
                                          << "0"
                                          << "";
    }

    void theLoadEndsWithADrawnMap()
    {
        QFETCH(QString, option1);
        QFETCH(QString, chkData);
        QFETCH(QString, caption);
        // The stored scale and DATA tick are written before the window is built, so the load
        // sequence reads this row's values.
        SettingsStore::store(StoredKeys::MainOption1, option1);
        SettingsStore::store(StoredKeys::MainChkData, chkData);
        frmMain fresh;
        QCOMPARE(MainLoadSequence(fresh).run(), MainLoadSequence::Result::Completed);
        QCOMPARE(Global::state().mainScaleOption, short(option1.toShort()));
        // The expected colour is the table's no-data entry for the loaded scale, turned into an
        // RGB value with the palette's disabled window-text colour given as toQRgb's second
        // argument.
        const QColor noData = QColor::fromRgb(
            ColourTable::toQRgb(Global::state().colourTable.at(ColourTable::NoDataIndex, option1.toInt()),
                                fresh.palette().color(QPalette::Disabled, QPalette::WindowText).rgb()));
        // startValues left the grid empty, so every cell must show "No Data", the row's caption
        // and the no-data colour.
        for (const MapCell *cell : fresh.Label5) {
            QCOMPARE(cell->toolTip(), QStringLiteral("No Data"));
            QCOMPARE(cell->caption(), caption);
            QCOMPARE(cell->backColor(), noData);
        }
        QCOMPARE(fresh.Label7->text(), QStringLiteral("soil values Min = 0   Max = 0"));
        QCOMPARE(fresh.Label12->text(), QStringLiteral("Filter values Min = 0  Max = 0"));
        // The stored scale and DATA tick are put back to 2 and 0, the values other tests build
        // their windows with.
        SettingsStore::store(StoredKeys::MainOption1, QStringLiteral("2"));
        SettingsStore::store(StoredKeys::MainChkData, QStringLiteral("0"));
    }

    void correctionTakesEffectAtTheNextRedraw()
    {
        putReading(0, 0, 12);
        w().PlotIt_Click();
        w().show();
        // The window must be active for the typed keys to reach the correction box.
        w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        w().txtCorrection->setFocus();
        // Selecting all first makes the typed 5 replace the starting 0.
        w().txtCorrection->selectAll();
        QTest::keyClicks(w().txtCorrection, QStringLiteral("5"));
        QTest::keyClick(w().txtCorrection, Qt::Key_Return);
        QCOMPARE(w().Label5[0]->toolTip(), QStringLiteral("12")); // Enter redraws nothing

        // The RESET click redraws with the correction now applied: 12 − 5 = 7.
        QTest::mouseClick(w().RefreshIt, Qt::LeftButton);
        QCOMPARE(w().Label5[0]->toolTip(), QStringLiteral("7"));
        // The click gives the button focus, so the test waits until focus is back on the
        // correction box; QTRY polls because focus can move after the click returns.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w().txtCorrection));
    }

    void gridBordersFollowTheBox()
    {
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        // The grid box starts unticked, so one click ticks it and every cell gains a border.
        w().chkGrid->click();
        for (const MapCell *cell : w().Label5)
            QVERIFY(cell->hasBorder());
        const QImage ticked = w().mapCells->grab().toImage();
        const QColor text = w().mapCells->palette().color(QPalette::WindowText);
        // Column 1 starts at x 16, the edge cell 0 shares with it, so with borders that pixel has
        // the text colour, while x 8 inside the cell does not.
        QCOMPARE(QColor(ticked.pixel(16, 8)), text);
        QVERIFY(QColor(ticked.pixel(8, 8)) != text);

        w().chkGrid->click();
        for (const MapCell *cell : w().Label5)
            QVERIFY(!cell->hasBorder());
        const QImage cleared = w().mapCells->grab().toImage();
        // Without borders the shared edge looks the same as the inside of the cell.
        QCOMPARE(cleared.pixel(16, 8), cleared.pixel(8, 8));
    }

    void scrollBarsMoveTheWindow()
    {
        // The reading lies at row 34, column 59, the bottom-right corner of a window scrolled to H
        // 40 and V 15.
        putReading(34, 59, 9);
        w().HScroll1->setValue(40);
        w().VScroll1->setValue(15);
        QCOMPARE(w().Label13->text(), QStringLiteral("Survey location: Vert 15 to 34  Horiz 40 to 59"));
        // Cell 399 is column 19, row 19, which reads H 40 + 19 = 59 and V 15 + 19 = 34.
        QCOMPARE(w().Label5[399]->toolTip(), QStringLiteral("9"));
        QCOMPARE(w().txtMinHz->text(), QStringLiteral("0")); // no auto range: boxes stay
        QCOMPARE(w().txtMaxVt->text(), QStringLiteral("88"));

        // Ticking auto range fills all four boxes from the current scroll position, which is why
        // the vertical minimum already shows 15.
        w().chkAutoRange->setChecked(true);
        w().HScroll1->setValue(108);
        // With auto range ticked each scroll move refills the boxes with the 20 shown cells: 108
        // to 127.
        QCOMPARE(w().txtMinHz->text(), QStringLiteral("108"));
        QCOMPARE(w().txtMaxHz->text(), QStringLiteral("127"));
        QCOMPARE(w().txtMinVt->text(), QStringLiteral("15")); // filled when ticked
        w().VScroll1->setValue(20);
        QCOMPARE(w().txtMinVt->text(), QStringLiteral("20"));
        QCOMPARE(w().txtMaxVt->text(), QStringLiteral("39"));
        QCOMPARE(w().Label13->text(), QStringLiteral("Survey location: Vert 20 to 39  Horiz 108 to 127"));
        // Both scroll bars end at 128 − 20 = 108, so the last window shows columns 108 to 127.
        QCOMPARE(w().HScroll1->maximum(), 108);
        QCOMPARE(w().VScroll1->maximum(), 108);
        QCOMPARE(w().HScroll1->pageStep(), 10);
    }

    void storedRangeComesBackAndIsStoredAsShown_data()
    {
        // An empty stored list means the keys are removed, so the defaults apply.
        QTest::addColumn<QStringList>("stored"); // txtMinVt, txtMaxVt, txtMinHz, txtMaxHz, AutoRange
        QTest::addColumn<QStringList>("texts");  // H min, H max, V min, V max
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("ticked");
        // Points equal (Hmax − Hmin + 1) × (Vmax − Vmin + 1): 89 × 89 = 7921 for 0 to 88; the
        // captions begin with a space.
        QTest::newRow("nothing stored")
            << QStringList() << QStringList{"0", "88", "0", "88"} << " 7921" << false;
        // The stored order is V min, V max, H min, H max, so H 0 to 40 and V 2 to 60 give 41 × 59
        // = 2419.
        QTest::newRow("typed range") << QStringList{"2", "60", "0", "40", "0"}
                                     << QStringList{"0", "40", "2", "60"} << " 2419" << false;
        // A ticked auto range replaces the stored boxes with the scroll window at 0, so 20 × 20 =
        // 400.
        QTest::newRow("auto range fills from the scroll bars")
            << QStringList{"2", "60", "0", "40", "1"} << QStringList{"0", "19", "0", "19"} << " 400" << true;
        // A box holding no number is shown as stored and the caption turns to "error".
        QTest::newRow("damaged text") << QStringList{"0", "88", "0", "abc", "0"}
                                      << QStringList{"0", "abc", "0", "88"} << " error" << false;
        // "1234" is cut to the box's three characters, "123"; 124 × 89 = 11036 exceeds the 8000
        // limit and gets "too many".
        QTest::newRow("too long for the box")
            << QStringList{"0", "88", "0", "1234", "0"} << QStringList{"0", "123", "0", "88"}
            << " 11036 too many" << false;
        // A tick value that is neither 0 nor 1 is read as unticked and produces one note; the
        // ranges give 10 × 10 = 100.
        QTest::newRow("damaged tick")
            << QStringList{"0", "9", "0", "9", "yes"} << QStringList{"0", "9", "0", "9"} << " 100" << false;
    }

    // The range panel's five keys are read by the load and written by the shutdown, nowhere else.
    void storedRangeComesBackAndIsStoredAsShown()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, texts);
        QFETCH(QString, caption);
        QFETCH(bool, ticked);
        using namespace StoredKeys;
        const QList<StoredKey> keys{MainTxtMinVt, MainTxtMaxVt, MainTxtMinHz, MainTxtMaxHz, MainAutoRange};
        // The keys are written through QSettings under the program title as both organisation and
        // application, as "section/key".
        QSettings store(kProgramTitle, kProgramTitle);
        for (int i = 0; i < keys.size(); ++i) {
            const QString key = QLatin1String(keys[i].section) + '/' + QLatin1String(keys[i].key);
            if (stored.isEmpty())
                store.remove(key);
            else
                store.setValue(key, stored[i]);
        }
        // The values are flushed so the store read below finds them.
        store.sync();

        // As the load's last stage puts them on the window, in its order.
        QStringList notes;
        // notes collects a message for each stored value the reader cannot use.
        const MainControlStates s = readStoredMainStates(&notes);
        w().setRangeBoxText(RangeBox::MinVt, s.txtMinVt);
        w().setRangeBoxText(RangeBox::MaxVt, s.txtMaxVt);
        w().setRangeBoxText(RangeBox::MinHz, s.txtMinHz);
        w().setRangeBoxText(RangeBox::MaxHz, s.txtMaxHz);
        w().setChkAutoRange(s.autoRange);
        QCOMPARE((QStringList{w().txtMinHz->text(), w().txtMaxHz->text(), w().txtMinVt->text(),
                              w().txtMaxVt->text()}),
                 texts);
        QCOMPARE(w().lblPoints->text(), caption);
        // PLOT is enabled only when the caption is a plain number, with no lowercase letter and no
        // "(".
        QCOMPARE(w().cmdPlot3D->isEnabled(), !caption.contains(QRegularExpression("[a-z(]")));
        QCOMPARE(w().chkAutoRange->isChecked(), ticked);
        // The boxes are disabled while auto range is ticked.
        for (QLineEdit *box : {w().txtMinHz, w().txtMaxHz, w().txtMinVt, w().txtMaxVt})
            QCOMPARE(box->isEnabled(), !ticked);
        // Only the "yes" tick produces a note; damaged or over-long texts do not.
        QCOMPARE(notes.size(), stored.value(4) == "yes" ? 1 : 0);

        // The shutdown stores the texts as they stand and the tick as a number.
        storeMainStates(w().controlStates());
        QCOMPARE((QStringList{SettingsStore::read(MainTxtMinHz), SettingsStore::read(MainTxtMaxHz),
                              SettingsStore::read(MainTxtMinVt), SettingsStore::read(MainTxtMaxVt)}),
                 texts);
        QCOMPARE(SettingsStore::read(MainAutoRange), QString(ticked ? "1" : "0"));
    }

    void mouseAndToolTipsReadTheCells()
    {
        // Cell 67 is column 3, row 7; with the window at H 40 and V 5 that is H 43, V 12, where
        // the reading 17 lies.
        putReading(12, 43, 17);
        w().HScroll1->setValue(40);
        w().VScroll1->setValue(5);
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        const QPoint centre = w().Label5[67]->rect().center();
        // A hover over the map writes that cell's position into lblGraphValue.
        moveMouse(w().mapCells, centre);
        QCOMPARE(w().lblGraphValue->text(), QStringLiteral("H43,V12"));

        // A tooltip event sent to the map at the cell's position shows that cell's own tip; QTRY
        // polls until the tip text appears.
        QHelpEvent help(QEvent::ToolTip, centre, w().mapCells->mapToGlobal(centre));
        QApplication::sendEvent(w().mapCells, &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("17"));
        const QPoint other = w().Label5[0]->rect().center();
        QHelpEvent help2(QEvent::ToolTip, other, w().mapCells->mapToGlobal(other));
        QApplication::sendEvent(w().mapCells, &help2);
        // Cell 0 is H 40, V 5, which has no reading.
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("No Data"));
        // The tip is hidden so it does not carry into the next test.
        QToolTip::hideText();
    }

    void statusBarPanels()
    {
        // Panels are looked up by key, in this order from left to right.
        QCOMPARE(w().StatusBar->keys(), (QStringList{"COM", "Status", "Date", "Time"}));
        QCOMPARE(w().StatusBar->panelRect(QStringLiteral("COM")).width(), 96);
        QCOMPARE(w().StatusBar->panelRect(QStringLiteral("Status")).width(), 503);
        QCOMPARE(w().StatusBar->panelRect(QStringLiteral("Time")).width(), 96);
        // The Time panel must end inside the 796-pixel client width.
        QVERIFY(w().StatusBar->panelRect(QStringLiteral("Time")).right() < 796);

        const QLocale locale;
        // Date and time panels show the fake clock's starting time in the locale's short formats.
        QCOMPARE(w().panelText(QStringLiteral("Date")),
                 locale.toString(QDate(2026, 12, 25), QLocale::ShortFormat));
        QCOMPARE(w().panelText(QStringLiteral("Time")),
                 locale.toString(QTime(14, 3, 59), QLocale::ShortFormat));
        // Advancing the fake clock two hours must reach the Time panel on its own, so the check is
        // polled.
        m_clock.advance(2 * 3600 * 1000);
        QTRY_COMPARE(w().panelText(QStringLiteral("Time")),
                     locale.toString(QTime(16, 3, 59), QLocale::ShortFormat));
        // The clock is a member shared by every test and init does not reset it, so its starting
        // time is put back here.
        m_clock.setNow(QDateTime(QDate(2026, 12, 25), QTime(14, 3, 59)));

        w().setPanelText(QStringLiteral("Status"), QStringLiteral("Port ready"));
        QCOMPARE(w().panelText(QStringLiteral("Status")), QStringLiteral("Port ready"));
        w().setPanelPicture(QStringLiteral("COM"), w().picConnected->pixmap());
        QCOMPARE(w().StatusBar->panelPicture(QStringLiteral("COM")).size(), QSize(32, 32));
        // An unknown key gives an empty string.
        QCOMPARE(w().panelText(QStringLiteral("nothing")), QString());

        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        QSignalSpy spy(&w(), &frmMain::panelDoubleClicked);
        // A double-click on a panel emits panelDoubleClicked with that panel's key, once for each
        // double-click.
        QTest::mouseDClick(w().StatusBar, Qt::LeftButton, {},
                           w().StatusBar->panelRect(QStringLiteral("Status")).center());
        QTest::mouseDClick(w().StatusBar, Qt::LeftButton, {},
                           w().StatusBar->panelRect(QStringLiteral("COM")).center());
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("Status"));
        QCOMPARE(spy[1][0].toString(), QStringLiteral("COM"));
    }

    void inputSamplesLoadsAndResetsTheWindow()
    {
        // Each line is one row v and each comma-separated value one column h, so row 0 holds 10,
        // 20, 30 and row 1 holds 40.
        const QString path = writeSurvey(QStringLiteral("two.txt"), "10,20,30\r\n40\r\n");
        SessionState &s = Global::state();
        s.slotFilePath[1] = path;
        // A reading outside the file's area must be cleared by the load.
        putReading(100, 100, 55); // an earlier survey
        w().HScroll1->setValue(40);
        w().VScroll1->setValue(15);
        w().InputSamples();

        // The load scrolls both bars back to 0.
        QCOMPARE(w().HScroll1->value(), 0);
        QCOMPARE(w().VScroll1->value(), 0);
        QCOMPARE(s.surveyGrid.at(100, 100), 0.0);
        QCOMPARE(s.dataExtent, computeExtent(s.surveyGrid));
        // The range boxes take the extent of the loaded data.
        QCOMPARE(w().txtMinHz->text(), QString::number(s.dataExtent.dataMinHz));
        QCOMPARE(w().txtMaxHz->text(), QString::number(s.dataExtent.dataMaxHz));
        QCOMPARE(w().txtMinVt->text(), QString::number(s.dataExtent.dataMinVt));
        QCOMPARE(w().txtMaxVt->text(), QString::number(s.dataExtent.dataMaxVt));
        QCOMPARE(w().Label13->text(), QStringLiteral("Survey location: Vert 0 to 19  Horiz 0 to 19"));
        // The error context holds the path being opened, even when the load succeeds.
        QCOMPARE(s.errorContext, path);
        QVERIFY(w().lblCalculating->isHidden());
        QVERIFY(m_dialogs.messages.isEmpty());

        QCOMPARE(w().txtMinHz->text(), QStringLiteral("0"));
        QCOMPARE(w().txtMaxHz->text(), QStringLiteral("2"));
        QCOMPARE(w().txtMinVt->text(), QStringLiteral("0"));
        QCOMPARE(w().txtMaxVt->text(), QStringLiteral("1"));
        // Cell 40 is column 2, row 0, and cell 1 is column 0, row 1.
        QCOMPARE(w().Label5[40]->toolTip(), QStringLiteral("30")); // H 2, V 0
        QCOMPARE(w().Label5[1]->toolTip(), QStringLiteral("36"));  // H 0, V 1: 40 cut to 36
        // The soil line gives the raw minimum and maximum, 10 and 40, not the values capped at 36.
        QCOMPARE(w().Label7->text(), QStringLiteral("soil values Min = 10   Max = 40"));
    }

    void inputSamplesWithAutoRangeFollowsTheMapWindow()
    {
        const QString path = writeSurvey(QStringLiteral("auto.txt"), "1,2\r\n");
        Global::state().slotFilePath[1] = path;
        // Ticking auto range disables the boxes, which then follow the scroll bars rather than the
        // data extent.
        w().chkAutoRange->setChecked(true);
        QVERIFY(!w().txtMinHz->isEnabled());
        w().HScroll1->setValue(30);
        w().VScroll1->setValue(50);
        QCOMPARE(w().txtMinHz->text(), QStringLiteral("30"));
        QCOMPARE(w().txtMaxVt->text(), QStringLiteral("69"));
        w().InputSamples();
        // The scroll bars' return to 0 refills the boxes of a ticked panel.
        QCOMPARE(w().txtMinHz->text(), QStringLiteral("0"));
        QCOMPARE(w().txtMaxHz->text(), QStringLiteral("19"));
        QCOMPARE(w().txtMinVt->text(), QStringLiteral("0"));
        QCOMPARE(w().txtMaxVt->text(), QStringLiteral("19"));
        // The 20 × 20 window gives 400 points.
        QCOMPARE(w().lblPoints->text(), QStringLiteral(" 400"));
        w().chkAutoRange->setChecked(false);
        QVERIFY(w().txtMinHz->isEnabled());
    }

    void inputSamplesFromDownloadLeavesTheRedrawToItsCaller()
    {
        // The cell shows 7 first, so the check after the load can prove no redraw happened.
        putReading(0, 0, 7);
        w().PlotIt_Click();
        QCOMPARE(w().Label5[0]->toolTip(), QStringLiteral("7"));
        Global::state().slotFilePath[1] = writeSurvey(QStringLiteral("empty.txt"), "");
        // With the download flag set, InputSamples loads without redrawing; the flag is cleared
        // right after.
        Global::state().loadingFromDownload = 1;
        w().InputSamples();
        Global::state().loadingFromDownload = 0;
        QCOMPARE(Global::state().surveyGrid.at(0, 0), 0.0);
        QCOMPARE(w().Label5[0]->toolTip(), QStringLiteral("7")); // not redrawn yet
        // An empty file leaves an empty extent, shown as minimum 128 and maximum 0.
        QCOMPARE(w().txtMinHz->text(), QStringLiteral("128"));
        QCOMPARE(w().txtMaxHz->text(), QStringLiteral("0"));
        // The redraw done by the caller then shows the cleared grid.
        w().RefreshIt_Click();
        QCOMPARE(w().Label5[0]->toolTip(), QStringLiteral("No Data"));
    }

    void inputSamplesShowsTheErrorWindowForAMissingFile()
    {
        SessionState &s = Global::state();
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("missing.txt"));
        s.slotFilePath[1] = path;
        putReading(3, 3, 5);
        w().HScroll1->setValue(40);
        // The callback runs while the error window is open; the checks sit in a void inner lambda
        // because QCOMPARE and QVERIFY return from the enclosing function, which here must return
        // an int.
        m_dialogs.onExec([&](QDialog &dialog) {
            // The window reports the failure and the path being opened.
            [&] {
                QCOMPARE(s.currentError.code, int(FileNotFound));
                QCOMPARE(static_cast<frmShowError &>(dialog).Label7->text(), path);
                // By the time the error window opens, the calculating label and the busy cursor
                // must both be gone.
                QVERIFY(w().lblCalculating->isHidden());
                QVERIFY(!QGuiApplication::overrideCursor());
            }();
            return int(QDialog::Accepted);
        });
        w().InputSamples();
        QCOMPARE(m_dialogs.execWindows, QList<QString>{QStringLiteral("frmShowError")});
        // The grid is cleared even though the file could not be opened, but the scroll bars and
        // range boxes are left as they were.
        QCOMPARE(s.surveyGrid.at(3, 3), 0.0);
        QCOMPARE(s.dataExtent, DataExtent{});
        QCOMPARE(w().HScroll1->value(), 40);
        QCOMPARE(w().txtMaxHz->text(), QStringLiteral("88"));
        QVERIFY(w().lblCalculating->isHidden());
    }

    void inputSamplesRefusesASlotThatDoesNotExist()
    {
        SessionState &s = Global::state();
        // Slot 7 is outside the session's slots, so the load reports a subscript error.
        s.activeSlot = 7;
        putReading(3, 3, 5);
        m_dialogs.onExec([&](QDialog &) {
            [&] { QCOMPARE(s.currentError.code, int(SubscriptOutOfRange)); }();
            return int(QDialog::Accepted);
        });
        w().InputSamples();
        QCOMPARE(m_dialogs.execWindows, QList<QString>{QStringLiteral("frmShowError")});
        QCOMPARE(s.surveyGrid.at(3, 3), 0.0);
        QVERIFY(w().lblCalculating->isHidden());
    }

    void inputSamplesOffersRetryWhenThePathIsGone()
    {
        SessionState &s = Global::state();
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("gone/survey.txt"));
        s.slotFilePath[1] = path;
        s.currentDrive = QStringLiteral("/");
        // Answers are used in order: Retry shows the same message again, then Cancel stops the
        // load.
        m_dialogs.answer(UserDialogs::Retry);
        m_dialogs.answer(UserDialogs::Cancel);
        w().InputSamples();
        QCOMPARE(m_dialogs.messages.size(), 2);
        for (const RecordingDialogs::Message &m : m_dialogs.messages) {
            QCOMPARE(m.title, QStringLiteral("Quorvane"));
            // The message is the text followed by a carriage return and the full path.
            QCOMPARE(m.text, QStringLiteral("Drive not ready for\r") + path);
            QCOMPARE(m.icon, UserDialogs::Icon::Warning);
            QCOMPARE(m.buttons, int(UserDialogs::Retry | UserDialogs::Cancel));
        }
        // After Cancel the slot's folder and the error context are set to the current drive.
        QCOMPARE(s.slotFolder[1], QStringLiteral("/"));
        QCOMPARE(s.errorContext, QStringLiteral("/"));
        QVERIFY(m_dialogs.execWindows.isEmpty());
        QVERIFY(w().lblCalculating->isHidden());
    }

    void inputSamplesStopsOnAnOverflow()
    {
        // The second line holds a number too large to accept, so loading stops there.
        const QString path = writeSurvey(QStringLiteral("huge.txt"), "1,2\r\n20000000\r\n");
        SessionState &s = Global::state();
        // Slot 0 is used here to show the load reads whichever slot is active.
        s.activeSlot = 0;
        s.slotFilePath[0] = path;
        m_dialogs.answer(UserDialogs::Ok);
        w().InputSamples();
        // The overflow gives one beep and one critical message with only an OK button.
        QCOMPARE(m_dialogs.beeps, 1);
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(m_dialogs.messages[0].icon, UserDialogs::Icon::Critical);
        QCOMPARE(m_dialogs.messages[0].buttons, int(UserDialogs::Ok));
        QVERIFY(m_dialogs.messages[0].text.startsWith(
            QStringLiteral("You have found a very large number of 20000000")));
        // Row 0 was stored before the overflow and stays in the grid, but the extent is not
        // computed.
        QCOMPARE(s.surveyGrid.at(0, 1), 2.0); // the lines before stay
        QCOMPARE(s.dataExtent, DataExtent{});
        QVERIFY(w().lblCalculating->isHidden());
    }

    // Saves a picture of the window with a survey loaded when QUORVANE_SCREENSHOT names a file.
    void screenshot()
    {
        SessionState &s = Global::state();
        // The demo survey fills all 128 × 128 cells, so every map cell has a colour.
        fillDemoSurvey(s.surveyGrid);
        s.slotFileName[1] = QStringLiteral("Imaging 14-05-2026 10-22.txt");
        w().Label6->setText(QStringLiteral("Quorvane survey = ") + s.slotFileName[1]);
        w().setPanelText(QStringLiteral("COM"), QStringLiteral("COM1"));
        w().setPanelPicture(QStringLiteral("COM"), w().picConnected->pixmap());
        // Scale 1 is chosen for the picture.
        w().selectOption1(1);
        w().HScroll1->setValue(2);
        w().VScroll1->setValue(1);
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        moveMouse(w().mapCells, w().Label5[67]->rect().center());
        // Cell 67 is column 3, row 7, and the window is scrolled to H 2 and V 1, so the hover
        // reads H 5, V 8.
        QCOMPARE(w().lblGraphValue->text(), QStringLiteral("H5,V8"));
        const QImage shot = w().grab().toImage();
        // The grab covers the whole window, whose width equals the client width.
        QCOMPARE(shot.width(), frmMain::ClientWidth);
        // The test runs in a scratch folder; a relative name means the caller's folder.
        const QString path = qEnvironmentVariable("QUORVANE_SCREENSHOT");
        if (!path.isEmpty())
            QVERIFY(shot.save(QDir(qEnvironmentVariable("PWD")).absoluteFilePath(path)));
    }

private:
    // Records messages, error windows, beeps and queued answers, and counts unscripted dialogs as
    // unexpected.
    RecordingDialogs m_dialogs;
    // Gives the window a controllable time; tests that move it put it back.
    FakeClock m_clock;
    // Created in init and deleted in cleanup, so each test gets a fresh window.
    frmMain *m_window = nullptr;
};

// The test class is declared in this .cpp, so the moc output included below supplies its
// meta-object code.
QUORVANE_TEST_MAIN(tst_frmMain)
#include "tst_frmmain.moc"
