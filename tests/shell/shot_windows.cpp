// Writes pictures of the file selection, download options and error windows:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/shell/shot_windows [folder]
#include "appicons.h"
#include "drivepaths.h"
#include "errorcodes.h"
#include "frmdownloadoption.h"
#include "frmfileselect.h"
#include "frmshowerror.h"
#include "global.h"
#include "mainloadsequence.h"
#include "sessionstate.h"
#include "widgetdialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QListWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// A folder of a surveyor's files, away from the user's own.
QString makeSurveyFolder(const QTemporaryDir &scratch)
{
    // Two subfolders give the folder list entries. The six files mix survey names with one other
    // file, and each holds only a short line, because only the listing is photographed.
    QDir root(scratch.path());
    root.mkpath(QStringLiteral("Surveys/North field"));
    root.mkpath(QStringLiteral("Surveys/Church meadow"));
    // The native form is returned, because driveRootOf and setFolder are given this path.
    const QString folder = DrivePaths::nativePath(root.filePath(QStringLiteral("Surveys")));
    for (const char *name : {"Imaging 14May26 10-22-05.txt", "Imaging 14May26 11-40-31.txt",
                             "Imaging 21Jun26 09-03-12.txt", "ImagingOrigData14May26 10-22-05.txt",
                             "ImagingInputErrors21Jun26 09-03-12.txt", "site notes.doc"}) {
        QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
        if (f.open(QIODevice::WriteOnly))
            f.write("1\r\n");
    }
    return folder;
}
} // namespace

int main(int argc, char *argv[])
{
    // The optional argument names the output folder, which defaults to the current directory. Exit
    // code 1 means the scratch folder could not be made or a picture could not be saved.
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(AppIcons::program()));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    // QTemporaryDir replaces the XXXXXX with a unique suffix and removes the folder when it goes
    // out of scope.
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/surveyor-XXXXXX"));
    if (!scratch.isValid())
        return 1;
    const QString previous = QDir::currentPath();
    // Relative paths now resolve inside the scratch folder, so nothing touches the user's own
    // files. previous is kept so the output paths and the final restore can use it.
    QDir::setCurrent(scratch.path());

    WidgetDialogs dialogs;
    Global::setDialogs(&dialogs);
    SessionState &s = Global::state();
    // Both advice fields get the start-up text, as after a normal start.
    s.errorAdvice = s.defaultAdvice = startupAdvice();

    int failures = 0;
    const auto shoot = [&](QWidget &window, const QString &name) {
        window.show();
        // Processing events lets the window lay out and paint before it is grabbed. The output
        // path is resolved against previous because the working directory is now the scratch
        // folder.
        QApplication::processEvents();
        const QString path = QDir(previous).absoluteFilePath(QDir(folder).filePath(name));
        if (window.grab().save(path))
            std::printf("%s\n", qPrintable(path));
        else
            ++failures;
        window.hide();
    };

    {
        const QString surveys = makeSurveyFolder(scratch);
        s.currentDrive = DrivePaths::driveRootOf(surveys);
        // The history is indexed from 1, so one entry at index 1 with a count of 1 gives the
        // history box the drive root.
        s.folderHistory[1] = s.currentDrive;
        s.folderHistoryCount = 1;
        s.slotFileName[0] = QStringLiteral("Imaging 14May26 10-22-05.txt");
        frmFileSelect files(nullptr);
        files.addHistoryItem(s.currentDrive);
        files.setDrive(s.currentDrive);
        files.setFolder(surveys);
        files.dirshow();
        // Selecting the first row makes the picture show a highlighted file.
        files.File1->setCurrentRow(0);
        shoot(files, QStringLiteral("file-selection.png"));
    }
    {
        frmDownloadOption options;
        shoot(options, QStringLiteral("download-options.png"));
    }
    {
        // The session is set before the window is built, so the picture shows this error with a
        // long context path.
        s.currentError = makeError(PathNotFound);
        s.errorContext = QStringLiteral("/home/surveyor/Documents/Surveys/2026/"
                                        "Imaging_north_field_grid_B7_second_visit.txt");
        frmShowError error;
        shoot(error, QStringLiteral("error-window.png"));
    }
    // The working directory is restored before scratch, and the folder it holds, are deleted on
    // return.
    QDir::setCurrent(previous);
    return failures == 0 ? 0 : 1;
}
