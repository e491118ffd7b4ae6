#pragma once

#include <QString>
#include <QStringList>

// The program's command line: its own options, and Qt's, which pass through to Qt.
class ProgramOptions
{
public:
    enum class Action
    {
        Run,
        Help,
        Version,
        UsageError, // problem() says what was wrong
    };

    // args: the arguments after the program name.
    static ProgramOptions parse(const QStringList &args);

    Action action() const { return m_action; }
    QString problem() const { return m_problem; }
    // The folder given with --workdir, as given; empty to stay in the current directory.
    QString workDir() const { return m_workDir; }
    // The survey or site file to open once the main window is up, as given; empty for none.
    QString file() const { return m_file; }
    // Whether path names a site file (opened in the site mosaic window, not as a survey).
    static bool isSiteFile(const QString &path);
    // Whether path names a processing recipe (opened in the Process window).
    static bool isRecipeFile(const QString &path);

    static QString helpText();
    static QString versionText();
    // The short text of a usage error: the problem and where to find help.
    QString usageErrorText() const;

    // dir with a leading "~" or "~/" taken from home, as a shell would; the desktop entry
    // passes "~/Quorvane" unexpanded.
    static QString expandHome(const QString &dir, const QString &home);
    // Makes dir (and its parents) when missing and makes it the current directory. On a
    // failure returns false with a sentence for the user in problem.
    static bool enterWorkDir(const QString &dir, QString *problem);

private:
    Action m_action = Action::Run;
    QString m_problem;
    QString m_workDir;
    QString m_file;
};
