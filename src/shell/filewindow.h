#pragma once

#include "errorcodes.h"

#include <QString>

// What the main window's load and SaveDefaults need of the file selection window: its
// history box, drive list and folder list. frmFileSelect implements it; tests use a fake.
class FileWindow
{
public:
    virtual ~FileWindow() = default;

    // The history box Combo1: its edit text and its (sorted) items.
    virtual QString historyText() const = 0;
    virtual void setHistoryText(const QString &text) = 0;
    virtual int historyItemCount() const = 0;
    virtual void clearHistoryItems() = 0;
    virtual void addHistoryItem(const QString &folder) = 0;

    // Drive1: selects the drive with this root; fails when it cannot be used.
    virtual AppError setDrive(const QString &driveRoot) = 0;
    // Dir1: moves the folder list, which then runs its Change action; fails when the
    // folder cannot be listed (the list stays where it was).
    virtual AppError setFolder(const QString &folder) = 0;
};
