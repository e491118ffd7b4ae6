/*
 * Lets the user pick a survey file by drive, folder, name pattern and folder history, and hands
 * the choice to the shared session state. FolderList shows the chain of folders from the root down
 * to the current one, followed by that folder's subfolders. FileList lists the files of one folder
 * that match a pattern. frmFileSelect wires the drive box, folder list, history box, filter box
 * and prefix box together, and writes into the active slot of Global::state(). Before each step
 * that can fail it sets the state's errorContext, so the error window names what failed. A double
 * click on a file records the file in the slot, hides the window, has the host load the samples,
 * then saves history and settings through backAction.
 */
#include "frmfileselect.h"

#include "centreonscreen.h"
#include "designfont.h"
#include "windowfont.h"
#include "drivepaths.h"
#include "fileselecthost.h"
#include "fileselectlogic.h"
#include "frmshowerror.h"
#include "global.h"
#include "safefile.h"
#include "sessionstate.h"
#include "settingsfiles.h"
#include "userdialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
// Converts design coordinates from twips to pixels by truncating division by 15, so 5700 becomes
// 380 and 735 becomes 49. The main window's tw rounds instead.
QRect twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// Text1 shows this until a file is chosen, and resetToDesignState puts it back.
const QString kNoFileYet = QStringLiteral("Selected File - Nil");
const QString kNotesTip = QStringLiteral("Click on the Notes button for details");
// Each folder item keeps its full path under this role, while its text is only the indented
// display name.
constexpr int FolderRole = Qt::UserRole;
} // namespace

FolderList::FolderList(QWidget *parent) : QListWidget(parent)
{
    // A double click emits the stored full path, not the indented text.
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { emit folderActivated(folderOf(item)); });
}

QString FolderList::folderOf(const QListWidgetItem *item)
{
    // A null item yields an empty string.
    return item ? item->data(FolderRole).toString() : QString();
}

void FolderList::showPath(const QString &path)
{
    m_path = DrivePaths::nativePath(path);
    clear();
    // The chain from the root down to the folder, then the folder's own subfolders.
    QStringList chain;
    // Each successful cdUp puts the parent in front, so the chain for a folder two levels below
    // the root has three entries, root first and the folder last.
    QDir dir(m_path);
    chain.prepend(m_path);
    while (dir.cdUp())
        chain.prepend(DrivePaths::nativePath(dir.absolutePath()));
    int depth = 0;
    for (const QString &folder : chain) {
        // Only the root entry shows its full path. Deeper entries show their last name, indented
        // two spaces per level, so the folder at depth 2 gets four spaces.
        const QString name = depth == 0 ? folder : QDir(folder).dirName();
        auto *item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, this);
        item->setData(FolderRole, folder);
        ++depth;
    }
    // No subfolders have been added yet, so the last row is the folder itself, which is made
    // current and bold.
    setCurrentRow(count() - 1);
    if (QListWidgetItem *current = currentItem()) {
        QFont bold = current->font();
        bold.setBold(true);
        current->setFont(bold);
    }
    // After the loop, depth equals the chain length, so subfolders sit one level deeper than their
    // parent. Each item stores its joined full path.
    for (const QString &sub : FileSelectLogic::listFolders(m_path)) {
        auto *item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + sub, this);
        item->setData(FolderRole, DrivePaths::joinPath(m_path, sub));
    }
}

FileList::FileList(QWidget *parent) : QListWidget(parent)
{
    // Sorting stays off, so the list keeps the order that listFiles returns.
    setSortingEnabled(false);
}

void FileList::setPath(const QString &path)
{
    m_path = DrivePaths::nativePath(path);
    refresh();
}

void FileList::setPattern(const QString &pattern)
{
    m_pattern = pattern;
    refresh();
}

void FileList::refresh()
{
    clear();
    // With no folder set, the list stays empty. setPath and setPattern each refresh, so setting
    // both lists the files twice.
    if (!m_path.isEmpty())
        addItems(FileSelectLogic::listFiles(m_path, m_pattern));
}

QStringList FileList::fileNames() const
{
    QStringList names;
    for (int i = 0; i < count(); ++i)
        names.append(item(i)->text());
    return names;
}

void RoundedShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::blue, 2));
    // The rectangle is inset by one pixel so the 2-pixel pen is not clipped at the widget's edge.
    // Corners are rounded with radius 8.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
}

frmFileSelect::frmFileSelect(FileSelectHost *host, QWidget *parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("frmFileSelect"));
    setWindowTitle(QStringLiteral("Quorvane - File Selection"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The window is fixed at 471 by 438 pixels, the design size divided by 15.
    setFixedSize(7065 / 15, 6570 / 15);
    useDesignFont(*this);

    Shape1 = new RoundedShape(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(twips(120, 5700, 3135, 735));

    Label1 =
        new QLabel(QStringLiteral("Select an Imaging&Date.txt file from the program directory located at "
                                  "Program Files\\Quorvane."),
                   this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(sansSerifFont(8.25, true));
    Label1->setWordWrap(true);
    Label1->setGeometry(twips(120, 120, 6795, 495));

    Label14 = new QLabel(QStringLiteral("History:"), this);
    Label14->setObjectName(QStringLiteral("Label14"));
    Label14->setToolTip(kNotesTip);
    Label14->setGeometry(twips(120, 660, 615, 255));

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    // Typed text never becomes an item. Items arrive only through addHistoryItem, which keeps them
    // sorted.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setGeometry(twips(720, 660, 6195, 315));
    // activated fires whenever the user chooses an entry, even the current one, and never for
    // changes made in code.
    connect(Combo1, &QComboBox::activated, this, [this](int) { Combo1_Click(); });

    Quit = new QPushButton(QStringLiteral("BACK"), this);
    Quit->setObjectName(QStringLiteral("Quit"));
    Quit->setToolTip(QStringLiteral("Return to main screen"));
    Quit->setGeometry(twips(1800, 900, 615, 495));
    Quit->setAutoDefault(false);
    // Hidden, so the user cannot reach Quit_Click through this button. backAction still runs after
    // a file is opened.
    Quit->setVisible(false);
    connect(Quit, &QPushButton::clicked, this, &frmFileSelect::Quit_Click);

    Defaultharddrive = new QLabel(this);
    Defaultharddrive->setObjectName(QStringLiteral("Defaultharddrive"));
    Defaultharddrive->setGeometry(twips(120, 1140, 1215, 255));

    FilterBox = new QCheckBox(QStringLiteral("TXT Filter On/Off"), this);
    FilterBox->setObjectName(QStringLiteral("FilterBox"));
    FilterBox->setLayoutDirection(Qt::RightToLeft); // text left of the box
    FilterBox->setToolTip(QStringLiteral("Turns your prefix sequence on/off"));
    FilterBox->setGeometry(twips(3420, 1140, 1575, 255));
    connect(FilterBox, &QCheckBox::clicked, this, &frmFileSelect::dirshow);

    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setToolTip(QStringLiteral("Enter you prefix sequence here"));
    Text2->setGeometry(twips(5100, 1140, 735, 285));
    // Every keystroke in the prefix box rebuilds the pattern and lists the files again.
    connect(Text2, &QLineEdit::textChanged, this, &frmFileSelect::dirshow);

    RefreshA = new QPushButton(QStringLiteral("REFRESH"), this);
    RefreshA->setObjectName(QStringLiteral("RefreshA"));
    RefreshA->setToolTip(QStringLiteral("Refreshes files list display"));
    RefreshA->setGeometry(twips(5940, 1140, 975, 300));
    RefreshA->setAutoDefault(false);
    connect(RefreshA, &QPushButton::clicked, this, &frmFileSelect::dirshow);

    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Drive1->setGeometry(twips(120, 1380, 3195, 315));
    // Only a change of drive: picking the drive already chosen does nothing.
    connect(Drive1, &QComboBox::currentIndexChanged, this, &frmFileSelect::Drive1_Change);

    File1 = new FileList(this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setGeometry(twips(3420, 1500, 3495, 4965));
    connect(File1, &QListWidget::itemClicked, this, &frmFileSelect::File1_Click);
    connect(File1, &QListWidget::itemDoubleClicked, this, &frmFileSelect::File1_DblClick);

    Dir1 = new FolderList(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setGeometry(twips(120, 1740, 3195, 3465));
    connect(Dir1, &FolderList::folderActivated, this, &frmFileSelect::Dir1_Activated);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setToolTip(QStringLiteral("Double-click to show full path name"));
    Text1->setGeometry(twips(120, 5280, 3195, 285));
    // The line edit is read-only, so a double click on it is caught by eventFilter to show the
    // full path.
    Text1->installEventFilter(this);

    Label13 = new QLabel(
        QStringLiteral("Double-click on file name to select and exit. Clicking on Exit or Windows' X "
                       "button closes screen without selection"),
        this);
    Label13->setObjectName(QStringLiteral("Label13"));
    Label13->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label13->setWordWrap(true);
    Label13->setGeometry(twips(240, 5760, 2895, 615));

    Label12 = new QLabel(QStringLiteral("Click on file name to view details"), this);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label12->setToolTip(kNotesTip);
    Label12->setGeometry(twips(180, 5940, 3135, 255));
    // It lies across Label13 and covers it, as the later of two overlapping labels does.
    Label12->setAutoFillBackground(true);

    resetToDesignState();
}

void frmFileSelect::resetToDesignState()
{
    // The blockers keep Drive1_Change and dirshow from running while every value is put back. They
    // are released at the end of the function.
    const QSignalBlocker b1(Combo1), b2(Drive1), b3(Text2), b4(FilterBox);
    Combo1->clear();
    Combo1->setEditText(QString());
    Defaultharddrive->setText(QStringLiteral("Hard Drive = C"));
    FilterBox->setChecked(false);
    Text2->clear();
    Text1->setText(kNoFileYet);
    m_selectedFilePath.clear();
    Drive1->clear();
    // Each root is stored as the item's data, which is what selectDriveItem looks up.
    for (const QString &root : DrivePaths::mountedDriveRoots())
        Drive1->addItem(root, root);
    // The window starts on the process's current directory and that directory's drive.
    const QString here = DrivePaths::nativePath(QDir::currentPath());
    selectDriveItem(DrivePaths::driveRootOf(here));
    Dir1->showPath(here);
    // The pattern is set before the path: at construction the path is still empty, so only setPath
    // lists files.
    File1->setPattern(QStringLiteral("*.*"));
    File1->setPath(here);
}

void frmFileSelect::reject()
{
    resetToDesignState();
    m_placed = false; // unloaded: the next showing starts centred again
    QDialog::reject();
}

void frmFileSelect::showEvent(QShowEvent *event)
{
    // m_placed is cleared only by reject, so the window is centred on its first showing and again
    // after a close by its frame.
    if (!m_placed) {
        m_placed = true;
        centreOnScreen(*this);
    }
    QDialog::showEvent(event);
}

// FileWindow

QString frmFileSelect::historyText() const
{
    // This is the edit text, which may be typed and need not match any item.
    return Combo1->currentText();
}

void frmFileSelect::setHistoryText(const QString &text)
{
    Combo1->setEditText(text);
}

int frmFileSelect::historyItemCount() const
{
    return Combo1->count();
}

void frmFileSelect::clearHistoryItems()
{
    // Clearing the items also clears the edit text, so the text is kept and restored.
    const QString text = Combo1->currentText();
    Combo1->clear();
    Combo1->setEditText(text);
}

void frmFileSelect::addHistoryItem(const QString &folder)
{
    // The box keeps its items sorted, without regard to letter case.
    int at = 0;
    // The insertion point lands after every item that compares less than or equal, ignoring case.
    // With items "a" and "c", "B" goes at index 1. An equal item gets the new one after it;
    // duplicates are not refused here.
    while (at < Combo1->count() && Combo1->itemText(at).compare(folder, Qt::CaseInsensitive) <= 0)
        ++at;
    const QString text = Combo1->currentText();
    {
        const QSignalBlocker block(Combo1);
        Combo1->insertItem(at, folder);
    }
    // Inserting into an empty box makes the new item current and replaces the text, so the earlier
    // text is written back.
    Combo1->setEditText(text);
}

void frmFileSelect::selectDriveItem(const QString &driveRoot)
{
    int index = Drive1->findData(driveRoot);
    // A root that was not in the list, such as a drive mounted later, is appended so it can still
    // be selected.
    if (index < 0) {
        Drive1->addItem(driveRoot, driveRoot);
        index = Drive1->count() - 1;
    }
    // Selecting in code must not run Drive1_Change, which would move the folder and might report
    // errors.
    const QSignalBlocker block(Drive1);
    Drive1->setCurrentIndex(index);
}

AppError frmFileSelect::setDrive(const QString &driveRoot)
{
    const AppError e = DrivePaths::checkDrive(driveRoot);
    // The drive box changes only for a drive that passes the check. The error, if any, goes back
    // to the caller.
    if (!e.isError())
        selectDriveItem(driveRoot);
    return e;
}

AppError frmFileSelect::setFolder(const QString &folder)
{
    const AppError e = DrivePaths::checkFolder(folder);
    if (!e.isError())
        moveFolderList(folder);
    return e;
}

void frmFileSelect::moveFolderList(const QString &folder)
{
    const QString before = Dir1->path();
    Dir1->showPath(folder);
    // Dir1_Change, which re-lists files and records history, runs only when the normalised path
    // really changed.
    if (Dir1->path() != before)
        Dir1_Change();
}

// Actions

void frmFileSelect::showError(const AppError &error)
{
    // The error window reads the error from the shared state, so it is stored there first.
    Global::state().currentError = error;
    frmShowError::showModal(this);
}

void frmFileSelect::openCommand()
{
    SessionState &s = Global::state();
    if (m_host)
        m_host->refreshShape1();
    // On the first opening the history box is empty. It is filled from the state's history, which
    // is numbered from 1 to folderHistoryCount, and then given its saved text.
    if (Combo1->count() == 0) {
        clearHistoryItems();
        for (int i = 1; i <= s.folderHistoryCount; ++i)
            addHistoryItem(s.folderHistory[i]);
        setHistoryText(s.historyEntry);
    }
    // A slot with no folder yet starts on the default drive.
    if (s.slotFolder[s.activeSlot].isEmpty())
        s.slotFolder[s.activeSlot] = s.currentDrive;
    s.errorContext = s.slotFolder[s.activeSlot];

    // Returns once the window is hidden by openFile or backAction, or closed by reject.
    Global::dialogs().exec(*this);

    // When the slot was already prepared, nothing is moved. savedSlot is set only at the end,
    // after a successful move.
    if (s.savedSlot == s.activeSlot)
        return;
    // The loop repeats only for a drive that is not ready and the user answering Retry. Any other
    // error is shown and the window hidden. Cancel resets the slot to the default drive and
    // returns without dirshow or updating savedSlot.
    if (s.currentDrive != s.slotFolder[s.activeSlot]) {
        for (;;) {
            // Name the folder again: the window's own actions have cleared the context.
            s.errorContext = s.slotFolder[s.activeSlot];
            const AppError e = setFolder(s.slotFolder[s.activeSlot]);
            if (!e.isError())
                break;
            if (!isDriveNotReady(e.code)) {
                showError(e);
                hide();
                return;
            }
            s.errorAdvice = QStringLiteral("Drive not ready for\r") + s.errorContext;
            const int answer = Global::dialogs().message(parentWidget(), kProgramTitle, s.errorAdvice,
                                                         UserDialogs::Icon::Warning,
                                                         UserDialogs::Retry | UserDialogs::Cancel);
            if (answer != UserDialogs::Retry) {
                s.slotFolder[s.activeSlot] = s.currentDrive;
                s.errorContext = s.currentDrive;
                return;
            }
        }
    }
    dirshow();
    s.savedSlot = s.activeSlot;
    m_selectedFilePath = s.slotFilePath[s.activeSlot];
}

void frmFileSelect::dirshow()
{
    const SessionState &s = Global::state();
    // The history text follows the folder list only while that folder is on the default drive.
    // Text1 shows the active slot's file name, not the last clicked one.
    Defaultharddrive->setText(DrivePaths::driveCaption(s.currentDrive));
    if (DrivePaths::liesOnDrive(Dir1->path(), s.currentDrive))
        setHistoryText(Dir1->path());
    File1->setPattern(FileSelectLogic::filePattern(FilterBox->isChecked(), Text2->text()));
    Text1->setText(s.slotFileName[s.activeSlot]);
}

void frmFileSelect::Drive1_Change(int index)
{
    SessionState &s = Global::state();
    const QString chosen = Drive1->itemData(index).toString();
    s.errorContext = QStringLiteral("Problem Trying to Change Drive");
    AppError e;
    // For a different drive, the drive is checked and the list moves to its root. For the same
    // drive, the list moves to the history box's folder.
    if (!DrivePaths::sameDrive(chosen, s.currentDrive)) {
        e = DrivePaths::checkDrive(chosen);
        if (!e.isError())
            e = setFolder(chosen);
    } else {
        e = setFolder(historyText());
    }
    if (e.isError()) {
        showError(e);
        // Back to the default drive, which runs this action once more.
        if (chosen != s.currentDrive) {
            selectDriveItem(s.currentDrive);
            Drive1_Change(Drive1->currentIndex());
        }
        return;
    }
    dirshow();
    s.errorContext.clear();
}

void frmFileSelect::recordCurrentFolder(bool includeRoot)
{
    SessionState &s = Global::state();
    // Paths are case-folded before being compared and stored. A folder off the default drive is
    // ignored.
    QString p = DrivePaths::foldCase(Dir1->path());
    if (!DrivePaths::liesOnDrive(p, s.currentDrive))
        return;
    const bool root = DrivePaths::isDriveRoot(p);
    // A drive root can become the default folder only when includeRoot is set, and it is never
    // added to the history box.
    if (root && !includeRoot)
        return;
    if (!root) {
        setHistoryText(p);
        bool added = false;
        // recordFolder reports through added whether the folder is new to the history, and returns
        // the form to store. Only then does the box gain an item.
        p = FileSelectLogic::recordFolder(s, p, &added);
        if (added)
            addHistoryItem(p);
    }
    s.defaultFolder = p;
}

void frmFileSelect::Dir1_Change()
{
    SessionState &s = Global::state();
    s.errorContext = QStringLiteral("Problem Trying to Change Directory Path");
    // The file list follows the folder before the folder is recorded, with its root allowed as the
    // default folder.
    File1->setPath(Dir1->path());
    recordCurrentFolder(true);
    s.errorContext.clear();
}

void frmFileSelect::Dir1_Activated(const QString &folder)
{
    // The design gives no handling here; a folder that has gone is reported, not fatal.
    SessionState &s = Global::state();
    s.errorContext = folder;
    const AppError e = setFolder(folder);
    if (e.isError()) {
        showError(e);
        // Re-showing the current path refreshes the list, which may still show a folder that is no
        // longer there.
        Dir1->showPath(Dir1->path());
        return;
    }
    s.errorContext.clear();
}

void frmFileSelect::Combo1_Click()
{
    SessionState &s = Global::state();
    const QString folder = historyText();
    // The drive box is put back on the default drive first. Any error from that step is ignored.
    setDrive(s.currentDrive);
    // The design gives no handling here; a folder that has gone is reported, not fatal.
    s.errorContext = folder;
    const AppError e = setFolder(folder);
    if (e.isError()) {
        showError(e);
        dirshow();
        return;
    }
    // Only on success do the history entry and the default folder take the box's text.
    s.historyEntry = historyText();
    s.defaultFolder = historyText();
    dirshow();
}

QString frmFileSelect::filePathOf(const QListWidgetItem *item) const
{
    // The item must be non-null. Both callers check before calling.
    return DrivePaths::joinPath(File1->path(), item->text());
}

void frmFileSelect::File1_Click(QListWidgetItem *item)
{
    if (!item)
        return;
    SessionState &s = Global::state();
    const QString path = DrivePaths::foldCase(filePathOf(item));
    s.errorContext = path;
    QFile file;
    // The file is opened for reading only to prove it is readable, then closed at once.
    const AppError e = SafeFile::openForReading(file, path);
    if (e.isError()) {
        showError(e);
        return;
    }
    file.close();
    s.errorContext.clear();
    Text1->setText(item->text());
    // Kept for Text1's double click, which shows this folded full path.
    m_selectedFilePath = path;
}

void frmFileSelect::File1_DblClick(QListWidgetItem *item)
{
    if (!item)
        return;
    openFile(filePathOf(item), item->text());
}

void frmFileSelect::openSurveyFile(const QString &path)
{
    const QFileInfo info(path);
    SessionState &s = Global::state();
    s.errorContext = info.absolutePath();
    // Moving the folder list first runs Dir1_Change, so the history and default folder follow the
    // file's folder.
    const AppError moved = setFolder(DrivePaths::nativePath(info.absolutePath()));
    if (moved.isError()) {
        showError(moved);
        return;
    }
    s.errorContext.clear();
    // The path is rebuilt from the folder list's path, so it has the same normalised form as a
    // double-clicked file.
    openFile(DrivePaths::joinPath(Dir1->path(), info.fileName()), info.fileName());
}

void frmFileSelect::openFile(const QString &path, const QString &fileName)
{
    SessionState &s = Global::state();
    const int slot = s.activeSlot;
    // The slot's folder, path and name are written before the readability check. A failed open
    // leaves them naming this file.
    s.slotFolder[slot] = Dir1->path();
    s.slotFilePath[slot] = DrivePaths::foldCase(path);
    s.slotFileName[slot] = fileName;

    s.errorContext = s.slotFilePath[slot];
    // Opened for reading only: a file that has vanished is reported, not created empty.
    QFile file;
    const AppError opened = SafeFile::openForReading(file, s.slotFilePath[slot]);
    if (opened.isError()) {
        showError(opened);
        return;
    }
    const qint64 length = file.size();
    s.errorContext.clear();
    file.close();
    // The stored length is two less than the file size, so a 1002-byte file is recorded as 1000.
    s.slotFileLength[slot] = length - 2;

    if (m_host)
        m_host->setLabel6Caption(QStringLiteral("Quorvane survey = ") + s.slotFileName[slot]);
    // The window is hidden before the host repaints and loads the samples, so loading happens with
    // the main window in view.
    hide();
    if (m_host) {
        m_host->repaintMainWindow();
        m_host->InputSamples();
    }
    const AppError e = backAction();
    if (e.isError())
        showError(e);
}

void frmFileSelect::Quit_Click()
{
    const AppError e = backAction();
    if (e.isError())
        showError(e);
}

AppError frmFileSelect::backAction()
{
    SessionState &s = Global::state();
    // Records the folder without allowing a drive root. Writing the history file then lists the
    // folders written, and the box is rebuilt from them with its text kept.
    recordCurrentFolder(false);

    s.errorContext = QDir::toNativeSeparators(QDir::current().filePath(SettingsFiles::HistoryFileName));
    QStringList written;
    AppError e = SettingsFiles::writeHistoryFile(s, &written);
    if (e.isError())
        return e;
    const QString kept = historyText();
    clearHistoryItems();
    for (const QString &folder : written)
        addHistoryItem(folder);
    setHistoryText(kept);

    s.errorContext = QDir::toNativeSeparators(QDir::current().filePath(SettingsFiles::SettingsFileName));
    // The host saves the defaults when present. Otherwise SettingsFiles saves them with the
    // history text.
    e = m_host ? m_host->SaveDefaults() : SettingsFiles::SaveDefaults(s, historyText());
    // Any failure returns before the window is hidden, so it stays on screen with the error.
    if (e.isError())
        return e;
    s.errorContext.clear();

    hide();
    if (m_host) {
        m_host->refreshShape1();
        m_host->PlotIt_Click();
    }
    // The active slot stays the one the file was read in: slot 0 reads packed survey files,
    // and a slot outside 0 and 1 would be neither saved nor restored.
    return AppError{};
}

void frmFileSelect::Text1_DblClick()
{
    // Shows the path last clicked, which is empty before any click. The file list is then read
    // again.
    Global::dialogs().beep();
    Global::dialogs().message(this, kProgramTitle,
                              QStringLiteral("Full path name = \r\r") + m_selectedFilePath,
                              UserDialogs::Icon::Information, UserDialogs::Ok);
    File1->refresh();
}

bool frmFileSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Text1 && event->type() == QEvent::MouseButtonDblClick) {
        Text1_DblClick();
        // Returning true consumes the double click, so the line edit gets no default handling of
        // it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
