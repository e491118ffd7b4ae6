/*
 * Drives the Process, Export and Report windows through the main window's menu, each test on a
 * fresh main window that shows a fixture survey in its own temporary folder. init resets the
 * shared session state and builds the window; cleanup deletes it and checks that the dialog fake
 * counted nothing unexpected. Message boxes are answered in advance through RecordingDialogs, file
 * choosers through chooseFile before the button is clicked, and opened URLs are recorded by
 * RecordingOpener. Write tests take a snapshot of the folder before and after, so a refused write
 * must leave every byte, link and special file as it was.
 */
#include "exportwindow.h"
#include "fakeclock.h"
#include "frmmain.h"
#include "georeferencefile.h"
#include "global.h"
#include "processcanvas.h"
#include "processedsurvey.h"
#include "processwindow.h"
#include "recordingdialogs.h"
#include "recordingopener.h"
#include "reportheaderfields.h"
#include "reportwindow.h"
#include "sessionstate.h"
#include "settingsfiles.h"
#include "sidefiles.h"
#include "testenv.h"
#include "textfit.h"
#include "workbench.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Readings 20..29 with two spikes, so that a despike has work to do.
SurveyGrid fixtureGrid()
{
    // Values 20 + (7h + 13v) % 10 lie in 20..29; at V 0, H 0 this gives 20, the first reading the
    // CSV export checks.
    SurveyGrid grid;
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h)
            grid.set(v, h, 20 + (h * 7 + v * 13) % 10);
    // The two spikes, 500 at V 10 H 10 and 400 at V 90 H 40, stand far above the 20..29
    // background, so a despike must remove them.
    grid.set(10, 10, 500);
    grid.set(90, 40, 400);
    return grid;
}

bool sameReadings(const SurveyGrid &a, const SurveyGrid &b)
{
    // Compares only the 128 by 128 block the fixture fills.
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h)
            if (a.at(v, h) != b.at(v, h))
                return false;
    return true;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // An unreadable or missing file gives the marker text instead of empty bytes, so it cannot
    // pass for an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file under a folder with its bytes, to show that nothing was changed.
QMap<QString, QByteArray> folderContents(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Files only, hidden ones included, in every subfolder; keyed by path, so two snapshots
    // compare by value whatever the iteration order.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, fileBytes(path));
    }
    return files;
}

// Everything in a folder, hidden entries, FIFOs and links included: bytes, kind or link target.
QMap<QString, QByteArray> everything(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Takes every kind of entry, because the protected targets include a FIFO, a folder and a
    // link, which folderContents would not list.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // The link test comes first because isDir and isFile follow a link to its target; this way
        // a link records its target, and reading a FIFO's bytes is never tried.
        files.insert(path, info.isSymLink() ? "link " + info.symLinkTarget().toUtf8()
                           : info.isDir()   ? QByteArray("folder")
                           : info.isFile()  ? fileBytes(path)
                                            : QByteArray("special"));
    }
    return files;
}
} // namespace

// Each test function gets its own main window and folder from init, so it starts from the same
// state and not from what an earlier one left in the window or on disk.
class tst_WorkbenchWindows : public QObject
{
    Q_OBJECT

    frmMain &w() { return *m_window; }

    // Answers the next file dialog with path; *suggested gets the name it offered.
    void chooseFile(const QString &path, QString *suggested = nullptr)
    {
        // Queues a handler for the next modal dialog and casts it to QFileDialog, so this must be
        // set only just before a click that opens a file chooser.
        m_dialogs.onExec([path, suggested](QDialog &d) {
            auto &chooser = static_cast<QFileDialog &>(d);
            // The first selected file before selectFile is the name the window proposed.
            if (suggested)
                *suggested = chooser.selectedFiles().value(0);
            chooser.selectFile(path);
            // Accepting returns as if the user had chosen path and pressed the dialog's accept
            // button.
            return int(QDialog::Accepted);
        });
    }

    // The fixture as a survey file read in slot 1, shown on the main map.
    void loadSurvey()
    {
        // The fixture is written as a processed survey with no recipe and no source path, in the
        // format the main window reads.
        const ProcessedSurvey file(fixtureGrid(), 1, Recipe{}, QString());
        QFile f(m_surveyPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file.surveyBytes());
        f.close();
        SessionState &s = Global::state();
        // Slot 1 is made active with its path and name before InputSamples reads the file into
        // surveyGrid.
        s.activeSlot = 1;
        s.slotFilePath[1] = m_surveyPath;
        s.slotFileName[1] = QFileInfo(m_surveyPath).fileName();
        w().InputSamples();
        // The spike read back shows the file was loaded, not left over from an earlier test.
        QCOMPARE(s.surveyGrid.at(10, 10), 500.0);
    }

    template <typename Window> Window *open(QAction *action, Window *(Workbench::*window)() const)
    {
        // Triggering the menu creates or raises the window; the workbench getter, passed as a
        // member pointer, then returns it.
        action->trigger();
        Window *win = (w().workbench().*window)();
        // A window that never became exposed counts as not opened and gives null, which the
        // caller's QVERIFY catches.
        if (win && !QTest::qWaitForWindowExposed(win))
            return nullptr;
        return win;
    }

    // Each opener pairs the menu command with the workbench getter for the same window.
    ProcessWindow *openProcess() { return open(w().mnuProcess, &Workbench::processWindow); }
    ExportWindow *openExport() { return open(w().mnuExport, &Workbench::exportWindow); }
    ReportWindow *openReport() { return open(w().mnuReport, &Workbench::reportWindow); }

    void addStep(ProcessWindow *win, const QString &name, double first, double second = 0)
    {
        // second defaults to 0 for steps with one number; the click on addStep appends the step to
        // the list.
        win->stepChoice()->setCurrentText(name);
        win->numberField(0)->setValue(first);
        win->numberField(1)->setValue(second);
        QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("addStep")), Qt::LeftButton);
    }

    // One warning naming the file that was not written, ending in "Nothing was changed."
    void checkFailure(const QString &title, const QString &target)
    {
        // Exactly one box per failure; the messages are cleared afterwards so the next check in
        // the same test counts from zero.
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(m_dialogs.messages[0].title, title);
        QCOMPARE(m_dialogs.messages[0].icon, UserDialogs::Icon::Warning);
        const QString text = m_dialogs.messages[0].text;
        QVERIFY2(text.contains(target) && text.endsWith(QStringLiteral("Nothing was changed.")),
                 qPrintable(text));
        m_dialogs.messages.clear();
    }

private slots:
    void init()
    {
        // The fake is reset and installed before the window is built, so nothing the window does
        // while being constructed reaches a real dialog or clock.
        m_dialogs.clear();
        Global::setDialogs(&m_dialogs);
        Global::setClock(&m_clock);
        SessionState &s = Global::state();
        // Session state is global and outlives each window, so grid, colours, scale option, slots
        // and folder history are put back by hand.
        s.surveyGrid.clear();
        s.colourTable = ColourTable();
        s.colourTable.fill();
        s.mainScaleOption = 2;
        for (int slot = 0; slot < SessionState::SlotCount; ++slot) {
            s.slotFilePath[slot] = kNoFileSelectedYet;
            s.slotFileName[slot] = kNoFileSelectedYet;
        }
        // Slot 1 is the one loadSurvey fills; every slot starts as kNoFileSelectedYet.
        s.activeSlot = 1;
        s.currentDrive = QStringLiteral("/");
        s.folderHistoryCount = 0;
        // A new temporary folder for each test; assigning it deletes the previous one and what it
        // held.
        m_folder = std::make_unique<QTemporaryDir>();
        m_surveyPath = m_folder->filePath(QStringLiteral("north field.txt"));
        m_window = new frmMain;
        w().buildLegends();
        // The opener is set before the window is shown, so no URL from this test reaches a real
        // viewer.
        w().workbench().setUrlOpener(&m_opener);
        w().show();
        // Emptied after showing, so the checks count only URLs opened by the test's own actions.
        m_opener.urls.clear();
    }

    void cleanup()
    {
        // The window is deleted before the dialog check, so any box raised while it closes is
        // counted too.
        delete m_window;
        m_window = nullptr;
        QCOMPARE(m_dialogs.unexpected, 0);
    }

    void eachWindowOpensFromTheMenuOnTheShownSurvey()
    {
        loadSurvey();
        const QList<QPair<QAction *, QString>> windows = {{w().mnuProcess, QStringLiteral("Process")},
                                                          {w().mnuExport, QStringLiteral("Export")},
                                                          {w().mnuReport, QStringLiteral("Report")}};
        for (const auto &[action, title] : windows) {
            action->trigger();
            // Each window is found by object name, its title followed by Window, among the main
            // window's children.
            auto *win = w().findChild<QWidget *>(title + QStringLiteral("Window"));
            QVERIFY2(win, qPrintable(title));
            QVERIFY(QTest::qWaitForWindowExposed(win));
            // The title ends in the shown survey's file name.
            QCOMPARE(win->windowTitle(), title + QStringLiteral(" - north field.txt"));
            QVERIFY(!win->windowIcon().isNull());
            QCOMPARE(win->font(), w().centralWidget()->font());
            // The Process window grows with its pictures; the others keep their size.
            QCOMPARE(win->minimumSize() == win->maximumSize(), title != QLatin1String("Process"));
            QCOMPARE(textsThatDoNotFit(*win), QStringList());
            // A second command raises the same window.
            action->trigger();
            QCOMPARE(w().findChildren<QWidget *>(title + QStringLiteral("Window")).size(), 1);
        }

        // The preview shows the whole survey as the main map colours it, and follows its controls.
        ProcessWindow *process = w().workbench().processWindow();
        // Scale options 2 and 0, clicked on the main window's own radio buttons, prove that the
        // preview follows the main controls.
        for (int scale : {2, 0}) {
            w().Option1[std::size_t(scale)]->click();
            MapControls controls;
            controls.scale = scale;
            // The expected picture is drawn with the palette's disabled text colour as its grey.
            const QRgb grey = process->palette().color(QPalette::Disabled, QPalette::WindowText).rgb();
            const QImage expected = SurveyPicture::render(fixtureGrid(), pictureSettings(controls, 2, grey))
                                        .convertToFormat(QImage::Format_ARGB32);
            // Both pictures are converted to one format so that the comparison is by pixel, not by
            // storage format.
            QCOMPARE(process->originalMap()->picture().convertToFormat(QImage::Format_ARGB32), expected);
            // No steps yet: the processed survey is the original.
            QCOMPARE(process->processedMap()->picture().convertToFormat(QImage::Format_ARGB32), expected);
        }
    }

    void recipeBuiltPreviewedSavedAndReloaded()
    {
        loadSurvey();
        ProcessWindow *win = openProcess();
        QVERIFY(win);
        // The buttons under the fields stay put whatever the number of fields of the step.
        QPushButton *addButton = win->findChild<QPushButton *>(QStringLiteral("addStep"));
        // Events are processed and the layout activated first, so the position is read after the
        // relayout that a step change causes.
        auto buttonPlace = [&] {
            QCoreApplication::processEvents();
            win->layout()->activate();
            return addButton->mapTo(win, QPoint());
        };
        const QPoint place = buttonPlace();
        // Every step kind, whatever its number of fields, must leave the add button where it was.
        for (const QString &name : ProcessingStep::names()) {
            win->stepChoice()->setCurrentText(name);
            QCOMPARE(buttonPlace(), place);
        }
        addStep(win, QStringLiteral("despike"), 2, 3);
        addStep(win, QStringLiteral("add"), 5);
        // Destripe takes two choice fields instead of numbers, so it is added by hand.
        win->stepChoice()->setCurrentText(QStringLiteral("destripe"));
        win->choiceField(0)->setCurrentText(QStringLiteral("columns"));
        win->choiceField(1)->setCurrentText(QStringLiteral("mean"));
        QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("addStep")), Qt::LeftButton);
        addStep(win, QStringLiteral("multiply"), 2);

        // Reorder: the multiply goes before the add; switch the destripe off.
        QListWidget *list = win->stepList();
        // The rows are despike, add, destripe, multiply; moving row 3 up twice gives despike,
        // multiply, add, destripe.
        list->setCurrentRow(3);
        QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("moveUp")), Qt::LeftButton);
        QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("moveUp")), Qt::LeftButton);
        // Unchecking keeps the step listed but leaves it out of the recipe.
        list->item(3)->setCheckState(Qt::Unchecked);
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->item(1)->text(), QStringLiteral("multiply 2"));
        QCOMPARE(list->item(3)->text(), QStringLiteral("destripe columns mean"));
        // A selected step comes back into the boxes and takes new values from them.
        list->setCurrentRow(2);
        QCOMPARE(win->stepChoice()->currentText(), QStringLiteral("add"));
        QCOMPARE(win->numberField(0)->value(), 5.0);
        win->numberField(0)->setValue(7);
        QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("changeStep")), Qt::LeftButton);
        QCOMPARE(list->item(2)->text(), QStringLiteral("add 7"));
        QCOMPARE(list->item(2)->checkState(), Qt::Checked);

        const std::optional<Recipe> expected =
            Recipe::parse(QStringLiteral("despike 2 3\nmultiply 2\nadd 7\n"));
        QVERIFY(expected);
        QCOMPARE(win->draft().recipe().text(), expected->text());
        // The preview is the recipe applied to the shown survey, each step's report listed.
        const RecipeOutcome outcome = expected->apply(Global::state().surveyGrid);
        QVERIFY(sameReadings(win->preview().outcome().grid, outcome.grid));
        QVERIFY(win->preview().outcome().grid.at(10, 10) < 100); // the spike is gone
        const QStringList reports = win->reportText().split(QLatin1Char('\n'));
        // Three reports from the checked steps and one off line for destripe, in list order.
        QCOMPARE(reports.size(), 4);
        QCOMPARE(reports.mid(0, 3), outcome.reports);
        QCOMPARE(reports[3], QStringLiteral("destripe columns mean: off"));

        // Save the recipe, empty the list, load it back: the same steps.
        const QString recipePath = m_folder->filePath(QStringLiteral("clean.recipe.txt"));
        chooseFile(recipePath);
        QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("saveRecipe")), Qt::LeftButton);
        QCOMPARE(Recipe::load(recipePath).value_or(Recipe{}), *expected);
        // Removing row 0 until none is left empties the list one step at a time; with no recipe
        // the preview shows the spike of 500 again.
        while (list->count() > 0) {
            list->setCurrentRow(0);
            QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("removeStep")), Qt::LeftButton);
        }
        QVERIFY(win->draft().recipe().isEmpty());
        QCOMPARE(win->preview().outcome().grid.at(10, 10), 500.0);
        // Loading the saved file back must give the same steps and the same preview.
        chooseFile(recipePath);
        QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("loadRecipe")), Qt::LeftButton);
        QCOMPARE(win->draft().recipe(), *expected);
        QVERIFY(sameReadings(win->preview().outcome().grid, outcome.grid));

        // Save as: the suggested name, the survey and its recipe written, then opened in the
        // main window as File > Open opens a file.
        const QString target = m_folder->filePath(QStringLiteral("north field processed.txt"));
        QString suggested;
        chooseFile(target, &suggested);
        // Yes answers the one question box the save raises; the checks below show the saved survey
        // then opened in slot 1.
        m_dialogs.answer(UserDialogs::Yes);
        QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("saveAs")), Qt::LeftButton);
        // The chooser proposed the survey's name with processed added, in its own folder.
        QCOMPARE(suggested, target);
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(m_dialogs.messages[0].icon, UserDialogs::Icon::Question);
        // The recipe is written beside the survey as its side file.
        QCOMPARE(Recipe::load(sideFilePath(target, recipeSuffix())).value_or(Recipe{}), *expected);
        const SessionState &s = Global::state();
        QCOMPARE(s.slotFilePath[1], target);
        QCOMPARE(s.slotFileName[1], QStringLiteral("north field processed.txt"));
        QCOMPARE(w().Label6->text(), QStringLiteral("Quorvane survey = north field processed.txt"));
        // What was written is rebuilt from the outcome grid and read back, and the main window's
        // grid must match it.
        const ProcessedSurvey written(outcome.grid, 1, *expected, m_surveyPath);
        QVERIFY(sameReadings(s.surveyGrid, written.readBack()));
        // The folder went into the history, and the history and settings files were written.
        QCOMPARE(s.folderHistory[s.folderHistoryCount], m_folder->path());
        QVERIFY(fileBytes(SettingsFiles::HistoryFileName).contains(m_folder->path().toLocal8Bit()));
        QVERIFY(QFile::exists(SettingsFiles::SettingsFileName));
        // The process window now works on what the main window shows.
        QCOMPARE(win->windowTitle(), QStringLiteral("Process - north field processed.txt"));
    }

    void saveAsNeverWritesOverTheOriginal()
    {
        loadSurvey();
        ProcessWindow *win = openProcess();
        QVERIFY(win);
        addStep(win, QStringLiteral("add"), 5);
        const auto before = folderContents(m_folder->path());
        // The chooser returns the file already shown, which save as must refuse.
        chooseFile(m_surveyPath);
        // OK answers the warning; checkFailure then expects exactly one box naming the original.
        m_dialogs.answer(UserDialogs::Ok);
        QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("saveAs")), Qt::LeftButton);
        checkFailure(QStringLiteral("Process"), m_surveyPath);
        // Every file in the folder keeps its bytes, and slot 1 still points at the original.
        QCOMPARE(folderContents(m_folder->path()), before);
        QCOMPARE(Global::state().slotFilePath[1], m_surveyPath);
    }

    // Every window action that writes, against every kind of file it must not replace: one
    // box says which file and why, and not a byte of the folder changes.
    void everyWindowRefusesEveryProtectedTarget_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("target");
        const QStringList targets{"north field.txt",
                                  "north field.geo.txt",
                                  "north field.recipe.txt",
                                  "other.txt",
                                  "ImagingOrigData 2026.txt",
                                  "done.txt",
                                  "field.qvsite",
                                  "steps.recipe.txt",
                                  "fifo",
                                  "folder",
                                  "link.txt"};
        // Four actions times eleven targets, less the two skipped pairs, gives 42 rows.
        for (const char *action : {"export", "report", "save as", "save recipe"})
            for (const QString &target : targets) {
                // Each replaces its own kind: the processing a processed survey, Save recipe a recipe.
                if ((QLatin1String(action) == "save as" && target == "done.txt") ||
                    (QLatin1String(action) == "save recipe" && target == "steps.recipe.txt"))
                    continue;
                QTest::addRow("%s over %s", action, qPrintable(target))
                    << QString::fromLatin1(action) << target;
            }
    }
    // The folder is stocked with one of each protected kind: survey files, georeference and recipe
    // side files, a site file, a FIFO, a folder and a link.
    void everyWindowRefusesEveryProtectedTarget()
    {
        QFETCH(QString, action);
        QFETCH(QString, target);
        loadSurvey();
        const QDir d(m_folder->path());
        const ProcessedSurvey other(fixtureGrid(), 1, Recipe{}, QString());
        // Three files hold survey bytes; only done.txt gets a recipe beside it below,
        // done.recipe.txt.
        for (const char *name : {"other.txt", "done.txt", "ImagingOrigData 2026.txt"}) {
            QFile f(d.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(other.surveyBytes());
        }
        for (const auto &[name, text] :
             {std::pair{"north field.geo.txt", "origin 1 2\r\ncell 1 1\r\n"},
              std::pair{"done.recipe.txt", "add 1\r\n"}, std::pair{"steps.recipe.txt", "despike 2 3\r\n"},
              std::pair{"field.qvsite", "{\"name\": \"F\", \"tiles\": []}"}}) {
            QFile f(d.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        QVERIFY(::mkfifo(QFile::encodeName(d.filePath("fifo")).constData(), 0600) == 0);
        QVERIFY(d.mkdir("folder"));
        // link.txt points at other.txt, so writing through the link would change the bytes of
        // other.txt.
        QVERIFY(QFile::link(d.filePath("other.txt"), d.filePath("link.txt")));
        const QString path = d.filePath(target);
        // Taken after everything exists, so the comparison covers the target itself.
        const auto before = everything(d.path());

        // One OK answer serves the single warning that every action must raise.
        m_dialogs.answer(UserDialogs::Ok);
        if (action == "export") {
            ExportWindow *exp = openExport();
            QVERIFY(exp);
            // Export and report write wherever the typed file name says; no chooser is involved.
            exp->fileName()->setText(path);
            QTest::mouseClick(exp->findChild<QPushButton *>(QStringLiteral("export")), Qt::LeftButton);
        } else if (action == "report") {
            ReportWindow *rep = openReport();
            QVERIFY(rep);
            rep->fileName()->setText(path);
            QTest::mouseClick(rep->findChild<QPushButton *>(QStringLiteral("writeReport")), Qt::LeftButton);
        } else {
            ProcessWindow *win = openProcess();
            QVERIFY(win);
            // Save as and save recipe need a step, and they take the path from the chooser.
            addStep(win, QStringLiteral("add"), 5);
            chooseFile(path);
            QTest::mouseClick(win->findChild<QPushButton *>(action == "save as"
                                                                ? QStringLiteral("saveAs")
                                                                : QStringLiteral("saveRecipe")),
                              Qt::LeftButton);
        }
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(m_dialogs.messages[0].icon, UserDialogs::Icon::Warning);
        QVERIFY2(m_dialogs.messages[0].text.contains(path), qPrintable(m_dialogs.messages[0].text));
        m_dialogs.messages.clear();
        // No byte, kind or link target may differ, and nothing was handed to the viewer.
        QCOMPARE(everything(d.path()), before);
        QVERIFY(m_opener.urls.isEmpty());
    }

    // After "Open it in the main window" the process window starts afresh on the new survey,
    // and a second save records the whole history.
    void openedProcessedSurveyStartsWithAnEmptyRecipe()
    {
        loadSurvey();
        ProcessWindow *win = openProcess();
        QVERIFY(win);
        addStep(win, QStringLiteral("add"), 5);
        const QString first = m_folder->filePath(QStringLiteral("first.txt"));
        chooseFile(first);
        // Yes opens first.txt in the main window, which resets the process window.
        m_dialogs.answer(UserDialogs::Yes);
        QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("saveAs")), Qt::LeftButton);
        m_dialogs.messages.clear();
        QCOMPARE(Global::state().slotFilePath[1], first);
        // The recipe is empty and the preview starts from the saved survey, whose spike is 500 + 5
        // = 505.
        QVERIFY(win->draft().recipe().isEmpty());
        QCOMPARE(win->preview().outcome().grid.at(10, 10), 505.0);

        addStep(win, QStringLiteral("multiply"), 2);
        // A name typed without a suffix.
        const QString second = m_folder->filePath(QStringLiteral("second"));
        chooseFile(second);
        // No leaves the main window on first.txt.
        m_dialogs.answer(UserDialogs::No);
        QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("saveAs")), Qt::LeftButton);
        // The recipe side file lists the add 5 from the first save before the new multiply 2, so
        // the history carries through.
        m_dialogs.messages.clear();
        // A typed name gets the suffix of what is written.
        QCOMPARE(Recipe::load(second + QStringLiteral(".recipe.txt")).value_or(Recipe{}),
                 *Recipe::parse(QStringLiteral("add 5\nmultiply 2\n")));
    }

    void exportAndReportWritten()
    {
        loadSurvey();
        ExportWindow *exp = openExport();
        QVERIFY(exp);
        // The proposed name is the survey's base name with the format's suffix, in the survey's
        // folder; changing the format swaps the suffix.
        QCOMPARE(exp->fileName()->text(), m_folder->filePath(QStringLiteral("north field.tif")));
        exp->setFormat(ExportFormat::Csv);
        QCOMPARE(exp->fileName()->text(), m_folder->filePath(QStringLiteral("north field.csv")));
        Georeference geo;
        geo.originEasting = 523000.5;
        geo.originNorthing = 181250;
        geo.cellH = 0.5;
        geo.cellV = 0.75;
        geo.unit = QStringLiteral("nT"); // kept beside the survey with the georeference
        exp->setGeoreference(geo);
        // The unit from the georeference is selected in the unit box.
        QCOMPARE(exp->findChild<QComboBox *>(QStringLiteral("unitBox"))->currentText(), QStringLiteral("nT"));
        QTest::mouseClick(exp->findChild<QPushButton *>(QStringLiteral("export")), Qt::LeftButton);
        QVERIFY(m_dialogs.messages.isEmpty());
        const QList<QByteArray> rows = fileBytes(exp->fileName()->text()).split('\n');
        // The row count must exceed half of 128 * 128 = 16384.
        QVERIFY(rows.size() > 128 * 128 / 2);
        // The first data row is cell H 0, V 0 offset by half a cell: 523000.5 + 0.5 / 2 =
        // 523000.75 east and 181250 - 0.75 / 2 = 181249.625 north, followed by its reading of 20.
        QVERIFY2(rows[1].startsWith("523000.75,181249.625,0,0,20"), rows[1].constData());
        // The georeference went back to the side file.
        Georeference saved;
        GeoreferenceFile side;
        // The export writes the georeference it used back to the survey's side file.
        QCOMPARE(side.read(GeoreferenceFile::pathFor(m_surveyPath), saved), GeoreferenceFile::Status::Read);
        QCOMPARE(saved, geo);

        // The report picks the side file up, is written and handed to the viewer.
        ReportWindow *rep = openReport();
        QVERIFY(rep);
        // The report window read the side file the export wrote, so its summary shows the origin.
        QVERIFY(rep->summary()->text().contains(QStringLiteral("523000.5")));
        const QString pdf = m_folder->filePath(QStringLiteral("north field report.pdf"));
        QCOMPARE(rep->fileName()->text(), pdf);
        QTest::mouseClick(rep->findChild<QPushButton *>(QStringLiteral("writeReport")), Qt::LeftButton);
        QVERIFY(m_dialogs.messages.isEmpty());
        QVERIFY(fileBytes(pdf).startsWith("%PDF"));
        // Opened once through the recorded opener, as a local file URL.
        QCOMPARE(m_opener.urls, QList<QUrl>{QUrl::fromLocalFile(pdf)});
    }

    // The choice beside the map reaches the page; the map's own report has neither view.
    void reportSecondView_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("caption"); // on the page, or empty for none
        QTest::newRow("nothing") << "Nothing" << QString();
        QTest::newRow("relief") << "Relief" << QStringLiteral("Relief sun from 315\u00b0, 45\u00b0 high");
        QTest::newRow("traces") << "Traces" << QStringLiteral("Traces every 4th row;");
    }

    void reportSecondView()
    {
        QFETCH(QString, choice);
        QFETCH(QString, caption);
        loadSurvey();
        ReportWindow *rep = openReport();
        QVERIFY(rep);
        QCOMPARE(rep->secondView()->currentText(), QStringLiteral("Nothing"));
        rep->secondView()->setCurrentText(choice);
        QCOMPARE(rep->secondView()->currentText(), choice);
        // Not opened once written, so this test leaves the viewer out.
        rep->openWhenWritten()->setChecked(false);
        QTest::mouseClick(rep->findChild<QPushButton *>(QStringLiteral("writeReport")), Qt::LeftButton);
        QVERIFY(m_dialogs.messages.isEmpty());
        QPdfDocument document;
        QCOMPARE(document.load(rep->fileName()->text()), QPdfDocument::Error::None);
        // Text of page 0 with whitespace collapsed, so a caption broken over lines still matches.
        const QString text = document.getAllText(0).text().simplified();
        // Each title appears only for its own choice; the Nothing row needs neither.
        for (const char *title : {"Relief", "Traces"})
            QCOMPARE(text.contains(QLatin1String(title)), caption.startsWith(QLatin1String(title)));
        QVERIFY2(caption.isEmpty() || text.contains(caption), qPrintable(text));
    }

    // The report's header starts from the side file, survives a refresh while typed, and is
    // kept in the side file beside the georeference once the report is written.
    void reportHeaderKeptBesideTheSurvey()
    {
        // The side file is written before the survey is loaded, so the report starts from it.
        const QString sidePath = GeoreferenceFile::pathFor(m_surveyPath);
        {
            QFile side(sidePath);
            QVERIFY(side.open(QIODevice::WriteOnly));
            side.write("origin 5 6\r\nclient Old client\r\n");
        }
        loadSurvey();
        ReportWindow *rep = openReport();
        QVERIFY(rep);
        ReportHeaderFields *fields = rep->headerFields();
        QCOMPARE(fields->client()->text(), QStringLiteral("Old client"));
        fields->siteName()->setText(QStringLiteral("North field"));
        fields->client()->setText(QStringLiteral("County"));
        fields->surveyed()->setDate(QDate(2026, 5, 2));
        fields->notes()->setPlainText(QStringLiteral("Wet.\nGate north."));
        // The refresh must not replace what was typed with the side file's old client.
        rep->refresh();
        QCOMPARE(fields->client()->text(), QStringLiteral("County"));
        QTest::mouseClick(rep->findChild<QPushButton *>(QStringLiteral("writeReport")), Qt::LeftButton);
        QVERIFY(m_dialogs.messages.isEmpty());
        // Writing the report adds the cell line and the header to the side file; the date is
        // written year first, and the note's line break as a backslash followed by n.
        QCOMPARE(fileBytes(sidePath), QByteArray("origin 5 6\r\ncell 1 1\r\nsite North field\r\nclient County\r\n"
                                                 "surveyed 2026-05-02\r\nnotes Wet.\\nGate north.\r\n"));

        // A field too long is refused before anything is written.
        const QString pdf = rep->fileName()->text();
        // Removed so that its absence afterwards proves the refused report wrote nothing.
        QFile::remove(pdf);
        // One character over the limit; the message counts 2001, the limit plus one.
        fields->notes()->setPlainText(QString(ReportHeader::MaxNotesLength + 1, QLatin1Char('x')));
        m_dialogs.answer(UserDialogs::Ok);
        QTest::mouseClick(rep->findChild<QPushButton *>(QStringLiteral("writeReport")), Qt::LeftButton);
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY2(m_dialogs.messages[0].text.contains(QLatin1String("Notes has 2001 characters")),
                 qPrintable(m_dialogs.messages[0].text));
        QVERIFY(!QFileInfo::exists(pdf));
        // The side file still holds the old notes.
        QVERIFY(fileBytes(sidePath).contains("notes Wet."));
        QFile::remove(sidePath);
    }

    // The lengths name the coordinate system's unit; the bearing reaches the export and the
    // side file, and a format that cannot hold it says it was written north-up.
    void exportWithBearingInFeet()
    {
        loadSurvey();
        ExportWindow *exp = openExport();
        QVERIFY(exp);
        exp->setFormat(ExportFormat::AsciiGrid);
        Georeference geo;
        geo.originEasting = 980000;
        geo.originNorthing = 200000;
        geo.bearing = 30;
        // This coordinate system measures lengths in US feet, which the cell size caption must
        // name.
        geo.epsg = 2263;
        exp->setGeoreference(geo);
        QStringList captions;
        for (const QLabel *label : exp->findChildren<QLabel *>())
            captions << label->text();
        QVERIFY2(captions.contains(QStringLiteral("Cell size along H (US ft)")), qPrintable(captions.join('|')));
        QTest::mouseClick(exp->findChild<QPushButton *>(QStringLiteral("export")), Qt::LeftButton);
        QVERIFY(m_dialogs.messages.isEmpty());
        // A format that cannot carry the bearing says in the note that it was written north-up.
        QVERIFY2(exp->statusNote()->text().contains(QStringLiteral("north-up through GDAL's warper")),
                 qPrintable(exp->statusNote()->text()));
        Georeference saved;
        QCOMPARE(GeoreferenceFile().read(GeoreferenceFile::pathFor(m_surveyPath), saved),
                 GeoreferenceFile::Status::Read);
        // The bearing of 30 was saved in the side file.
        QCOMPARE(saved.bearing, 30.0);

        // Two control points a quarter turn apart place it: origin, bearing and cells follow.
        auto *points = exp->findChild<QTableWidget *>(QStringLiteral("controlPoints"));
        QVERIFY(points);
        // The two points lie 10 cells apart along H and 20 units apart on the ground, so the
        // fitted cell size is 20 / 10 = 2.
        const char *rows[2][4] = {{"0", "0", "1000", "2000"}, {"10", "0", "1000", "1980"}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c)
                points->setItem(r, c, new QTableWidgetItem(QLatin1String(rows[r][c])));
        QTest::mouseClick(exp->findChild<QPushButton *>(QStringLiteral("fitPoints")), Qt::LeftButton);
        QVERIFY(m_dialogs.messages.isEmpty());
        const Georeference placed = exp->georeference();
        QCOMPARE(placed.bearing, 90.0);
        QCOMPARE(placed.cellH, 2.0);
        QCOMPARE(placed.originEasting, 1001.0);
        QCOMPARE(placed.originNorthing, 2001.0);
        // Two points fit exactly, so the first residual is zero.
        QVERIFY2(exp->findChild<QLabel *>(QStringLiteral("pointsNote"))
                     ->text()
                     .startsWith(QStringLiteral("control point 1 (H 0, V 0): residual 0.000 US ft")),
                 qPrintable(exp->findChild<QLabel *>(QStringLiteral("pointsNote"))->text()));

        // Cells in degrees are refused, naming a projected system to use.
        geo.epsg = 4326;
        geo.originEasting = 2.35;
        geo.originNorthing = 48.85;
        exp->setGeoreference(geo);
        m_dialogs.answer(UserDialogs::Ok);
        QTest::mouseClick(exp->findChild<QPushButton *>(QStringLiteral("export")), Qt::LeftButton);
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY2(m_dialogs.messages[0].text.contains(QStringLiteral("EPSG 32631")),
                 qPrintable(m_dialogs.messages[0].text));
    }

    // Enter presses the main button; a number typed out of range is refused with a message,
    // the box keeps its value and Enter does not go on with it.
    void enterExportsAndOutOfRangeIsRefused()
    {
        loadSurvey();
        ExportWindow *exp = openExport();
        QVERIFY(exp);
        // Key clicks reach the focused widget only while the window is active, so the test waits
        // for that.
        QVERIFY(QTest::qWaitForWindowActive(exp));
        exp->setFormat(ExportFormat::Png);
        auto *pixels = exp->findChild<QSpinBox *>(QStringLiteral("pixelsPerCell"));
        QVERIFY(pixels);
        pixels->setFocus();
        QTRY_VERIFY(pixels->hasFocus());
        // Selecting all lets the typed 99 replace the 4 instead of joining it.
        pixels->selectAll();
        m_dialogs.answer(UserDialogs::Ok);
        QTest::keyClicks(pixels, QStringLiteral("99"));
        // Return must not start an export with the refused value: the message comes first and no
        // file is written.
        QTest::keyClick(pixels, Qt::Key_Return);
        QTRY_COMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(m_dialogs.messages[0].text,
                 QStringLiteral("99 is out of range: give a whole number from 1 to 16. The box keeps 4."));
        m_dialogs.messages.clear();
        QCOMPARE(pixels->value(), 4);
        QVERIFY(!QFileInfo::exists(exp->fileName()->text()));

        exp->fileName()->setFocus();
        // Return in the file name box presses the export button.
        QTest::keyClick(exp->fileName(), Qt::Key_Return);
        QTRY_VERIFY(QFileInfo::exists(exp->fileName()->text()));
        QVERIFY(m_dialogs.messages.isEmpty());
        // The box kept 4 pixels per cell, so 128 cells make a picture 512 pixels wide.
        QCOMPARE(QImage(exp->fileName()->text()).width(), 128 * 4);
    }

    // A damaged georeference side file refuses the export and the report, naming the line;
    // the fields keep what was typed and nothing is written.
    void damagedSideFileRefusesAndKeepsTheFields()
    {
        loadSurvey();
        const QString sidePath = GeoreferenceFile::pathFor(m_surveyPath);
        {
            QFile f(sidePath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("origin 100 200\r\ncell 2 four\r\n");
        }
        // Snapshot taken before either window opens, so nothing they write on opening escapes the
        // comparison.
        const auto before = folderContents(m_folder->path());
        ExportWindow *exp = openExport();
        QVERIFY(exp);
        Georeference geo;
        geo.originEasting = 1234;
        exp->setGeoreference(geo);
        exp->fileName()->setText(QStringLiteral("typed.tif"));
        m_dialogs.answer(UserDialogs::Ok);
        QTest::mouseClick(exp->findChild<QPushButton *>(QStringLiteral("export")), Qt::LeftButton);
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY2(m_dialogs.messages[0].text.contains(sidePath + QStringLiteral(", line 2: cell needs")),
                 qPrintable(m_dialogs.messages[0].text));
        m_dialogs.messages.clear();
        // The typed georeference and file name are kept, not replaced by the side file's.
        QCOMPARE(exp->georeference(), geo);
        QCOMPARE(exp->fileName()->text(), QStringLiteral("typed.tif"));

        ReportWindow *rep = openReport();
        QVERIFY(rep);
        m_dialogs.answer(UserDialogs::Ok);
        QTest::mouseClick(rep->findChild<QPushButton *>(QStringLiteral("writeReport")), Qt::LeftButton);
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY(m_dialogs.messages[0].text.contains(QStringLiteral("line 2")));
        m_dialogs.messages.clear();
        // Neither window changed the folder or opened anything.
        QCOMPARE(folderContents(m_folder->path()), before);
        QVERIFY(m_opener.urls.isEmpty());
    }

    void failureReportedWithNothingChanged_data()
    {
        QTest::addColumn<QString>("folder");
        // A "folder" that is a regular file stops a write even for root.
        QTest::newRow("parent is a file") << QStringLiteral("not a folder");
        // A folder the owner may read and enter but not write into.
        QTest::newRow("read-only folder") << QStringLiteral("locked");
    }

    void failureReportedWithNothingChanged()
    {
        QFETCH(QString, folder);
        loadSurvey();
        // parent is the name inside the test's folder that either case occupies.
        const QString parent = m_folder->filePath(folder);
        if (folder == QLatin1String("locked")) {
            if (geteuid() == 0)
                QSKIP("root writes into a read-only folder");
            QVERIFY(QDir().mkdir(parent));
            QVERIFY(QFile::setPermissions(parent, QFile::ReadOwner | QFile::ExeOwner));
        } else {
            // Opening for writing creates an empty regular file where the folder would be.
            QFile f(parent);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Snapshot taken after the parent exists, so only what the three windows do is compared.
        const auto before = folderContents(m_folder->path());

        ExportWindow *exp = openExport();
        QVERIFY(exp);
        Georeference geo;
        geo.originEasting = 1000;
        exp->setGeoreference(geo);
        // Each path points into the parent, which cannot take a new file.
        exp->fileName()->setText(parent + QStringLiteral("/north.tif"));
        m_dialogs.answer(UserDialogs::Ok);
        QTest::mouseClick(exp->findChild<QPushButton *>(QStringLiteral("export")), Qt::LeftButton);
        // checkFailure also clears the box, so each window's failure is counted on its own.
        checkFailure(QStringLiteral("Export"), parent);

        ReportWindow *rep = openReport();
        QVERIFY(rep);
        rep->fileName()->setText(parent + QStringLiteral("/north.pdf"));
        m_dialogs.answer(UserDialogs::Ok);
        QTest::mouseClick(rep->findChild<QPushButton *>(QStringLiteral("writeReport")), Qt::LeftButton);
        checkFailure(QStringLiteral("Report"), parent);
        QVERIFY(m_opener.urls.isEmpty());

        ProcessWindow *win = openProcess();
        QVERIFY(win);
        addStep(win, QStringLiteral("add"), 5);
        chooseFile(parent + QStringLiteral("/north processed.txt"));
        m_dialogs.answer(UserDialogs::Ok);
        QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("saveAs")), Qt::LeftButton);
        checkFailure(QStringLiteral("Process"), parent);

        QCOMPARE(folderContents(m_folder->path()), before);
        // The failed save as left slot 1 on the original survey.
        QCOMPARE(Global::state().slotFilePath[1], m_surveyPath);
        // Gives the locked folder its write permission back; for the regular file it sets the same
        // owner bits.
        QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    // Owned by the test: made in init and deleted in cleanup.
    frmMain *m_window = nullptr;
    RecordingDialogs m_dialogs;
    FakeClock m_clock;
    RecordingOpener m_opener;
    // Replaced in each init, which removes the previous test's folder.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Where loadSurvey writes the fixture: north field.txt in the test's temporary folder.
    QString m_surveyPath;
};

QUORVANE_TEST_MAIN(tst_WorkbenchWindows)
#include "tst_workbenchwindows.moc"
