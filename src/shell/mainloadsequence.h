#pragma once

#include "errorcodes.h"
#include "mainwindowhost.h"

#include <QString>
#include <QStringList>

class FileWindow;
struct SessionState;

// The advice the error window gives when a failure has none of its own.
QString startupAdvice();
// The text of the box that ends the program when the load cannot even set its start values.
QString startupErrorBoxText(const QString &errorContext);
// Tool tip of the main map's axis label Label8(index), index 0..39.
QString axisToolTip(int index);

// Section "Main" of the settings store with its defaults. A value that is no number, a
// check box state other than 0 or 1, or an Option1 index other than 0 to 2 gives the default
// and a line in *notes.
MainControlStates readStoredMainStates(QStringList *notes = nullptr);

// The main window's load: gives the session its start values, reads the history and
// settings files, points the file window at the default drive, performs the first-run reset
// when the install marker is missing, builds the legends and restores the stored states
// of the main window's controls. Each stage keeps its own failure rule.
class MainLoadSequence
{
public:
    enum class Result
    {
        Completed,
        StoppedAtStageE, // the error window was shown; the window shows without legends
        ProgramEnded,    // the start-up error box was shown; the program must end
    };

    explicit MainLoadSequence(MainWindowHost &host);

    Result run();

    // Stored values that could not be used (a default took their place), one line each.
    QStringList notes() const { return m_notes; }

private:
    bool stageB();
    void stageC();
    void stageD();
    bool stageE();
    void stageF();
    void stageG();
    void stageH();

    // Recovery writes of stages C, D and F; the first failure among them is reported.
    void recoveryFailed(const AppError &error, const QString &fileName);
    void saveDefaultsForRecovery();
    bool stageEFailed(const AppError &error);

    MainWindowHost &m_host;
    SessionState &m_state;
    FileWindow *m_fileWindow = nullptr;
    QStringList m_notes;
    bool m_recoveryReported = false;
};
