/*
 * Shared support for the shell tests: a working-directory guard, raw file read and write helpers,
 * resets of the stored settings and of the global session, and the exact bytes a first start
 * writes to the settings file. FakeFileWindow keeps the history box, drive and folder in plain
 * public fields, but it checks drive and folder changes against the real file system through
 * DrivePaths. FakeMainHost owns one FakeFileWindow and turns each main-window request into a short
 * string in log, so a test can compare the exact order of requests made by the load, start-up and
 * shutdown code.
 */
#pragma once

// Fakes and helpers shared by the shell tests.

#include "drivepaths.h"
#include "filewindow.h"
#include "global.h"
#include "mainwindowhost.h"
#include "sessionstate.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>

// A fresh working directory for one test; the previous one comes back afterwards.
class ScopedWorkDir
{
public:
    // Moves into its own empty temporary folder. The destructor body runs before members are
    // destroyed, so the previous folder is restored before m_dir is deleted.
    ScopedWorkDir() : m_previous(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    // Moves into an existing folder instead. The previous folder is still restored on destruction.
    explicit ScopedWorkDir(const QString &path) : m_previous(QDir::currentPath()) { QDir::setCurrent(path); }
    ~ScopedWorkDir() { QDir::setCurrent(m_previous); }
    QString path() const { return QDir::currentPath(); }
    // Lists files and folders but not . and .., so an empty list means nothing was written to the
    // working directory.
    QStringList entries() const { return QDir().entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Returns the marker <missing> when the file cannot be opened, so a missing file never compares
// equal to an empty one.
inline QByteArray fileBytes(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// An existing file is truncated. If the file cannot be opened, nothing is written and nothing is
// reported.
inline void writeBytes(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Removes every key in this QSettings scope and syncs at once, so the next test reads no stored
// values.
inline void clearStoredSettings()
{
    QSettings s(QStringLiteral("Quorvane"), QStringLiteral("Quorvane"));
    s.clear();
    s.sync();
}

// Replaces the whole global session with a value-initialised one, so no field carries over from an
// earlier test.
inline void resetSession()
{
    Global::state() = SessionState{};
}

// The eight lines a first start writes, with the system drive root.
inline QByteArray firstStartSettingsBytes()
{
    // Every line ends in CR LF. The root, converted to the local 8-bit encoding, fills lines two
    // and three, and the same file text fills lines four to seven.
    const QByteArray root = DrivePaths::systemDriveRoot().toLocal8Bit();
    return "&h0\r\n" + root + "\r\n" + root +
           "\r\nNo File Selected Yet\r\nNo File Selected Yet\r\nNo File Selected Yet\r\nNo File Selected "
           "Yet\r\n 0 \r\n";
}

// A history box, drive list and folder list that check the real file system.
class FakeFileWindow final : public FileWindow
{
public:
    QString historyText() const override
    {
        // historyText is const, so the read counter is mutable; it lets a test see how often the
        // code asked for the history text.
        ++historyTextReads;
        return text;
    }
    void setHistoryText(const QString &t) override { text = t; }
    int historyItemCount() const override { return int(items.size()); }
    void clearHistoryItems() override { items.clear(); }
    void addHistoryItem(const QString &folder) override { items.append(folder); }
    AppError setDrive(const QString &root) override
    {
        // setDrive and setFolder store the new value only when DrivePaths finds no error. The
        // check's result is returned either way, so a refused change leaves the old value.
        const AppError e = DrivePaths::checkDrive(root);
        if (!e.isError())
            drive = root;
        return e;
    }
    AppError setFolder(const QString &path) override
    {
        const AppError e = DrivePaths::checkFolder(path);
        if (!e.isError())
            folder = path;
        return e;
    }

    QString text;
    QStringList items;
    QString drive;
    QString folder;
    mutable int historyTextReads = 0;
};

// Records what the load, the start-up and the shutdown ask of the main window.
class FakeMainHost final : public MainWindowHost
{
public:
    FakeMainHost() : widget(std::make_unique<QWidget>()) { widget->setObjectName(QStringLiteral("frmMain")); }

    QWidget *mainWidget() override { return widget.get(); }
    FileWindow *fileWindow() override
    {
        // Returns nullptr when noFileWindow is set, realFiles when a test has installed one, and
        // the embedded FakeFileWindow otherwise.
        if (noFileWindow)
            return nullptr;
        return realFiles ? realFiles : &files;
    }
    void portToggle() override { log << QStringLiteral("portToggle"); }
    void closeSerialPort() override { log << QStringLiteral("closeSerialPort"); }
    void buildLegends() override { log << QStringLiteral("buildLegends"); }
    void setAxisToolTip(int index, const QString &tip) override
    {
        // Only indexes 0 and 39 are logged, which keeps the log short, while tips counts every
        // call.
        if (index == 0 || index == 39)
            log << QStringLiteral("tip%1:%2").arg(index).arg(tip);
        ++tips;
    }
    void refreshShape1() override { log << QStringLiteral("refreshShape1"); }
    void hideMainWindow() override
    {
        log << QStringLiteral("hide");
        widget->hide();
    }
    void setChkGrid(short v) override { log << QStringLiteral("chkGrid=%1").arg(v); }
    void setChkData(short v) override { log << QStringLiteral("chkData=%1").arg(v); }
    void selectOption1(int i) override { log << QStringLiteral("Option1=%1").arg(i); }
    void setRangeBoxText(RangeBox box, const QString &t) override
    {
        // The name is chosen by the integer value of box, in the order txtMinVt, txtMaxVt,
        // txtMinHz, txtMaxHz.
        static const char *const names[] = {"txtMinVt", "txtMaxVt", "txtMinHz", "txtMaxHz"};
        log << QStringLiteral("%1=%2").arg(QLatin1String(names[int(box)]), t);
    }
    void setChkAutoRange(short v) override { log << QStringLiteral("chkAutoRange=%1").arg(v); }
    MainControlStates controlStates() const override
    {
        // The query is logged as well as answered, so its place in the call order can be checked;
        // log is mutable because this override is const.
        log << QStringLiteral("controlStates");
        return states;
    }

    std::unique_ptr<QWidget> widget;
    FakeFileWindow files;
    FileWindow *realFiles = nullptr; // a real window in place of the fake
    bool noFileWindow = false;
    mutable QStringList log;
    int tips = 0;
    MainControlStates states;
};
