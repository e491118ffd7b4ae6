#pragma once

#include <QString>

class QWidget;

// A file name from the file dialog, run through the dialog seam (object name
// "fileChooser") so that tests can answer it; empty when the user cancels.
namespace FileChooser {
enum class Mode
{
    Open,
    Save
};
QString choose(QWidget *parent, Mode mode, const QString &title, const QString &suggested,
               const QString &filter);
} // namespace FileChooser
