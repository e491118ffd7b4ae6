#include "filechooser.h"

#include "failurebox.h"
#include "global.h"
#include "userdialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QString FileChooser::choose(QWidget *parent, Mode mode, const QString &title, const QString &suggested,
                            const QString &filter)
{
    QFileDialog dialog(parent, title);
    dialog.setObjectName(QStringLiteral("fileChooser"));
    // Qt's own dialog: the same look on every desktop, and a QDialog the seam can run.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(filter);
    if (mode == Mode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!suggested.isEmpty()) {
        const QFileInfo info(suggested);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    if (Global::dialogs().exec(dialog) != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

QString FileChooser::writableName(QWidget *parent, const QString &title, const QString &path,
                                  const QString &suffix, WriteGuard::Writes kind, const QStringList &inputs)
{
    if (path.isEmpty() || refused(parent, title, WriteGuard::refusal(path, kind, inputs)))
        return QString();
    const QString named = WriteGuard::withSuffix(path, suffix);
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
