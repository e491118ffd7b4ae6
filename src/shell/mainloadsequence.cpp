/*
 * Runs the main window's load as a fixed series of stages on the shared session state, each with
 * its own failure rule. Stage B ends the program when the file window cannot be had. C, D and F
 * rewrite missing history, settings or marker files and go on. E points the file window at the
 * default folder and reads the history, stopping with the error window on failure. G and H set up
 * the legends and restore the stored control states. errorContext is set before each step that can
 * fail, so that the error window or the start-up box can say what was being tried.
 */
#include "mainloadsequence.h"

#include "clock.h"
#include "drivepaths.h"
#include "filewindow.h"
#include "frmshowerror.h"
#include "global.h"
#include "sessionstate.h"
#include "settingsfiles.h"
#include "settingsstore.h"
#include "userdialogs.h"

#include <QDir>

namespace {
const QString kUnidentifiedFault =
    QStringLiteral("Unidentified fault on installing Quorvane imaging software");

const char *const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A failed read or a value other than 0 or 1 gives the key's default and adds a note. The default
// text is parsed with toShort, which yields 0 when it is not a number.
short checkBoxState(const StoredKey &key, QStringList *notes)
{
    QString problem;
    const short v = SettingsStore::readInt16(key, &problem);
    if (!problem.isEmpty()) {
        if (notes)
            notes->append(problem);
        return short(QByteArray(key.defaultValue).toShort());
    }
    if (v != 0 && v != 1) {
        if (notes)
            notes->append(
                SettingsStore::unusableValueNote(key, QString::number(v), QLatin1String(key.defaultValue)));
        return short(QByteArray(key.defaultValue).toShort());
    }
    return v;
}
} // namespace

QString startupAdvice()
{
    return QStringLiteral("This error is due your System, not by the Quorvane software.") +
           QStringLiteral("for more details refer to your user's manual, try installing the program again or "
                          "contact your dealer");
}

QString startupErrorBoxText(const QString &errorContext)
{
    // Two carriage returns separate the paragraphs of the box text.
    const QString sep = QStringLiteral("\r\r");
    return QStringLiteral("There was an error while opening the imaging software V1.0:") + sep +
           errorContext + sep +
           QStringLiteral(
               "Ensure that all QUORVANE files are in the same folder (directory) as the program you "
               "are now trying to run. The folder must be on the Hard Drive.") +
           sep +
           QStringLiteral(
               "If the data is corrupted re-copy the file of the same name from your original cd.") +
           sep + QStringLiteral("If you cannot resolve the problem please advise your supplier.") + sep +
           QStringLiteral("The loading has been aborted and you will be returned to the previous screen.");
}

MainControlStates readStoredMainStates(QStringList *notes)
{
    using namespace StoredKeys;
    MainControlStates s;
    s.chkGrid = checkBoxState(MainChkGrid, notes);
    s.chkData = checkBoxState(MainChkData, notes);
    QString problem;
    // The range check runs only when the read itself succeeded. On either kind of problem option1
    // becomes 2, and one note is added.
    s.option1 = SettingsStore::readInt16(MainOption1, &problem);
    if (problem.isEmpty() && (s.option1 < 0 || s.option1 > 2))
        problem = SettingsStore::unusableValueNote(MainOption1, QString::number(s.option1),
                                                   QLatin1String(MainOption1.defaultValue));
    if (!problem.isEmpty()) {
        s.option1 = 2;
        if (notes)
            notes->append(problem);
    }
    // The range boxes' texts are taken as read, with no check and no note.
    s.txtMinVt = SettingsStore::read(MainTxtMinVt);
    s.txtMaxVt = SettingsStore::read(MainTxtMaxVt);
    s.txtMinHz = SettingsStore::read(MainTxtMinHz);
    s.txtMaxHz = SettingsStore::read(MainTxtMaxHz);
    s.autoRange = checkBoxState(MainAutoRange, notes);
    return s;
}

MainLoadSequence::MainLoadSequence(MainWindowHost &host) : m_host(host), m_state(Global::state()) {}

MainLoadSequence::Result MainLoadSequence::run()
{
    // Stage A: no failure handling of its own.
    m_host.portToggle();
    // Stage A gives the session its start values; none of these steps reports a failure.
    m_state.mainScaleOption = 0;
    m_state.zoomScaleOption = 0;
    m_state.zoomFactor = 1.0;
    m_state.loadingFromDownload = 0;
    m_state.colourTable.fill();
    // Month names go to indexes 1 to 12; index 0 is left as it was.
    for (int i = 0; i < 12; ++i)
        m_state.monthNames[i + 1] = QLatin1String(kMonthNames[i]);
    // This context is what the start-up box shows if stage B cannot get the file window.
    m_state.errorContext = kUnidentifiedFault;

    // Stage B failing has already shown the start-up box, so the caller must end the program;
    // stage E failing has already shown the error window.
    if (!stageB())
        return Result::ProgramEnded;
    stageC();
    stageD();
    if (!stageE())
        return Result::StoppedAtStageE;
    stageF();
    stageG();
    stageH();
    return Result::Completed;
}

bool MainLoadSequence::stageB()
{
    // defaultAdvice keeps a copy, because the error window resets errorAdvice to it after each
    // report.
    m_state.errorAdvice = startupAdvice();
    m_state.defaultAdvice = m_state.errorAdvice;
    for (int slot = 0; slot < 2; ++slot) {
        m_state.slotFilePath[slot] = kNoFileSelectedYet;
        m_state.slotFileName[slot] = kNoFileSelectedYet;
        m_state.slotFileLength[slot] = 0;
    }
    m_state.currentDrive = DrivePaths::systemDriveRoot();
    m_state.historyEntry = m_state.currentDrive;
    m_fileWindow = m_host.fileWindow();
    // Without a file window no later stage can run, so the load stops here with a critical box
    // built from the current context.
    if (!m_fileWindow) {
        Global::dialogs().beep();
        Global::dialogs().message(m_host.mainWidget(), kProgramTitle,
                                  startupErrorBoxText(m_state.errorContext), UserDialogs::Icon::Critical,
                                  UserDialogs::Ok);
        return false;
    }
    m_fileWindow->setHistoryText(m_state.historyEntry);
    m_state.activeSlot = 0;
    m_state.savedSlot = 2;
    return true;
}

void MainLoadSequence::stageC()
{
    m_state.errorContext = QStringLiteral("Cannot find ImagingHistory.txt");
    // When the history file is found the stage ends at once, leaving its context for stage D to
    // replace.
    if (!SettingsFiles::checkHistoryFile().isError())
        return;
    const AppError e = SettingsFiles::writeFreshHistory();
    // A failed rewrite is reported, but the stage still goes on to show the history entry and set
    // the active slot's folder.
    if (e.isError())
        recoveryFailed(e, SettingsFiles::HistoryFileName);
    m_fileWindow->setHistoryText(m_state.historyEntry);
    m_state.slotFolder[m_state.activeSlot] = m_state.historyEntry;
}

void MainLoadSequence::saveDefaultsForRecovery()
{
    // The defaults are written from the session state together with the file window's current
    // history text.
    const AppError e = SettingsFiles::SaveDefaults(m_state, m_fileWindow->historyText());
    if (e.isError())
        recoveryFailed(e, SettingsFiles::SettingsFileName);
}

void MainLoadSequence::stageD()
{
    // Every failing step closes the file and writes it afresh, then goes on with the next
    // step; a failed read leaves the previous line's text for the field.
    m_state.errorContext = QStringLiteral("Cannot find ImagingSettings.txt");
    SettingsFiles::SettingsFileReader reader;
    QString line = kNoFileSelectedYet;
    // On an error, step closes the reader and writes fresh defaults, but the reads that follow
    // still go on with the same reader. Several steps can fail in one load; recoveryFailed reports
    // only the first failed write.
    auto step = [&](const AppError &e) {
        if (e.isError()) {
            reader.close();
            saveDefaultsForRecovery();
        }
    };
    // The first open only tests for the file, and a failure there writes the defaults. The reader
    // is then closed and opened again so the reads start from the first line.
    step(reader.open());
    reader.close();
    step(reader.open());
    // The first line is read and not used; its text reaches defaultFolder only if the next read
    // fails.
    step(reader.readLine(line));
    step(reader.readLine(line));
    // Each field gets whatever line holds after the step. If the second read fails, defaultFolder
    // gets the first line's text.
    m_state.defaultFolder = line;
    step(reader.readLine(line));
    m_state.historyEntry = line;
    step(reader.readLine(line));
    m_state.slotFilePath[0] = line;
    step(reader.readLine(line));
    m_state.slotFileName[0] = line;
    step(reader.readLine(line));
    m_state.slotFilePath[1] = line;
    step(reader.readLine(line));
    m_state.slotFileName[1] = line;
    step(reader.readLine(line));
    // The active slot is derived from the last line read by activeSlotFromLine.
    m_state.activeSlot = SettingsFiles::activeSlotFromLine(line);
    reader.close();
}

// Stores the error, hides the main window and shows the error window modally. It returns false so
// that each check in stageE can return its result directly.
bool MainLoadSequence::stageEFailed(const AppError &error)
{
    m_state.currentError = error;
    m_host.hideMainWindow();
    frmShowError::showModal(m_host.mainWidget());
    return false;
}

bool MainLoadSequence::stageE()
{
    // This context is replaced at once, since copying the folder cannot fail.
    m_state.errorContext = QStringLiteral("Problem trying to allocate default drive path");
    m_state.currentDrive = m_state.defaultFolder;

    m_state.errorContext =
        QStringLiteral("Cannot correctly access Directory Default Drive path  ") + m_state.currentDrive;
    // The drive is set from the default folder read in stage D, then the folder itself, each with
    // a context naming the path tried.
    AppError e = m_fileWindow->setDrive(m_state.currentDrive);
    if (e.isError())
        return stageEFailed(e);

    m_state.errorContext =
        QStringLiteral("Cannot correctly access Directory (Drive C$) path  ") + m_state.defaultFolder;
    e = m_fileWindow->setFolder(m_state.defaultFolder);
    if (e.isError())
        return stageEFailed(e);

    // The count is reset before the history is read. Each folder the file yields is added to the
    // file window's history list through the callback.
    m_state.folderHistoryCount = 0;
    m_state.errorContext = QStringLiteral("Cannot find ImagingHistory.txt file, or its data is corrupted");
    e = SettingsFiles::readHistoryFile(
        m_state, [this](const QString &folder) { m_fileWindow->addHistoryItem(folder); });
    if (e.isError())
        return stageEFailed(e);

    // The context is cleared on success so that a later error window does not show a stale one.
    m_state.errorContext.clear();
    m_fileWindow->setHistoryText(m_state.historyEntry);
    m_state.slotFolder[m_state.activeSlot] = m_state.historyEntry;
    return true;
}

void MainLoadSequence::stageF()
{
    // A present install marker means this is not a first run, and nothing is reset.
    if (!SettingsFiles::checkInstallMarker().isError())
        return;
    // First-run reset.
    AppError e = SettingsFiles::writeInstallMarker(Global::clock().now());
    if (e.isError())
        recoveryFailed(e, SettingsFiles::MarkerFileName);
    // The default folder is set to the system drive root before the defaults are saved, so the
    // rewritten settings file points there.
    m_state.defaultFolder = DrivePaths::systemDriveRoot();
    e = SettingsFiles::writeFreshHistory();
    if (e.isError())
        recoveryFailed(e, SettingsFiles::HistoryFileName);
    saveDefaultsForRecovery();
    m_fileWindow->setHistoryText(m_state.historyEntry);
    m_state.slotFolder[m_state.activeSlot] = m_state.historyEntry;
}

QString axisToolTip(int index)
{
    // Indexes 0 to 19 are the horizontal axis labels and 20 to 39 the vertical ones; any index
    // from 20 up gets the vertical text.
    return index < 20 ? QStringLiteral("Displacement value to add to starting grid horizontal range value")
                      : QStringLiteral("Displacement value to add to starting grid vertical range value");
}

void MainLoadSequence::stageG()
{
    m_host.buildLegends();
    // All 40 axis labels get a tool tip through the host.
    for (int i = 0; i < 40; ++i)
        m_host.setAxisToolTip(i, axisToolTip(i));
    m_host.refreshShape1();
}

void MainLoadSequence::stageH()
{
    // Problems with stored values are added to m_notes, which notes() returns after the load.
    const MainControlStates s = readStoredMainStates(&m_notes);
    m_host.setChkGrid(s.chkGrid);
    m_host.setChkData(s.chkData);
    // selectOption1 runs the button's Click handler even when the button was already selected, so
    // the load ends with a drawn map.
    m_host.selectOption1(s.option1);
    m_host.setRangeBoxText(RangeBox::MinVt, s.txtMinVt);
    m_host.setRangeBoxText(RangeBox::MaxVt, s.txtMaxVt);
    m_host.setRangeBoxText(RangeBox::MinHz, s.txtMinHz);
    m_host.setRangeBoxText(RangeBox::MaxHz, s.txtMaxHz);
    m_host.setChkAutoRange(s.autoRange);
}

void MainLoadSequence::recoveryFailed(const AppError &error, const QString &fileName)
{
    // The design leaves these failures open. The first one is reported, naming the file and
    // the folder; later ones in the same load come from the same cause.
    if (m_recoveryReported)
        return;
    // The flag is set before the window is shown, so only the first failed write in a load is
    // reported.
    m_recoveryReported = true;
    // The stage's own context is saved and put back afterwards, so a later failure in the same
    // stage still names what that stage was doing.
    const QString context = m_state.errorContext;
    m_state.currentError = error;
    // The reported context names the file and the current folder in the platform's separator
    // style, since the files are written there.
    m_state.errorContext = QStringLiteral("Cannot write ") + fileName + QStringLiteral(" in the folder ") +
                           QDir::toNativeSeparators(QDir::currentPath());
    frmShowError::showModal(m_host.mainWidget());
    m_state.errorContext = context;
}
