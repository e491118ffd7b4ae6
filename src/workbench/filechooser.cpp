#include "filechooser.h"

#include "global.h"
#include "userdialogs.h"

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
