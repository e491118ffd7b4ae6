/*
 * Runs Qt's file dialog through the dialog seam and takes a name to be written through the write
 * rule. chooseWritable chains choose, writableName and confirmReplace. Each step returns empty to
 * stop the chain, so a cancel, a refusal or a kept file all end in an empty name.
 */
#include "filechooser.h"

#include "failurebox.h"
#include "global.h"
#include "userdialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QStringList FileChooser::chooseFiles(QWidget *parent, const Request &request)
{
    QFileDialog dialog(parent, request.title);
    dialog.setObjectName(request.objectName);
    // Qt's own dialog: the same look on every desktop, and a QDialog the seam can run.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(request.filter);
    switch (request.mode) {
    case Mode::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        break;
    case Mode::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case Mode::OpenMany:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    }
    dialog.setDefaultSuffix(request.defaultSuffix);
    // A suggested file wins over a folder. The dialog opens in the file's folder with its name
    // selected; a relative name resolves against the working directory.
    if (!request.suggested.isEmpty()) {
        const QFileInfo info(request.suggested);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    } else if (!request.folder.isEmpty()) {
        dialog.setDirectory(request.folder);
    }
    // Anything but Accepted, such as Cancel or closing the window, gives an empty list.
    if (Global::dialogs().exec(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString FileChooser::choose(QWidget *parent, Mode mode, const QString &title, const QString &suggested,
                            const QString &filter)
{
    Request request;
    request.mode = mode;
    request.title = title;
    request.suggested = suggested;
    request.filter = filter;
    const QStringList files = chooseFiles(parent, request);
    // Only the first file is returned, in every mode.
    return files.isEmpty() ? QString() : files.first();
}

QString FileChooser::writableName(QWidget *parent, const QString &title, const QString &path,
                                  const QString &suffix, WriteGuard::Writes kind, const QStringList &inputs)
{
    // The name is checked as it stands first. For example, with "out" and ".csv", "out" is
    // checked, then "out.csv" is checked. A refusal stops at its own box, so at most one is shown.
    if (path.isEmpty() || refused(parent, title, WriteGuard::refusal(path, kind, inputs)))
        return QString();
    const QString named = WriteGuard::withSuffix(path, suffix);
    // When the name already ends in the suffix, named equals path and is not checked twice.
    if (named != path && refused(parent, title, WriteGuard::refusal(named, kind, inputs)))
        return QString();
    return named;
}

bool FileChooser::refused(QWidget *parent, const QString &title, const QString &refusal)
{
    if (refusal.isEmpty())
        return false;
    showFailure(parent, title, QStringLiteral("The file was not written."), refusal);
    return true;
}

bool FileChooser::confirmReplace(QWidget *parent, const QString &title, const QString &path)
{
    // A file that would not be replaced needs no question.
    if (!WriteGuard::replaces(path))
        return true;
    return Global::dialogs().message(parent, title,
                                     QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                         .arg(QDir::toNativeSeparators(path)),
                                     UserDialogs::Icon::Warning,
                                     UserDialogs::Yes | UserDialogs::No) == UserDialogs::Yes;
}

QString FileChooser::chooseWritable(QWidget *parent, const QString &boxTitle, const QString &title,
                                    const QString &suggested, const QString &filter, const QString &suffix,
                                    WriteGuard::Writes kind, const QStringList &inputs)
{
    const QString path = writableName(parent, boxTitle, choose(parent, Mode::Save, title, suggested, filter),
                                      suffix, kind, inputs);
    return path.isEmpty() || !confirmReplace(parent, boxTitle, path) ? QString() : path;
}
