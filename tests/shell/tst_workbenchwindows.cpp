#include "exportwindow.h"
#include "fakeclock.h"
#include "frmmain.h"
#include "georeferencefile.h"
#include "global.h"
#include "processedsurvey.h"
#include "processwindow.h"
#include "recordingdialogs.h"
#include "recordingopener.h"
#include "reportwindow.h"
#include "sessionstate.h"
#include "settingsfiles.h"
#include "sidefiles.h"
#include "testenv.h"
#include "textfit.h"
#include "workbench.h"

#include <QtTest>
#include <QtWidgets>

#include <unistd.h>

namespace {
// Readings 20..29 with two spikes, so that a despike has work to do.
SurveyGrid fixtureGrid()
{
    SurveyGrid grid;
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h)
            grid.set(v, h, 20 + (h * 7 + v * 13) % 10);
    grid.set(10, 10, 500);
    grid.set(90, 40, 400);
    return grid;
}

bool sameReadings(const SurveyGrid &a, const SurveyGrid &b)
{
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h)
            if (a.at(v, h) != b.at(v, h))
                return false;
    return true;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file under a folder with its bytes, to show that nothing was changed.
QMap<QString, QByteArray> folderContents(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, fileBytes(path));
    }
    return files;
}
} // namespace

class tst_WorkbenchWindows : public QObject
{
    Q_OBJECT

    frmMain &w() { return *m_window; }

    // Answers the next file dialog with path; *suggested gets the name it offered.
    void chooseFile(const QString &path, QString *suggested = nullptr)
    {
        m_dialogs.onExec([path, suggested](QDialog &d) {
            auto &chooser = static_cast<QFileDialog &>(d);
            if (suggested)
                *suggested = chooser.selectedFiles().value(0);
            chooser.selectFile(path);
            return int(QDialog::Accepted);
        });
    }

    // The fixture as a survey file read in slot 1, shown on the main map.
    void loadSurvey()
    {
        const ProcessedSurvey file(fixtureGrid(), 1, Recipe{}, QString());
        QFile f(m_surveyPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file.surveyBytes());
        f.close();
        SessionState &s = Global::state();
        s.activeSlot = 1;
        s.slotFilePath[1] = m_surveyPath;
        s.slotFileName[1] = QFileInfo(m_surveyPath).fileName();
        w().InputSamples();
        QCOMPARE(s.surveyGrid.at(10, 10), 500.0);
    }

    template <typename Window> Window *open(QAction *action, Window *(Workbench::*window)() const)
    {
        action->trigger();
        Window *win = (w().workbench().*window)();
        if (win && !QTest::qWaitForWindowExposed(win))
            return nullptr;
        return win;
    }

    ProcessWindow *openProcess() { return open(w().mnuProcess, &Workbench::processWindow); }
    ExportWindow *openExport() { return open(w().mnuExport, &Workbench::exportWindow); }
    ReportWindow *openReport() { return open(w().mnuReport, &Workbench::reportWindow); }

    void addStep(ProcessWindow *win, const QString &name, double first, double second = 0)
    {
        win->stepChoice()->setCurrentText(name);
        win->numberField(0)->setValue(first);
        win->numberField(1)->setValue(second);
        QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("addStep")), Qt::LeftButton);
    }

    // One warning naming the file that was not written, ending in "Nothing was changed."
    void checkFailure(const QString &title, const QString &target)
    {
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
        m_dialogs.clear();
        Global::setDialogs(&m_dialogs);
        Global::setClock(&m_clock);
        SessionState &s = Global::state();
        s.surveyGrid.clear();
        s.colourTable = ColourTable();
        s.colourTable.fill();
        s.mainScaleOption = 2;
        for (int slot = 0; slot < SessionState::SlotCount; ++slot) {
            s.slotFilePath[slot] = kNoFileSelectedYet;
            s.slotFileName[slot] = kNoFileSelectedYet;
        }
        s.activeSlot = 1;
        s.currentDrive = QStringLiteral("/");
        s.folderHistoryCount = 0;
        m_folder = std::make_unique<QTemporaryDir>();
        m_surveyPath = m_folder->filePath(QStringLiteral("north field.txt"));
        m_window = new frmMain;
        w().buildLegends();
        w().workbench().setUrlOpener(&m_opener);
        w().show();
        m_opener.urls.clear();
    }

    void cleanup()
    {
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
            auto *win = w().findChild<QWidget *>(title + QStringLiteral("Window"));
            QVERIFY2(win, qPrintable(title));
            QVERIFY(QTest::qWaitForWindowExposed(win));
            QCOMPARE(win->windowTitle(), title + QStringLiteral(" - north field.txt"));
            QVERIFY(!win->windowIcon().isNull());
            QCOMPARE(win->font(), w().centralWidget()->font());
            QCOMPARE(win->minimumSize(), win->maximumSize());
            QCOMPARE(textsThatDoNotFit(*win), QStringList());
            // A second command raises the same window.
            action->trigger();
            QCOMPARE(w().findChildren<QWidget *>(title + QStringLiteral("Window")).size(), 1);
        }

        // The preview shows the whole survey as the main map colours it, and follows its controls.
        ProcessWindow *process = w().workbench().processWindow();
        for (int scale : {2, 0}) {
            w().Option1[std::size_t(scale)]->click();
            MapControls controls;
            controls.scale = scale;
            const QRgb grey = process->palette().color(QPalette::Disabled, QPalette::WindowText).rgb();
            const QImage expected = SurveyPicture::render(fixtureGrid(), pictureSettings(controls, 2, grey))
                                        .convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(process->originalMap()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                     expected);
            // No steps yet: the processed survey is the original.
            QCOMPARE(process->processedMap()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                     expected);
        }
    }

    void recipeBuiltPreviewedSavedAndReloaded()
    {
        loadSurvey();
        ProcessWindow *win = openProcess();
        QVERIFY(win);
        addStep(win, QStringLiteral("despike"), 2, 3);
        addStep(win, QStringLiteral("add"), 5);
        win->stepChoice()->setCurrentText(QStringLiteral("destripe"));
        win->choiceField(0)->setCurrentText(QStringLiteral("columns"));
        win->choiceField(1)->setCurrentText(QStringLiteral("mean"));
        QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("addStep")), Qt::LeftButton);
        addStep(win, QStringLiteral("multiply"), 2);

        // Reorder: the multiply goes before the add; switch the destripe off.
        QListWidget *list = win->stepList();
        list->setCurrentRow(3);
        QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("moveUp")), Qt::LeftButton);
        QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("moveUp")), Qt::LeftButton);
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
        QCOMPARE(reports.size(), 4);
        QCOMPARE(reports.mid(0, 3), outcome.reports);
        QCOMPARE(reports[3], QStringLiteral("destripe columns mean: off"));

        // Save the recipe, empty the list, load it back: the same steps.
        const QString recipePath = m_folder->filePath(QStringLiteral("clean.txt"));
        chooseFile(recipePath);
        QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("saveRecipe")), Qt::LeftButton);
        QCOMPARE(Recipe::load(recipePath).value_or(Recipe{}), *expected);
        while (list->count() > 0) {
            list->setCurrentRow(0);
            QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("removeStep")), Qt::LeftButton);
        }
        QVERIFY(win->draft().recipe().isEmpty());
        QCOMPARE(win->preview().outcome().grid.at(10, 10), 500.0);
        chooseFile(recipePath);
        QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("loadRecipe")), Qt::LeftButton);
        QCOMPARE(win->draft().recipe(), *expected);
        QVERIFY(sameReadings(win->preview().outcome().grid, outcome.grid));

        // Save as: the suggested name, the survey and its recipe written, then opened in the
        // main window as File > Open opens a file.
        const QString target = m_folder->filePath(QStringLiteral("north field processed.txt"));
        QString suggested;
        chooseFile(target, &suggested);
        m_dialogs.answer(UserDialogs::Yes);
        QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("saveAs")), Qt::LeftButton);
        QCOMPARE(suggested, target);
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(m_dialogs.messages[0].icon, UserDialogs::Icon::Question);
        QCOMPARE(Recipe::load(sideFilePath(target, recipeSuffix())).value_or(Recipe{}), *expected);
        const SessionState &s = Global::state();
        QCOMPARE(s.slotFilePath[1], target);
        QCOMPARE(s.slotFileName[1], QStringLiteral("north field processed.txt"));
        QCOMPARE(w().Label6->text(), QStringLiteral("Quorvane survey = north field processed.txt"));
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
        chooseFile(m_surveyPath);
        m_dialogs.answer(UserDialogs::Ok);
        QTest::mouseClick(win->findChild<QPushButton *>(QStringLiteral("saveAs")), Qt::LeftButton);
        checkFailure(QStringLiteral("Process"), m_surveyPath);
        QCOMPARE(folderContents(m_folder->path()), before);
        QCOMPARE(Global::state().slotFilePath[1], m_surveyPath);
    }

    void exportAndReportWritten()
    {
        loadSurvey();
        ExportWindow *exp = openExport();
        QVERIFY(exp);
        QCOMPARE(exp->fileName()->text(), m_folder->filePath(QStringLiteral("north field.tif")));
        exp->setFormat(ExportFormat::Csv);
        QCOMPARE(exp->fileName()->text(), m_folder->filePath(QStringLiteral("north field.csv")));
        Georeference geo;
        geo.originEasting = 523000.5;
        geo.originNorthing = 181250;
        geo.cellH = 0.5;
        geo.cellV = 0.75;
        exp->setGeoreference(geo);
        QTest::mouseClick(exp->findChild<QPushButton *>(QStringLiteral("export")), Qt::LeftButton);
        QVERIFY(m_dialogs.messages.isEmpty());
        const QList<QByteArray> rows = fileBytes(exp->fileName()->text()).split('\n');
        QVERIFY(rows.size() > 128 * 128 / 2);
        QVERIFY2(rows[1].startsWith("523000.75,181249.625,0,0,20"), rows[1].constData());
        // The georeference went back to the side file.
        Georeference saved;
        GeoreferenceFile side;
        QCOMPARE(side.read(GeoreferenceFile::pathFor(m_surveyPath), saved), GeoreferenceFile::Status::Read);
        QCOMPARE(saved, geo);

        // The report picks the side file up, is written and handed to the viewer.
        ReportWindow *rep = openReport();
        QVERIFY(rep);
        QVERIFY(rep->summary()->text().contains(QStringLiteral("523000.5")));
        const QString pdf = m_folder->filePath(QStringLiteral("north field report.pdf"));
        QCOMPARE(rep->fileName()->text(), pdf);
        QTest::mouseClick(rep->findChild<QPushButton *>(QStringLiteral("writeReport")), Qt::LeftButton);
        QVERIFY(m_dialogs.messages.isEmpty());
        QVERIFY(fileBytes(pdf).startsWith("%PDF"));
        QCOMPARE(m_opener.urls, QList<QUrl>{QUrl::fromLocalFile(pdf)});
    }

    void failureReportedWithNothingChanged_data()
    {
        QTest::addColumn<QString>("folder");
        // A "folder" that is a regular file stops a write even for root.
        QTest::newRow("parent is a file") << QStringLiteral("not a folder");
        QTest::newRow("read-only folder") << QStringLiteral("locked");
    }

    void failureReportedWithNothingChanged()
    {
        QFETCH(QString, folder);
        loadSurvey();
        const QString parent = m_folder->filePath(folder);
        if (folder == QLatin1String("locked")) {
            if (geteuid() == 0)
                QSKIP("root writes into a read-only folder");
            QVERIFY(QDir().mkdir(parent));
            QVERIFY(QFile::setPermissions(parent, QFile::ReadOwner | QFile::ExeOwner));
        } else {
            QFile f(parent);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const auto before = folderContents(m_folder->path());

        ExportWindow *exp = openExport();
        QVERIFY(exp);
        Georeference geo;
        geo.originEasting = 1000;
        exp->setGeoreference(geo);
        exp->fileName()->setText(parent + QStringLiteral("/north.tif"));
        m_dialogs.answer(UserDialogs::Ok);
        QTest::mouseClick(exp->findChild<QPushButton *>(QStringLiteral("export")), Qt::LeftButton);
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
        QCOMPARE(Global::state().slotFilePath[1], m_surveyPath);
        QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    frmMain *m_window = nullptr;
    RecordingDialogs m_dialogs;
    FakeClock m_clock;
    RecordingOpener m_opener;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_surveyPath;
};

QUORVANE_TEST_MAIN(tst_WorkbenchWindows)
#include "tst_workbenchwindows.moc"
