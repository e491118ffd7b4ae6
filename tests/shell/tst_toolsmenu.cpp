/*
 * GUI tests for the main window's Tools menu: its place and mnemonics, how its windows open, close
 * and come back, files named on the command line, the user guide, and the statistics window. Each
 * test resets the session, installs a fresh dialog recorder and fake clock, and builds and shows a
 * new frmMain with legends built; cleanup deletes it and fails on any unexpected dialog.
 * showSurvey fills the shared grid with a known pattern and plots it. The statistics window's
 * figures and scale marks are then checked against computeStatistics, scaleLimits and the main
 * map's controls.
 */
#include "fakeclock.h"
#include "frmmain.h"
#include "global.h"
#include "processwindow.h"
#include "recordingdialogs.h"
#include "recordingopener.h"
#include "scalelimits.h"
#include "sessionstate.h"
#include "sitemosaicwindow.h"
#include "statisticswindow.h"
#include "surveystatistics.h"
#include "testenv.h"
#include "workbench.h"

#include <QChart>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QValueAxis>

#include <cmath>

namespace {
// Readings 10..49 with a long upper tail, so the percentiles differ from the extremes.
void fillSurvey(SurveyGrid &grid)
{
    grid.clear();
    // For v = 9 and h = 121: (847 + 117) % 30 = 4, plus 9 % 10 = 9, gives 10 + 4 + 9 = 23.
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h)
            grid.set(v, h, 10 + (h * 7 + v * 13) % 30 + (h > 120 ? v % 10 : 0));
}

// Every slot gets the placeholder and slot 1 is made active, the slot that showSurvey then fills.
void resetSession()
{
    SessionState &s = Global::state();
    s.surveyGrid.clear();
    // A fresh table is filled again so that no test's colours leak into the next.
    s.colourTable = ColourTable();
    s.colourTable.fill();
    s.mainScaleOption = 0;
    for (int slot = 0; slot < SessionState::SlotCount; ++slot) {
        s.slotFilePath[slot] = kNoFileSelectedYet;
        s.slotFileName[slot] = kNoFileSelectedYet;
    }
    s.activeSlot = 1;
}

// Its file name is what the statistics window title is expected to show.
const QString kSurveyPath = QStringLiteral("/surveys/north field.txt");
} // namespace

class tst_ToolsMenu : public QObject
{
    Q_OBJECT

    frmMain &w() { return *m_window; }

    // The grid is filled and slot 1's path set before PlotIt_Click, so the plot and the windows
    // see both.
    void showSurvey()
    {
        fillSurvey(Global::state().surveyGrid);
        Global::state().slotFilePath[1] = kSurveyPath;
        w().PlotIt_Click();
    }

    // Returns nullptr both when the workbench made no window and when the window never got
    // exposed, so callers check one value.
    StatisticsWindow *openStatistics()
    {
        w().mnuStatistics->trigger();
        StatisticsWindow *win = w().workbench().statisticsWindow();
        if (win && !QTest::qWaitForWindowExposed(win))
            return nullptr;
        return win;
    }

    // Checks both the optional marks and their texts in the figure table; QString::number writes
    // 36.0 as "36".
    void checkMarks(StatisticsWindow *win, double lower, double upper)
    {
        QCOMPARE(win->lowerMark(), std::optional<double>(lower));
        QCOMPARE(win->upperMark(), std::optional<double>(upper));
        QCOMPARE(win->figureText(QStringLiteral("scaleLower")), QString::number(lower));
        QCOMPARE(win->figureText(QStringLiteral("scaleUpper")), QString::number(upper));
    }

private slots:
    void init()
    {
        m_dialogs.clear();
        Global::setDialogs(&m_dialogs);
        Global::setClock(&m_clock);
        resetSession();
        m_window = new frmMain;
        // Legends are built before show, as on a normal start.
        w().buildLegends();
        w().show();
    }

    void cleanup()
    {
        // A new window per test, so no window state carries over.
        delete m_window;
        m_window = nullptr;
        QCOMPARE(m_dialogs.unexpected, 0);
    }

    void toolsMenuSitsAfterOptions()
    {
        const QList<QAction *> bar = w().menuBar()->actions();
        // Four menus, with Tools at index 2 right after Options at index 1.
        QCOMPARE(bar.size(), 4);
        QCOMPARE(bar[1], w().mnuOptions->menuAction());
        QCOMPARE(bar[2], w().mnuTools->menuAction());
        QCOMPARE(w().mnuTools->title(), QStringLiteral("&Tools"));
        QCOMPARE(w().mnuTools->objectName(), QStringLiteral("mnuTools"));
        // The one-survey windows, then the site's.
        const QList<QAction *> items = w().mnuTools->actions();
        // Seven items: four one-survey windows, Views, a separator and the site mosaic.
        QCOMPARE(items.size(), 7);
        QCOMPARE(items.mid(0, 4),
                 (QList<QAction *>{w().mnuStatistics, w().mnuProcess, w().mnuExport, w().mnuReport}));
        QCOMPARE(items[4]->objectName(), QStringLiteral("mnuViews"));
        QVERIFY(items[5]->isSeparator());
        QCOMPARE(items[6]->objectName(), QStringLiteral("mnuSiteMosaic"));
        QCOMPARE(w().mnuStatistics->text(), QStringLiteral("&Statistics..."));
    }

    // Alt+T opens Tools, and each of its items has a letter of its own; the other menus keep
    // their captions.
    void toolsMenuMnemonics()
    {
        QCOMPARE(QKeySequence::mnemonic(w().mnuTools->title()), QKeySequence(Qt::ALT | Qt::Key_T));
        for (QMenu *menu : {w().mnuFile, w().mnuOptions, w().mnuHelp})
            QVERIFY2(QKeySequence::mnemonic(menu->title()).isEmpty(), qPrintable(menu->title()));
        // Six non-separator items giving a set of six means no two share a letter.
        QSet<int> letters;
        for (const QAction *item : w().mnuTools->actions()) {
            if (item->isSeparator())
                continue;
            const QKeySequence key = QKeySequence::mnemonic(item->text());
            QVERIFY2(!key.isEmpty(), qPrintable(item->text()));
            // toCombined packs key and modifiers into one int, so the set can count distinct
            // mnemonics.
            letters.insert(key[0].toCombined());
        }
        QCOMPARE(letters.size(), 6);

        w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        QTest::keyClick(&w(), Qt::Key_T, Qt::AltModifier);
        QTRY_VERIFY(w().mnuTools->isVisible());
        // With the menu open, S alone picks Statistics.
        QTest::keyClick(w().mnuTools, Qt::Key_S);
        QTRY_VERIFY(w().workbench().statisticsWindow() && w().workbench().statisticsWindow()->isVisible());
    }

    // Esc closes each Tools window; choosing a minimised or off-screen one brings it back,
    // raised, active and wholly on the screen.
    void windowsCloseOnEscAndComeBackWhole()
    {
        showSurvey();
        const QList<QAction *> items = w().mnuTools->actions();
        // Each window in turn: it opens active and on screen, comes back from minimised when its
        // item is chosen again, is pulled back whole after being moved off the screen, and hides
        // on Esc.
        for (QAction *item : items) {
            if (item->isSeparator())
                continue;
            item->trigger();
            QWidget *win = nullptr;
            QTRY_VERIFY((win = QApplication::activeWindow()) && win != &w());
            QVERIFY(QTest::qWaitForWindowActive(win));
            const QRect room = win->screen()->availableGeometry();
            QVERIFY2(room.contains(win->frameGeometry()), qPrintable(item->text()));

            win->showMinimized();
            QTRY_VERIFY(win->isMinimized());
            item->trigger();
            QTRY_VERIFY(!win->isMinimized());
            // Putting the top-left corner 20 pixels from the screen's bottom-right leaves most of
            // the frame off the screen.
            win->move(room.right() - 20, room.bottom() - 20);
            item->trigger();
            QTRY_VERIFY2(room.contains(win->frameGeometry()), qPrintable(item->text()));

            QTest::keyClick(win, Qt::Key_Escape);
            QTRY_VERIFY2(!win->isVisible(), qPrintable(item->text()));
        }
    }

    void siteMosaicOpensOneWindow()
    {
        auto *item = w().findChild<QAction *>(QStringLiteral("mnuSiteMosaic"));
        QVERIFY(item && w().mnuTools->actions().contains(item));
        QCOMPARE(item->text(), QStringLiteral("Site &mosaic..."));
        item->trigger();
        SiteMosaicWindow *win = w().workbench().siteMosaicWindow();
        QVERIFY(win && QTest::qWaitForWindowExposed(win));
        QVERIFY(!win->windowIcon().isNull());
        // A second trigger must show the same window, not a new one.
        item->trigger();
        QCOMPARE(w().workbench().siteMosaicWindow(), win);
    }

    // A file named on the command line: a survey shows in the main window, a site file in
    // the site mosaic window, a recipe in the Process window.
    void givenFileOpens()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString survey = dir.filePath(QStringLiteral("given.txt"));
        {
            QFile f(survey);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Two rows of three readings; at(1, 2) is the second row's last value, 17.
            f.write("12,13,14\r\n15,16,17\r\n");
        }
        w().openGivenFile(survey);
        const SessionState &s = Global::state();
        QCOMPARE(QFileInfo(s.slotFilePath[s.activeSlot]).fileName(), QStringLiteral("given.txt"));
        QCOMPARE(s.surveyGrid.at(1, 2), 17.0);

        const QString site = dir.filePath(QStringLiteral("field.qvsite"));
        {
            QFile f(site);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(
                R"({"name": "Field", "tileSize": 3, "tiles": [{"file": "given.txt", "slot": 1, "row": 0, "column": 0}]})");
        }
        w().openGivenFile(site);
        SiteMosaicWindow *win = w().workbench().siteMosaicWindow();
        QVERIFY(win && QTest::qWaitForWindowExposed(win));
        QVERIFY2(win->windowTitle().endsWith(QStringLiteral("field.qvsite")), qPrintable(win->windowTitle()));

        const QString recipe = dir.filePath(QStringLiteral("given recipe.txt"));
        {
            QFile f(recipe);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The first line starts with #, and only the two lines after it count as steps, so
            // item 1 is "add 5".
            f.write("# Recipe made on given.txt\r\nlowpass 1\r\nadd 5\r\n");
        }
        w().openGivenFile(recipe);
        ProcessWindow *process = w().workbench().processWindow();
        QVERIFY(process && QTest::qWaitForWindowExposed(process));
        QCOMPARE(process->stepList()->count(), 2);
        QCOMPARE(process->stepList()->item(1)->text(), QStringLiteral("add 5"));
        QCOMPARE(m_dialogs.unexpected, 0);
    }

    // Help > User guide hands the guide made from the README to the desktop's viewer.
    void userGuideOpensInAViewer()
    {
        // The recording opener keeps the URL instead of starting a viewer; it is removed before it
        // goes out of scope.
        RecordingOpener opener;
        w().workbench().setUrlOpener(&opener);
        w().mnuUserGuide->trigger();
        w().workbench().setUrlOpener(nullptr);
        QCOMPARE(opener.urls.size(), 1);
        const QString guide = opener.urls[0].toLocalFile();
        QCOMPARE(QFileInfo(guide).fileName(), QStringLiteral("index.html"));
        QFile page(guide);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray html = page.readAll();
        QVERIFY(html.contains("user guide</h1>"));
        QVERIFY(html.contains("<h2 id=\"site-mosaic\">Site mosaic</h2>"));
        // Its pictures go with it.
        QVERIFY(QFile::exists(QFileInfo(guide).dir().filePath(QStringLiteral("docs/images/statistics.png"))));
    }

    void statisticsOfTheShownSurvey()
    {
        showSurvey();
        StatisticsWindow *win = openStatistics();
        QVERIFY(win);
        QVERIFY(win->isVisible());
        QCOMPARE(win->windowTitle(), QStringLiteral("Statistics - north field.txt"));
        QVERIFY(!win->windowIcon().isNull());
        QCOMPARE(win->font(), w().centralWidget()->font());
        // Equal minimum and maximum size means the window cannot be resized.
        QCOMPARE(win->minimumSize(), win->maximumSize());
        QVERIFY(!win->emptyNote()->isVisible());

        const SurveyStatistics stats = computeStatistics(Global::state().surveyGrid);
        // 128 × 128 readings, so 16384.
        QCOMPARE(win->figureText(QStringLiteral("count")), QString::number(128 * 128));
        QCOMPARE(win->figureText(QStringLiteral("minimum")), QStringLiteral("10"));
        QCOMPARE(win->figureText(QStringLiteral("maximum")), QString::number(stats.maximum));
        QCOMPARE(win->figureText(QStringLiteral("percentile98")),
                 FigureText(stats.sorted)(stats.percentile(98)));
        // Every label fits its text.
        for (const QLabel *label : win->findChildren<QLabel *>())
            if (label->isVisible() && !label->wordWrap())
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        // Default controls: subtract 0 after dividing by 1, so 0 and 36 are the scale's ends.
        checkMarks(win, 0, 36);
        // A second open shows the same window.
        QCOMPARE(openStatistics(), win);
    }

    // One spike (readings 3 to 511) leaves the bars over the survey, the axis fitted to them,
    // the spike counted under the chart, and the two marks apart.
    void spikeCountedBeyondTheBars()
    {
        SurveyGrid &grid = Global::state().surveyGrid;
        grid.clear();
        // Readings 3 + (5h + 3v) % 34 lie between 3 and 36, and the single 511 is the spike.
        for (int v = 0; v < 128; ++v)
            for (int h = 0; h < 128; ++h)
                grid.set(v, h, 3 + (h * 5 + v * 3) % 34);
        grid.set(64, 64, 511);
        Global::state().slotFilePath[1] = kSurveyPath;
        w().PlotIt_Click();
        StatisticsWindow *win = openStatistics();
        QVERIFY(win);
        QCOMPARE(win->histogram().above, 1);
        QVERIFY2(win->beyondNote()->text().contains(QStringLiteral("1 reading above, up to 511")),
                 qPrintable(win->beyondNote()->text()));
        const auto *axis = static_cast<QValueAxis *>(win->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        // The axis is fitted to the bars, not to the spike, so it ends at or below 60.
        QVERIFY2(axis->max() <= 60, qPrintable(QString::number(axis->max())));
        QVERIFY(win->upperMark() && win->lowerMark() && *win->upperMark() - *win->lowerMark() >= 30);
        QCOMPARE(win->figureText(QStringLiteral("maximum")), QStringLiteral("511"));
    }

    void marksFollowTheMainMapControls()
    {
        showSurvey();
        StatisticsWindow *win = openStatistics();
        QVERIFY(win);
        // One click switches the operation from / to X.
        QTest::mouseClick(w().MultiplyGrid, Qt::LeftButton);
        QCOMPARE(w().MultiplyGrid->text(), QStringLiteral("X"));
        w().Slider1->setValue(2);
        // Slider1 at 2 brings the upper mark down from 36 to 18; Slider4 at 4 then moves both
        // marks up by 2, and a correction of 10 applied with RefreshIt_Click moves them up 10
        // more, to 12 and 30.
        checkMarks(win, 0, 18);
        w().Slider4->setValue(4);
        checkMarks(win, 2, 20);
        w().txtCorrection->setText(QStringLiteral("10"));
        w().RefreshIt_Click();
        checkMarks(win, 12, 30);
    }

    void suggestionAppliedOnlyWhenConfirmed()
    {
        showSurvey();
        StatisticsWindow *win = openStatistics();
        QVERIFY(win);
        const SurveyStatistics stats = computeStatistics(Global::state().surveyGrid);
        // The expectation uses the same function the window uses, fed default controls and the 2nd
        // and 98th percentiles.
        const MapControls expected =
            *suggestControls(MapControls{}, stats.percentile(2), stats.percentile(98));

        // Answer No first: the question box shows the suggested correction, and no control or mark
        // changes.
        m_dialogs.answer(UserDialogs::No);
        QTest::mouseClick(win->suggestButton(), Qt::LeftButton);
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(m_dialogs.messages[0].icon, UserDialogs::Icon::Question);
        QCOMPARE(m_dialogs.messages[0].buttons, int(UserDialogs::Yes | UserDialogs::No));
        QVERIFY(m_dialogs.messages[0].text.contains(expected.correctionText));
        QCOMPARE(w().txtCorrection->text(), QStringLiteral("0"));
        QCOMPARE(w().MultiplyGrid->text(), QStringLiteral("/"));
        QCOMPARE(w().Slider1->value(), 1);
        checkMarks(win, 0, 36);

        const QString filterBefore = w().Label12->text();
        // Answer Yes: the controls take the suggestion, the map is redrawn and the marks move to
        // scaleLimits of the same controls.
        m_dialogs.answer(UserDialogs::Yes);
        QTest::mouseClick(win->suggestButton(), Qt::LeftButton);
        QCOMPARE(m_dialogs.messages.size(), 2);
        QCOMPARE(w().txtCorrection->text(), expected.correctionText);
        QCOMPARE(w().MultiplyGrid->text(), expected.multiply ? QStringLiteral("X") : QStringLiteral("/"));
        QCOMPARE(w().Slider1->value(), expected.factor);
        QCOMPARE(w().AddGrid->text(), QStringLiteral("-"));
        QCOMPARE(w().Slider4->value(), 0);
        // The main map was redrawn with them, and the marks moved.
        QVERIFY(w().Label12->text() != filterBefore);
        const ScaleLimits limits = scaleLimits(expected);
        QCOMPARE(*win->lowerMark(), limits.lower);
        QCOMPARE(*win->upperMark(), limits.upper);
    }

    void emptyStateUntilASurveyIsShown()
    {
        // Opened before any survey is shown, the window has no marks and the suggest button is
        // disabled.
        StatisticsWindow *win = openStatistics();
        QVERIFY(win);
        QVERIFY(win->emptyNote()->isVisible());
        QVERIFY(win->emptyNote()->text().contains(QStringLiteral("No survey")));
        QVERIFY(!win->suggestButton()->isEnabled());
        QVERIFY(!win->lowerMark());
        QCOMPARE(win->windowTitle(), QStringLiteral("Statistics"));

        // The open window updates as soon as a survey is shown, without being reopened.
        showSurvey();
        QVERIFY(!win->emptyNote()->isVisible());
        QVERIFY(win->suggestButton()->isEnabled());
        QCOMPARE(win->lowerMark(), std::optional<double>(0));
    }

private:
    // Created in init and deleted in cleanup, one window per test.
    frmMain *m_window = nullptr;
    RecordingDialogs m_dialogs;
    FakeClock m_clock;
};

QUORVANE_TEST_MAIN(tst_ToolsMenu)
#include "tst_toolsmenu.moc"
