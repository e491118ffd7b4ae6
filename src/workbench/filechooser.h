#pragma once

#include "writeguard.h"

#include <QString>
#include <QStringList>

class QWidget;

// File names from the file dialog, run through the dialog seam (object name "fileChooser"
// unless a request names it otherwise) so that tests can answer it; empty when the user
// cancels.
namespace FileChooser {
enum class Mode
{
    Open,
    OpenMany,
    Save
};

struct Request
{
    Mode mode = Mode::Open;
    QString title;
    QString filter;
    // The file the dialog starts on; without one, the folder it opens in.
    QString suggested;
    QString folder;
    QString objectName = QStringLiteral("fileChooser");
    // Given to a name chosen without an extension.
    QString defaultSuffix;
};

// In Save mode the dialog never asks about replacing a file: the write rule decides first,
// and confirmReplace() asks only about a file that may be replaced.
QStringList chooseFiles(QWidget *parent, const Request &request);
QString choose(QWidget *parent, Mode mode, const QString &title, const QString &suggested,
               const QString &filter);

// Shows the write rule's refusal in one box; true when there was one.
bool refused(QWidget *parent, const QString &title, const QString &refusal);

// The name to write for a name chosen or typed: refused as it stands when the rule refuses it
// (one box, empty returned), then given suffix when it lacks it and checked again.
QString writableName(QWidget *parent, const QString &title, const QString &path, const QString &suffix,
                     WriteGuard::Writes kind, const QStringList &inputs);

// True when path is new, or the user agrees to replace it.
bool confirmReplace(QWidget *parent, const QString &title, const QString &path);

// The three above in a row: the file to write, or empty when cancelled, refused or kept. The
// boxes carry boxTitle, the window's own title.
QString chooseWritable(QWidget *parent, const QString &boxTitle, const QString &title,
                       const QString &suggested, const QString &filter, const QString &suffix,
                       WriteGuard::Writes kind, const QStringList &inputs);
} // namespace FileChooser
