/*
 * Tests ProgramOptions both by calling its parser and helpers in this process and by running the
 * built program as a child process with every display variable removed. The `parse` and
 * `takesOneFile` rows feed argument lists to `ProgramOptions::parse` and check the chosen action,
 * working folder, problem text and file. `expandHome` is given a fixed home, so its results do not
 * depend on the user running the test. `enterWorkDir` changes the process's current folder and
 * puts the starting one back at the end. The last two tests start the executable through
 * `runProgram`, optionally overriding the plugin search path to show how the program answers
 * without its window plugin.
 */
#include "programoptions.h"
#include "testenv.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {
// Result of one child run; `status` stays -1 and both outputs stay empty when the program timed
// out or crashed, so any expected status fails to match.
struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The built program, without a display: answering the command line must not need one.
Run runProgram(const QStringList &args, const QString &pluginPath = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only a non-null path overrides `QUORVANE_PLUGIN_PATH`; a null one keeps whatever the test's
    // own environment holds.
    if (!pluginPath.isNull())
        env.insert(QStringLiteral("QUORVANE_PLUGIN_PATH"), pluginPath);
    // Without these three variables Qt finds no display or platform in the environment, so any
    // answer the program gives must come before a GUI is set up.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(builtPath(QUORVANE_PROGRAM), args);
    Run r;
    // Waits at most 30 seconds; on timeout or abnormal exit the default `Run` is returned before
    // any output is read.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}
} // namespace

class tst_ProgramOptions : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("workDir");
        QTest::addColumn<QString>("problem");

        // The action column holds ints because `parse()` compares `int(o.action())` against it.
        const int run = int(ProgramOptions::Action::Run), help = int(ProgramOptions::Action::Help),
                  version = int(ProgramOptions::Action::Version),
                  error = int(ProgramOptions::Action::UsageError);
        QTest::newRow("nothing") << QStringList() << run << ""
                                 << "";
        QTest::newRow("workdir") << QStringList{"--workdir", "a b"} << run << "a b"
                                 << "";
        // The `=` form is accepted, and `~` is kept as written at this stage; expansion is a
        // separate step in `expandHome`.
        QTest::newRow("workdir=") << QStringList{"--workdir=~/Quorvane"} << run << "~/Quorvane"
                                  << "";
        QTest::newRow("last workdir wins") << QStringList{"--workdir", "a", "--workdir", "b"} << run << "b"
                                           << "";
        // Qt's own options are skipped together with their values, whether the value follows as a
        // separate word (`-platform xcb`, `--style Fusion`, `-display :1`) or after `=`;
        // `-reverse` takes none. This is why `xcb`, `Fusion` and `:1` are not counted as file
        // names.
        QTest::newRow("Qt's options pass")
            << QStringList{"-platform",         "xcb",       "--style", "Fusion",   "-reverse",
                           "-stylesheet=x.qss", "--workdir", "w",       "-display", ":1"}
            << run << "w"
            << "";
        // Help is chosen even though `--version` comes first.
        QTest::newRow("help wins over version") << QStringList{"--version", "-h"} << help << ""
                                                << "";
        QTest::newRow("version") << QStringList{"--workdir", "w", "--version"} << version << "w"
                                 << "";
        QTest::newRow("unknown option") << QStringList{"--frob"} << error << ""
                                        << "unknown option '--frob'";
        // `-x` stands before `--help` here, and the result is a usage error naming `-x` rather
        // than help.
        QTest::newRow("unknown short option") << QStringList{"-x", "--help"} << error << ""
                                              << "unknown option '-x'";
        // Only one file name is allowed; the problem names the second one.
        QTest::newRow("two file names") << QStringList{"survey.txt", "b.txt"} << error << ""
                                        << "unexpected argument 'b.txt'";
        // After `--`, `-a.txt` is taken as the file, so `b.txt` is the extra argument.
        QTest::newRow("after --, one file only") << QStringList{"--", "-a.txt", "b.txt"} << error << ""
                                                 << "unexpected argument 'b.txt'";
        QTest::newRow("workdir without folder") << QStringList{"--workdir"} << error << ""
                                                << "option '--workdir' needs a folder";
        // An empty value after `=` counts the same as no value at all.
        QTest::newRow("empty workdir") << QStringList{"--workdir="} << error << ""
                                       << "option '--workdir' needs a folder";
        QTest::newRow("Qt option without value") << QStringList{"-platform"} << error << ""
                                                 << "option '-platform' needs a value";
    }

    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(QString, workDir);
        QFETCH(QString, problem);
        const ProgramOptions o = ProgramOptions::parse(args);
        QCOMPARE(int(o.action()), action);
        QCOMPARE(o.problem(), problem);
        // The working folder is compared only when parsing succeeded; its value after a usage
        // error is not checked.
        if (o.action() != ProgramOptions::Action::UsageError)
            QCOMPARE(o.workDir(), workDir);
    }

    // One file to open, wherever it stands among the options; after "--" even one named
    // like an option.
    void takesOneFile_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("file");
        QTest::newRow("none") << QStringList{"--workdir", "w"} << "";
        QTest::newRow("survey") << QStringList{"north field.txt"} << "north field.txt";
        QTest::newRow("among options")
            << QStringList{"-style", "Fusion", "site.qvsite", "--workdir", "w"} << "site.qvsite";
        // `--` ends option parsing, so a name starting with `-` is still the file.
        QTest::newRow("after --") << QStringList{"--workdir", "w", "--", "-odd.txt"} << "-odd.txt";
        QTest::newRow("recipe") << QStringList{"north.recipe.txt"} << "north.recipe.txt";
    }

    void takesOneFile()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, file);
        const ProgramOptions o = ProgramOptions::parse(args);
        QCOMPARE(int(o.action()), int(ProgramOptions::Action::Run));
        QCOMPARE(o.file(), file);
        // This is the same text that the child run must print for `--help`.
        QVERIFY(ProgramOptions::helpText().startsWith("Usage: quorvane [OPTION]... [FILE]\n"));
        QCOMPARE(ProgramOptions::isSiteFile(file), file.endsWith(".qvsite"));
        // Each row's file must agree with the suffix test: for example `north.recipe.txt` is a
        // recipe but not a site, and the empty file is neither.
        QCOMPARE(ProgramOptions::isRecipeFile(file), file.endsWith("recipe.txt"));
    }

    void expandHome_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("expanded");
        // Only a lone leading `~` or a leading `~/` is replaced; `~bob` and a `~` in the middle of
        // a path stay as they are.
        QTest::newRow("home") << "~"
                              << "/home/u";
        QTest::newRow("in home") << "~/Quorvane"
                                 << "/home/u/Quorvane";
        QTest::newRow("absolute") << "/data/q"
                                  << "/data/q";
        QTest::newRow("relative") << "run"
                                  << "run";
        QTest::newRow("another user's home stays") << "~bob/q"
                                                   << "~bob/q";
        QTest::newRow("tilde inside") << "a/~/b"
                                      << "a/~/b";
    }

    void expandHome()
    {
        QFETCH(QString, dir);
        QFETCH(QString, expanded);
        // The home folder is passed in explicitly, so `/home/u` is used instead of the real home.
        QCOMPARE(ProgramOptions::expandHome(dir, QStringLiteral("/home/u")), expanded);
    }

    void enterWorkDir()
    {
        // `enterWorkDir` changes the current folder for the whole process, so the start folder is
        // saved and restored at the end for the tests that run afterwards.
        const QString start = QDir::currentPath();
        const QString base = TestEnvironment::instance()->workDir();
        QString problem;

        // Neither level exists yet; entering it must create both, including a name with a space.
        const QString nested = base + QStringLiteral("/new/and deeper");
        QVERIFY(ProgramOptions::enterWorkDir(nested, &problem));
        QCOMPARE(QDir::currentPath(), nested);
        QVERIFY(problem.isEmpty());

        QVERIFY(ProgramOptions::enterWorkDir(base, &problem));
        QCOMPARE(QDir::currentPath(), base);

        QFile file(base + QStringLiteral("/afile"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A path that names a regular file is refused, and the message says so.
        QVERIFY(!ProgramOptions::enterWorkDir(file.fileName(), &problem));
        QCOMPARE(problem,
                 QStringLiteral("The working folder %1 is a file, not a folder.").arg(file.fileName()));
        // A folder cannot be made below a file, which gives a different message.
        QVERIFY(!ProgramOptions::enterWorkDir(file.fileName() + QStringLiteral("/below"), &problem));
        QCOMPARE(problem,
                 QStringLiteral("The working folder %1/below could not be made.").arg(file.fileName()));
        // Neither failed call moved the current folder away from `base`.
        QCOMPARE(QDir::currentPath(), base);
        QDir::setCurrent(start);
    }

    void theProgramAnswersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        // `--help` and `-h` print the help text to standard output, leave standard error empty and
        // exit with 0.
        QTest::newRow("--help") << QStringList{"--help"} << 0 << ProgramOptions::helpText().toUtf8()
                                << QByteArray();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << ProgramOptions::helpText().toUtf8() << QByteArray();
        QTest::newRow("--version") << QStringList{"--version"} << 0
                                   << QByteArray("quorvane (Quorvane) " QUORVANE_VERSION "\n")
                                   << QByteArray();
        // A usage error exits with 2, writes nothing to standard output and writes the problem,
        // prefixed with the program name, followed by a hint line to standard error.
        QTest::newRow("unknown option")
            << QStringList{"--frob"} << 2 << QByteArray()
            << QByteArray("quorvane: unknown option '--frob'\nTry 'quorvane --help' for more information.\n");
    }

    void theProgramAnswersWithoutADisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        const Run r = runProgram(args);
        QCOMPARE(r.status, status);
        QCOMPARE(r.out, out);
        QCOMPARE(r.err, err);
    }

    // The window is a plugin: the command line still answers without it, and opening the window
    // names what is missing instead of failing somewhere in the dynamic loader.
    void withoutTheWindowPlugin()
    {
        // The empty temporary folder becomes the only plugin folder searched; it is removed when
        // the test ends.
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        // `--version` still succeeds when no plugin can be found.
        const Run version = runProgram({QStringLiteral("--version")}, empty.path());
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, QByteArray("quorvane (Quorvane) " QUORVANE_VERSION "\n"));

        // No arguments means the window should open; this must fail with status 2 and a message
        // naming the plugin file and the searched folder. `QVERIFY2` prints the actual standard
        // error if the check fails.
        const Run window = runProgram({}, empty.path());
        QCOMPARE(window.status, 2);
        QVERIFY2(window.err.startsWith("quorvane: The program's window needs the plugin quorvane-window.so, "
                                       "which is in none of the folders " +
                                       empty.path().toUtf8()),
                 window.err.constData());
    }
};

QUORVANE_TEST_MAIN_CORE(tst_ProgramOptions)
#include "tst_programoptions.moc"
