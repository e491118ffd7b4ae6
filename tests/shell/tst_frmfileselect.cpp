/*
 * Tests the file selection window and the logic behind it: its layout and texts, how the filter
 * tick and pattern box decide which files are listed, the wildcard rules, how entering folders
 * grows the folder history, and what a double-click on a survey does to the session and to the
 * settings and history files. It also checks how unreadable drives, folders, files and history
 * entries are reported. Each test gets a fresh data folder with SURVEYS, one subfolder and four
 * files. Tests that write run inside a ScopedWorkDir, because the settings and history files go to
 * the working directory. startAsAfterLoad rebuilds the session, a FakeFileSelectHost and the
 * window as the start-up leaves them.
 */
#include "fileselecthost.h"
#include "fileselectlogic.h"
#include "frmfileselect.h"
#include "frmshowerror.h"
#include "mainloadsequence.h"
#include "recordingdialogs.h"
#include "settingsfiles.h"
#include "shellfakes.h"
#include "surveyreader.h"
#include "testenv.h"
#include "textfit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace SettingsFiles;

namespace {
class FakeFileSelectHost final : public FileSelectHost
{
public:
    void InputSamples() override
    {
        // Logs the active slot and its path, then really reads that file into the global survey
        // grid. The resulting status shows whether the whole file was read.
        const SessionState &s = Global::state();
        log << QStringLiteral("InputSamples slot %1 %2").arg(s.activeSlot).arg(s.slotFilePath[s.activeSlot]);
        SurveyReader reader(Global::state().surveyGrid, s.activeSlot);
        readStatus = reader.readAll(s.slotFilePath[s.activeSlot]);
    }
    void PlotIt_Click() override { log << QStringLiteral("PlotIt"); }
    void setLabel6Caption(const QString &caption) override { log << QStringLiteral("Label6=") + caption; }
    void refreshShape1() override { log << QStringLiteral("Shape1"); }
    void repaintMainWindow() override { log << QStringLiteral("repaint"); }
    AppError SaveDefaults() override
    {
        log << QStringLiteral("SaveDefaults");
        // Writes the settings with the window's current history text. window must be set first,
        // which startAsAfterLoad does right after building the window.
        return SettingsFiles::SaveDefaults(Global::state(), window->historyText());
    }

    frmFileSelect *window = nullptr;
    QStringList log;
    // Starts as Failed, so a Finished value proves a read ran and completed.
    SurveyReader::Status readStatus = SurveyReader::Status::Failed;
};

QListWidgetItem *findItem(QListWidget *list, const QString &text)
{
    // Compares trimmed text, so spaces around an item's text do not stop a match. Returns nullptr
    // when no item matches.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().trimmed() == text)
            return list->item(i);
    return nullptr;
}

void doubleClickItem(QListWidget *list, QListWidgetItem *item)
{
    QVERIFY(item);
    // The item is scrolled into view so its rectangle lies inside the viewport. The single click
    // selects it before the double-click acts on it.
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}
} // namespace

class tst_frmFileSelect : public QObject
{
    Q_OBJECT

    RecordingDialogs m_dialogs;
    // Recreated by each init, so the previous test's folder is deleted when the pointer is
    // replaced.
    std::unique_ptr<QTemporaryDir> m_data; // the user's folders, away from the working directory
    QString m_surveys;
    std::unique_ptr<FakeFileSelectHost> m_host;
    std::unique_ptr<frmFileSelect> m_window;

    // The state the start-up leaves: the default drive, the history box, the folder list.
    void startAsAfterLoad()
    {
        SessionState &s = Global::state();
        // Sets the default drive to the root of the data folder's volume, so the drive and the
        // history refer to the folders the test creates.
        s.currentDrive = DrivePaths::driveRootOf(m_surveys);
        s.defaultFolder = s.currentDrive;
        s.historyEntry = s.currentDrive;
        // Both slots start with the no-file text. savedSlot starts at 2, and the tests later see 0
        // after a first save and 2 when nothing was saved.
        s.slotFilePath[0] = s.slotFileName[0] = s.slotFilePath[1] = s.slotFileName[1] = kNoFileSelectedYet;
        s.activeSlot = 0;
        s.savedSlot = 2;
        s.errorAdvice = s.defaultAdvice = startupAdvice();
        // The history is indexed from 1: one entry at index 1 with a count of 1 is the drive root.
        // Marking it read keeps the code from reloading it.
        s.folderHistory[1] = s.currentDrive;
        s.folderHistoryCount = 1;
        s.folderHistoryRead = true;
        m_host = std::make_unique<FakeFileSelectHost>();
        // The window keeps the host pointer, so cleanup destroys the window before the host.
        m_window = std::make_unique<frmFileSelect>(m_host.get());
        m_host->window = m_window.get();
        m_window->addHistoryItem(s.currentDrive);
        m_window->setHistoryText(s.historyEntry);
        QVERIFY(!m_window->setDrive(s.currentDrive).isError());
        QVERIFY(!m_window->setFolder(s.defaultFolder).isError());
        // slot 0 starts at the drive root, which is where openCommand first points the window.
        s.slotFolder[0] = s.historyEntry;
    }

    QString errorWindowShown(QString *context = nullptr)
    {
        QString advice;
        // Scripts the next exec as the error window and copies its Label7 text into context when a
        // pointer is given.
        m_dialogs.onExec([&advice, context](QDialog &d) {
            auto &w = static_cast<frmShowError &>(d);
            advice = w.Label1->text();
            if (context)
                *context = w.Label7->text();
            return 0;
        });
        return advice;
    }

private slots:
    void initTestCase() { Global::setDialogs(&m_dialogs); }

    void init()
    {
        m_dialogs.clear();
        resetSession();
        m_data = std::make_unique<QTemporaryDir>();
        QDir data(m_data->path());
        data.mkpath(QStringLiteral("SURVEYS/Field B"));
        m_surveys = DrivePaths::nativePath(data.filePath(QStringLiteral("SURVEYS")));
        // The survey file is 14 bytes, 10 for the first line and 4 for the second. The four names
        // cover lower and upper case .txt, another extension and no extension at all.
        writeBytes(m_surveys + QStringLiteral("/Imaging 1.txt"), "10,20,30\r\n40\r\n");
        writeBytes(m_surveys + QStringLiteral("/OLD.TXT"), "1\r\n");
        writeBytes(m_surveys + QStringLiteral("/notes.dat"), "x");
        writeBytes(m_surveys + QStringLiteral("/README"), "x");
    }

    void cleanup()
    {
        QCOMPARE(m_dialogs.unexpected, 0);
        // The window goes first, because it holds a pointer to the host.
        m_window.reset();
        m_host.reset();
    }

    void layoutAndDesignState()
    {
        ScopedWorkDir dir;
        frmFileSelect w(nullptr);
        QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane - File Selection"));
        QCOMPARE(w.size(), QSize(471, 438));
        QCOMPARE(w.Text1->text(), QStringLiteral("Selected File - Nil"));
        QVERIFY(w.Text1->isReadOnly());
        QVERIFY(w.Quit->isHidden());
        QCOMPARE(w.Quit->text(), QStringLiteral("BACK"));
        QCOMPARE(w.Combo1->geometry(), QRect(48, 44, 413, 21));
        QCOMPARE(w.File1->geometry(), QRect(228, 100, 233, 331));
        QCOMPARE(w.Dir1->geometry(), QRect(8, 116, 213, 231));
        QCOMPARE(w.Label1->text(),
                 QStringLiteral("Select an Imaging&Date.txt file from the program directory "
                                "located at Program Files\\Quorvane."));
        QVERIFY(!w.FilterBox->isChecked());
        // With no host, the window starts in the working directory, with an empty history box and
        // the system drive as the first drive entry.
        QCOMPARE(w.Dir1->path(), dir.path());
        QCOMPARE(w.Combo1->count(), 0);
        QCOMPARE(w.Drive1->itemData(0).toString(), DrivePaths::systemDriveRoot());
    }

    void textsFitTheirControls()
    {
        ScopedWorkDir dir;
        frmFileSelect w(nullptr);
        // Each pair gives a sample text, so these two controls are checked with realistic content
        // rather than their design text.
        const QStringList misfits =
            textsThatDoNotFit(w, {{w.Defaultharddrive, QStringLiteral("Hard Drive = C:")},
                                  {w.Text1, QStringLiteral("Imaging 1.txt")}});
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
    }

    void theSecondHintStandsOpaqueOverTheFirst()
    {
        // Label12 covers part of Label13, so that no two texts run together.
        ScopedWorkDir dir;
        frmFileSelect w(nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Label12's part of the whole window's picture must equal Label12's own picture. That
        // holds only when Label12 paints its full rectangle over Label13. The format is converted
        // because the two grabs may differ in format.
        QVERIFY(w.Label12->geometry().intersects(w.Label13->geometry()));
        const QImage whole = w.grab().toImage();
        const QImage alone = w.Label12->grab().toImage();
        QCOMPARE(whole.copy(w.Label12->geometry()), alone.convertToFormat(whole.format()));
    }

    void opensCentredOnTheScreen()
    {
        ScopedWorkDir dir;
        QWidget owner;
        // The owner is small and off to one side, so centring on it would fail the check. The
        // 2-pixel allowance covers rounding.
        owner.setGeometry(QRect(20, 30, 200, 150));
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        frmFileSelect w(nullptr, &owner);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QPoint centre = w.screen()->availableGeometry().center();
        QVERIFY2((w.frameGeometry().center() - centre).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("centre %1,%2")
                                .arg(w.frameGeometry().center().x())
                                .arg(w.frameGeometry().center().y())));
    }

    void thePatternDecidesWhichFilesShow()
    {
        ScopedWorkDir dir;
        startAsAfterLoad();
        frmFileSelect &w = *m_window;
        w.show();
        QVERIFY(!w.setFolder(m_surveys).isError());
        // With the tick off and an empty pattern box, every file is listed, in case-insensitive
        // name order.
        QCOMPARE(w.File1->fileNames(), (QStringList{"Imaging 1.txt", "notes.dat", "OLD.TXT", "README"}));

        QTest::mouseClick(w.FilterBox, Qt::LeftButton);
        // The tick forces *.txt, matching both cases of the extension, whatever the pattern box
        // holds.
        QCOMPARE(w.File1->pattern(), QStringLiteral("*.txt"));
        QCOMPARE(w.File1->fileNames(), (QStringList{"Imaging 1.txt", "OLD.TXT"}));
        QTest::keyClicks(w.Text2, QStringLiteral("*.dat")); // the tick wins over the pattern box
        QCOMPARE(w.File1->fileNames(), (QStringList{"Imaging 1.txt", "OLD.TXT"}));

        QTest::mouseClick(w.FilterBox, Qt::LeftButton);
        // With the tick off, the typed *.dat applies.
        QCOMPARE(w.File1->fileNames(), QStringList{"notes.dat"});
        // Surrounding spaces are trimmed. A pattern with no wildcard matches only that exact name,
        // so READ lists nothing.
        w.Text2->setText(QStringLiteral("  README "));
        QCOMPARE(w.File1->fileNames(), QStringList{"README"});
        w.Text2->setText(QStringLiteral("READ"));
        QCOMPARE(w.File1->fileNames(), QStringList());
        w.Text2->setText(QStringLiteral("   "));
        // A blank pattern falls back to *.*, which lists all four files, including the one without
        // a dot.
        QCOMPARE(w.File1->pattern(), QStringLiteral("*.*"));
        QCOMPARE(w.File1->fileNames().size(), 4);
    }

    void patternRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("match");
        // *.* also matches a name without a dot.
        QTest::newRow("all, no dot") << "README"
                                     << "*.*" << true;
        QTest::newRow("txt any case") << "OLD.TXT"
                                      << "*.txt" << true;
        QTest::newRow("txt not dat") << "a.dat"
                                     << "*.txt" << false;
        QTest::newRow("question mark") << "Imaging 1.txt"
                                       << "Imaging ?.txt" << true;
        QTest::newRow("exact name") << "README"
                                    << "README" << true;
        QTest::newRow("no wildcard, other name") << "README2"
                                                 << "README" << false;
        // A semicolon separates patterns, and a name matching any of them is listed.
        QTest::newRow("two patterns") << "a.dat"
                                      << "*.txt;*.dat" << true;
        // Only "*" and "?" are wildcards: everything else stands for itself.
        QTest::newRow("brackets are plain") << "c[1].txt"
                                            << "c[1].txt" << true;
        QTest::newRow("brackets are no class") << "c1.txt"
                                               << "c[1].txt" << false;
        QTest::newRow("brackets with a star") << "c[1].txt"
                                              << "c[*].txt" << true;
        QTest::newRow("dot is plain") << "abtxt"
                                      << "a.txt" << false;
        QTest::newRow("other signs are plain") << "a+b (2)^$.txt"
                                               << "a+b (?)^$.txt" << true;
        QTest::newRow("backslash is plain") << "a\\b.txt"
                                            << "a\\b.txt" << true;
        // A processed survey is listed wherever the program's own surveys are.
        QTest::newRow("processed, filter off") << "north field processed.txt"
                                               << "*.*" << true;
        QTest::newRow("processed, filter on") << "north field processed.txt"
                                              << "*.txt" << true;
    }

    void patternRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(bool, match);
        QCOMPARE(FileSelectLogic::matchesPattern(name, pattern), match);
    }

    void pathsAreJoinedWithOneSeparator()
    {
        const QString root = DrivePaths::systemDriveRoot();
        // The root already ends in a separator, so none is added; a folder path without one gets
        // exactly one.
        QCOMPARE(DrivePaths::joinPath(root, QStringLiteral("a.txt")), root + QStringLiteral("a.txt"));
        QCOMPARE(DrivePaths::joinPath(m_surveys, QStringLiteral("a.txt")),
                 m_surveys + QDir::separator() + "a.txt");
    }

    void doubleClickingASurveyLoadsItAndWritesTheFiles()
    {
        ScopedWorkDir dir;
        startAsAfterLoad();
        // Starting in the parent folder means the first double-click must enter SURVEYS before the
        // file can be picked.
        const QString parent = QFileInfo(m_surveys).absolutePath();
        QVERIFY(!m_window->setFolder(parent).isError());
        m_host->log.clear();
        m_dialogs.onExec([&](QDialog &d) {
            auto &w = static_cast<frmFileSelect &>(d);
            w.show();
            doubleClickItem(w.Dir1, findItem(w.Dir1, QStringLiteral("SURVEYS")));
            doubleClickItem(w.File1, findItem(w.File1, QStringLiteral("Imaging 1.txt")));
            // A successful load hides the window, so exec returns 0 here.
            return int(w.isVisible());
        });
        m_window->openCommand();

        const SessionState &s = Global::state();
        const QString path = m_surveys + QStringLiteral("/Imaging 1.txt");
        QCOMPARE(s.activeSlot, 0);
        QCOMPARE(s.savedSlot, 0);
        QCOMPARE(s.slotFolder[0], m_surveys);
        QCOMPARE(s.slotFilePath[0], path);
        QCOMPARE(s.slotFileName[0], QStringLiteral("Imaging 1.txt"));
        // Worked example: the 14-byte file gives an expected length of 14 - 2 = 12.
        QCOMPARE(s.slotFileLength[0], qint64(QFileInfo(path).size() - 2));
        QVERIFY(!m_window->isVisible());
        // Order of the host calls: refresh, caption, repaint, read, save, refresh again, then
        // plot.
        QCOMPARE(m_host->log,
                 (QStringList{"Shape1", "Label6=Quorvane survey = Imaging 1.txt", "repaint",
                              "InputSamples slot 0 " + path, "SaveDefaults", "Shape1", "PlotIt"}));
        QCOMPARE(m_host->readStatus, SurveyReader::Status::Finished);

        // Both folders entered are in the history, which is written sorted.
        QCOMPARE(decodeLines(fileBytes(HistoryFileName)), (QStringList{s.currentDrive, parent, m_surveys}));
        QCOMPARE(m_window->historyText(), m_surveys);
        QCOMPARE(m_window->historyItemCount(), 3);
        const QStringList settings = decodeLines(fileBytes(SettingsFileName));
        QCOMPARE(settings.value(1), s.currentDrive); // a folder below the root is not kept in line 2
        QCOMPARE(settings.value(2), m_surveys);
        QCOMPARE(settings.value(3), path);
        QCOMPARE(settings.value(4), QStringLiteral("Imaging 1.txt"));
        QCOMPARE(settings.value(7), QStringLiteral(" 0 "));
        QCOMPARE(m_window->selectedFilePath(), path);
    }

    void aSelectionAfterAStartThatNeverReadTheHistoryKeepsIt()
    {
        // A start that stopped before reading the history (its default folder had gone)
        // leaves an empty history in memory; the user's folders are still in the file.
        ScopedWorkDir dir;
        const QStringList before{QStringLiteral("/old/one"), QStringLiteral("/old/two")};
        writeBytes(HistoryFileName, encodeLines(before));
        startAsAfterLoad();
        SessionState &s = Global::state();
        // The history is marked unread and left empty, both in memory and in the box, while two
        // folders sit in the file.
        s.folderHistoryRead = false;
        s.folderHistoryCount = 0;
        m_window->clearHistoryItems();

        m_dialogs.onExec([&](QDialog &d) {
            auto &w = static_cast<frmFileSelect &>(d);
            w.show();
            w.setFolder(m_surveys);
            doubleClickItem(w.File1, findItem(w.File1, QStringLiteral("Imaging 1.txt")));
            return int(w.isVisible());
        });
        m_window->openCommand();

        QStringList expected = QStringList(before) << m_surveys;
        std::sort(expected.begin(), expected.end());
        // The old entries survive, so the file was read before the new folder was added, and the
        // result is written sorted.
        QCOMPARE(decodeLines(fileBytes(HistoryFileName)), expected);
        QCOMPARE(s.folderHistoryCount, 3);
        QCOMPARE(m_window->historyItemCount(), 3);
    }

    void closingByTheFrameWritesNothing()
    {
        ScopedWorkDir dir;
        startAsAfterLoad();
        // A previous Open has already saved, so a closed window must not save again.
        Global::state().savedSlot = 0; // not the first Open of the run
        m_host->log.clear();
        m_dialogs.onExec([&](QDialog &d) {
            auto &w = static_cast<frmFileSelect &>(d);
            w.show();
            w.setFolder(m_surveys);
            QTest::mouseClick(w.File1->viewport(), Qt::LeftButton, {},
                              w.File1->visualItemRect(w.File1->item(0)).center());
            w.close();
            return int(w.isVisible());
        });
        m_window->openCommand();
        // The empty working directory shows that neither the settings nor the history file was
        // written, and only the first refresh ran.
        QVERIFY(dir.entries().isEmpty());
        QCOMPARE(m_host->log, QStringList{"Shape1"});
        // Back in its design state.
        QCOMPARE(m_window->historyItemCount(), 0);
        QCOMPARE(m_window->historyText(), QString());
        QCOMPARE(m_window->Text1->text(), QStringLiteral("Selected File - Nil"));
        QCOMPARE(m_window->selectedFilePath(), QString());
        // The next Open refills the history box.
        m_dialogs.onExec([](QDialog &) { return 0; });
        m_window->openCommand();
        // The history box is refilled from the session count on every Open.
        QCOMPARE(m_window->historyItemCount(), Global::state().folderHistoryCount);
    }

    void historyRulesWhenEnteringFolders()
    {
        ScopedWorkDir dir;
        startAsAfterLoad();
        SessionState &s = Global::state();
        frmFileSelect &w = *m_window;
        QVERIFY(!w.setFolder(m_surveys).isError());
        // Entering a new folder on the default drive adds it, making 2 entries, sets defaultFolder
        // and shows the folder in the history box.
        QCOMPARE(s.folderHistoryCount, 2);
        QCOMPARE(s.defaultFolder, m_surveys);
        QCOMPARE(w.historyText(), m_surveys);

        // Again: nothing added, and defaultFolder is left empty, so line 2 gets the root.
        QVERIFY(!w.setFolder(s.currentDrive).isError());
        QCOMPARE(s.defaultFolder, s.currentDrive); // the root of the default drive is kept
        QVERIFY(!w.setFolder(m_surveys).isError());
        QCOMPARE(s.folderHistoryCount, 2);
        QCOMPARE(w.historyItemCount(), 2);
        QCOMPARE(s.defaultFolder, QString());
        QVERIFY(!SaveDefaults(s, w.historyText()).isError());
        QCOMPARE(decodeLines(fileBytes(SettingsFileName)).value(1), s.currentDrive);

#ifdef Q_OS_LINUX
        // A folder on another volume is never added and leaves defaultFolder alone.
        s.defaultFolder = QStringLiteral("kept");
        // /proc is on another volume.
        QVERIFY(!w.setFolder(QStringLiteral("/proc")).isError());
        QCOMPARE(s.folderHistoryCount, 2);
        QCOMPARE(s.defaultFolder, QStringLiteral("kept"));
#endif
    }

    void aFullHistoryTakesNoMoreFoldersAndStaysReadable()
    {
        ScopedWorkDir dir;
        SessionState &s = Global::state();
        for (int i = 1; i <= 100; ++i)
            s.folderHistory[i] = QStringLiteral("/f%1").arg(i, 3, 10, QLatin1Char('0'));
        s.folderHistoryCount = 100;
        bool added = true;
        // A new folder is returned but not added when the history is full. A folder already
        // present gives an empty string.
        QCOMPARE(FileSelectLogic::recordFolder(s, QStringLiteral("/new"), &added), QStringLiteral("/new"));
        QVERIFY(!added);
        QCOMPARE(s.folderHistoryCount, 100);
        QCOMPARE(FileSelectLogic::recordFolder(s, QStringLiteral("/f050"), &added), QString());
        // Writing and reading back keeps all 100 entries.
        QVERIFY(!writeHistoryFile(s).isError());
        QVERIFY(!readHistoryFile(s).isError());
        QCOMPARE(s.folderHistoryCount, 100);
    }

    void aDriveThatCannotBeReadGivesTheDriveAdvice()
    {
        ScopedWorkDir dir;
        startAsAfterLoad();
        frmFileSelect &w = *m_window;
        const QString gone = m_data->path() + QStringLiteral("/unplugged");
        // The added entry names a folder that does not exist.
        w.Drive1->addItem(gone, gone);
        w.show();
        w.Drive1->setFocus();
        {
            const QSignalBlocker block(w.Drive1);
            // Moving to the next-to-last entry with signals blocked triggers no drive change, so
            // the Down key below picks the bad last entry through the user's path.
            w.Drive1->setCurrentIndex(w.Drive1->count() - 2);
        }
        QString context;
        const QString advice = errorWindowShown(&context);
        QTest::keyClick(w.Drive1, Qt::Key_Down);
        QCOMPARE(m_dialogs.execWindows, QList<QString>{"frmShowError"});
        QCOMPARE(context, QStringLiteral("Problem Trying to Change Drive"));
        QCOMPARE(advice, QStringLiteral("Drive not ready or your disk is corrupted"));
        // After the error, both the drive box and the folder list return to the current drive.
        QCOMPARE(w.Drive1->currentData().toString(), Global::state().currentDrive);
        QCOMPARE(w.Dir1->path(), Global::state().currentDrive);
    }

    void pickingTheDriveAlreadyChosenChangesNothing()
    {
        ScopedWorkDir dir;
        startAsAfterLoad();
        frmFileSelect &w = *m_window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.setFolder(m_surveys).isError());
        w.setHistoryText(Global::state().currentDrive);
        const QString drive = w.Drive1->currentData().toString();
        QCOMPARE(drive, Global::state().currentDrive);

        w.Drive1->showPopup();
        QTRY_VERIFY(w.Drive1->view()->isVisible());
        // Return chooses the drive that is already current, so the folder list must stay in
        // SURVEYS rather than go to the root.
        QTest::keyClick(w.Drive1->view(), Qt::Key_Return); // the highlighted, current drive
        QTRY_VERIFY(!w.Drive1->view()->isVisible());
        QCOMPARE(w.Drive1->currentData().toString(), drive);
        QCOMPARE(w.Dir1->path(), m_surveys);
        QCOMPARE(w.File1->path(), m_surveys);
    }

    void aFileThatCannotBeReadIsNamedInTheErrorWindow()
    {
        ScopedWorkDir dir;
        startAsAfterLoad();
        frmFileSelect &w = *m_window;
        w.show();
        QVERIFY(!w.setFolder(m_surveys).isError());
        QListWidgetItem *item = findItem(w.File1, QStringLiteral("OLD.TXT"));
        QVERIFY(item);
        // The item is still listed after the file is deleted, so the click reaches a name that can
        // no longer be read.
        QFile::remove(m_surveys + QStringLiteral("/OLD.TXT"));
        QString context;
        errorWindowShown(&context);
        QTest::mouseClick(w.File1->viewport(), Qt::LeftButton, {}, w.File1->visualItemRect(item).center());
        QCOMPARE(context, m_surveys + QStringLiteral("/OLD.TXT"));
        // The failed click reports the full path and leaves the selection at Nil.
        QCOMPARE(w.Text1->text(), QStringLiteral("Selected File - Nil"));
        // Double-clicked, it is not created empty and nothing is loaded.
        errorWindowShown(&context);
        QTest::mouseDClick(w.File1->viewport(), Qt::LeftButton, {}, w.File1->visualItemRect(item).center());
        QVERIFY(!QFile::exists(m_surveys + QStringLiteral("/OLD.TXT")));
        QVERIFY(!m_host->log.join(' ').contains("InputSamples"));
    }

    void text1ShowsTheFullPath()
    {
        ScopedWorkDir dir;
        startAsAfterLoad();
        frmFileSelect &w = *m_window;
        w.show();
        m_dialogs.answer(UserDialogs::Ok);
        QTest::mouseDClick(w.Text1, Qt::LeftButton);
        QCOMPARE(m_dialogs.messages.size(), 1);
        // With no file selected, the message holds only the prefix, and one beep is sounded.
        QCOMPARE(m_dialogs.messages.first().text, QStringLiteral("Full path name = \r\r"));
        QCOMPARE(m_dialogs.messages.first().icon, UserDialogs::Icon::Information);
        QCOMPARE(m_dialogs.messages.first().title, QStringLiteral("Quorvane"));
        QCOMPARE(m_dialogs.beeps, 1);

        QVERIFY(!w.setFolder(m_surveys).isError());
        QListWidgetItem *item = findItem(w.File1, QStringLiteral("Imaging 1.txt"));
        QTest::mouseClick(w.File1->viewport(), Qt::LeftButton, {}, w.File1->visualItemRect(item).center());
        QCOMPARE(w.Text1->text(), QStringLiteral("Imaging 1.txt"));
        m_dialogs.answer(UserDialogs::Ok);
        QTest::mouseDClick(w.Text1, Qt::LeftButton);
        QCOMPARE(m_dialogs.messages.last().text,
                 QStringLiteral("Full path name = \r\r") + m_surveys + QStringLiteral("/Imaging 1.txt"));
    }

    void openRetriesAFolderThatIsNotThereThenCancels()
    {
        ScopedWorkDir dir;
        startAsAfterLoad();
        SessionState &s = Global::state();
        const QString missing = m_data->path() + QStringLiteral("/removed/folder");
        s.slotFolder[0] = missing;
        // The window's exec returns 0 at once; the interest is in the messages before it.
        m_dialogs.onExec([](QDialog &) { return 0; });
        m_dialogs.answer(UserDialogs::Retry);
        m_dialogs.answer(UserDialogs::Cancel);
        m_window->openCommand();
        // Retry repeats the check once and Cancel ends it, so exactly two messages appear.
        QCOMPARE(m_dialogs.messages.size(), 2);
        const RecordingDialogs::Message &m = m_dialogs.messages.last();
        QCOMPARE(m.text, QStringLiteral("Drive not ready for\r") + missing);
        QCOMPARE(m.icon, UserDialogs::Icon::Warning);
        QCOMPARE(m.buttons, int(UserDialogs::Retry | UserDialogs::Cancel));
        QCOMPARE(s.errorAdvice, m.text);
        // After Cancel, the slot folder and the error context fall back to the current drive, and
        // savedSlot stays 2 because nothing was saved.
        QCOMPARE(s.slotFolder[0], s.currentDrive);
        QCOMPARE(s.errorContext, s.currentDrive);
        QCOMPARE(s.savedSlot, 2);
    }

    void aHistoryEntryThatHasGoneIsReported()
    {
        ScopedWorkDir dir;
        startAsAfterLoad();
        frmFileSelect &w = *m_window;
        const QString gone = m_data->path() + QStringLiteral("/gone");
        w.addHistoryItem(gone);
        w.show();
        QString context;
        const QString advice = errorWindowShown(&context);
        w.Combo1->setCurrentIndex(w.Combo1->findText(gone));
        // activated is emitted directly, as when the user picks an entry; setting the index alone
        // does not emit it.
        emit w.Combo1->activated(w.Combo1->currentIndex());
        QCOMPARE(context, gone);
        QCOMPARE(advice,
                 QStringLiteral(
                     "File Path not found. If you are in Directory and the filter is On, click it Off"));
        // The history entry returns to the current drive after the failure.
        QCOMPARE(Global::state().historyEntry, Global::state().currentDrive);
    }

    void theLoadPointsTheRealWindowAtTheDefaultDrive()
    {
        ScopedWorkDir dir;
        FakeMainHost host;
        frmFileSelect window(nullptr);
        host.realFiles = &window;
        // With no settings file in the empty working directory, the load writes the first-start
        // bytes and leaves the real window at the system drive root with one history entry.
        QCOMPARE(MainLoadSequence(host).run(), MainLoadSequence::Result::Completed);
        const QString root = DrivePaths::systemDriveRoot();
        QCOMPARE(window.Drive1->currentData().toString(), root);
        QCOMPARE(window.Dir1->path(), root);
        QCOMPARE(window.historyText(), root);
        QCOMPARE(window.historyItemCount(), 1);
        QCOMPARE(fileBytes(SettingsFileName), firstStartSettingsBytes());
    }
};

QUORVANE_TEST_MAIN(tst_frmFileSelect)
#include "tst_frmfileselect.moc"
