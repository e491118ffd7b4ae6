#pragma once

#include "filewindow.h"

#include <QDialog>
#include <QFrame>
#include <QListWidget>

class FileSelectHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The folder list Dir1: the folders from the root down to the current one, then its
// subfolders. Double-clicking a folder moves the list there.
class FolderList final : public QListWidget
{
    Q_OBJECT

public:
    explicit FolderList(QWidget *parent = nullptr);

    QString path() const { return m_path; }
    // Shows the folder; the caller has checked that it can be listed.
    void showPath(const QString &path);
    // The folder an entry stands for.
    static QString folderOf(const QListWidgetItem *item);

signals:
    void folderActivated(const QString &folder);

private:
    QString m_path;
};

// The file list File1: the files of one folder that match a pattern.
class FileList final : public QListWidget
{
    Q_OBJECT

public:
    explicit FileList(QWidget *parent = nullptr);

    QString path() const { return m_path; }
    QString pattern() const { return m_pattern; }
    void setPath(const QString &path);
    void setPattern(const QString &pattern);
    void refresh();
    QStringList fileNames() const;

private:
    QString m_path;
    QString m_pattern = QStringLiteral("*.*");
};

// The rounded blue frame around the two hint labels.
class RoundedShape final : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The file selection window: pick a survey file by drive, folder, pattern and history.
// Loaded hidden at start-up and kept; File > Open shows it modally through openCommand().
class frmFileSelect final : public QDialog, public FileWindow
{
    Q_OBJECT

public:
    explicit frmFileSelect(FileSelectHost *host, QWidget *parent = nullptr);

    // File > Open (mnuOpen's Click): shows the window modally, then prepares it for the
    // active slot's folder.
    void openCommand();

    // Opens a survey file chosen elsewhere (a Tools window) as a double click on it would:
    // the window first moves to its folder, so the history and settings follow.
    void openSurveyFile(const QString &path);

    // Refreshes the drive caption, the history box text, the file pattern and Text1.
    void dirshow();

    // The path of the file last clicked, empty at start.
    QString selectedFilePath() const { return m_selectedFilePath; }

    // FileWindow
    QString historyText() const override;
    void setHistoryText(const QString &text) override;
    int historyItemCount() const override;
    void clearHistoryItems() override;
    void addHistoryItem(const QString &folder) override;
    AppError setDrive(const QString &driveRoot) override;
    AppError setFolder(const QString &folder) override;

    QLabel *Label1 = nullptr;
    QLabel *Label14 = nullptr;
    QComboBox *Combo1 = nullptr;
    QPushButton *Quit = nullptr;
    QLabel *Defaultharddrive = nullptr;
    QCheckBox *FilterBox = nullptr;
    QLineEdit *Text2 = nullptr;
    QPushButton *RefreshA = nullptr;
    QComboBox *Drive1 = nullptr;
    FileList *File1 = nullptr;
    FolderList *Dir1 = nullptr;
    QLineEdit *Text1 = nullptr;
    RoundedShape *Shape1 = nullptr;
    QLabel *Label13 = nullptr;
    QLabel *Label12 = nullptr;

public slots:
    // Closing by the frame (or Escape) leaves without a selection: nothing is written and
    // the window comes back in its design state.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The first showing after a load opens centred on the screen.
    void showEvent(QShowEvent *event) override;

private:
    void Drive1_Change(int index);
    void Dir1_Change();
    void Dir1_Activated(const QString &folder);
    void Combo1_Click();
    void File1_Click(QListWidgetItem *item);
    void File1_DblClick(QListWidgetItem *item);
    void openFile(const QString &path, const QString &fileName);
    void Text1_DblClick();
    void Quit_Click();
    AppError backAction();

    void resetToDesignState();
    // Records the folder list's folder in the history when it lies on the default drive.
    void recordCurrentFolder(bool includeRoot);
    // Moves the folder list and runs its Change action when the folder changed.
    void moveFolderList(const QString &folder);
    void selectDriveItem(const QString &driveRoot);
    void showError(const AppError &error);
    QString filePathOf(const QListWidgetItem *item) const;

    FileSelectHost *m_host;
    QString m_selectedFilePath;
    bool m_placed = false;
};
