/*
 * Parses the command line into an action, an optional working folder and an optional file, and
 * supplies the help, version and usage-error texts. Qt's own options are skipped along with their
 * values, so they can reach QApplication untouched. parse stops at the first problem and returns a
 * UsageError result carrying the message; otherwise help wins over version, and either wins over a
 * normal run. expandHome turns a leading ~ into the home folder, and enterWorkDir makes the folder
 * when it is missing and makes it current.
 */
#include "programoptions.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Qt's own options, which it takes with one dash or two; they pass through to QApplication.
const char *const kQtOptionsWithValue[] = {
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qwindowgeometry",
    "geometry",
    "qwindowtitle",
    "title",
    "qwindowicon",
    "icon",
    "session",
    "display",
    "name",
    "style",
    "stylesheet",
};
// These Qt options stand alone and take no value.
const char *const kQtFlags[] = {"reverse", "nograb", "dograb", "widgetcount", "testability"};
// These are matched as prefixes, so -style=fusion is skipped as one argument with its value
// joined.
const char *const kQtOptionsWithEquals[] = {"qmljsdebugger=", "style=", "stylesheet="};

// The name of a Qt option without its dashes, or an empty string.
QString qtOptionName(const QString &arg)
{
    // A lone "-" gives an empty name, which matches no Qt option, so parse reports it as an
    // unknown option. "--" also gives an empty name and so reaches its own branch.
    if (!arg.startsWith(QLatin1Char('-')))
        return QString();
    // One dash or two give the same name: -platform and --platform both yield "platform".
    return arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
}

bool isQtOptionWithValue(const QString &name)
{
    for (const char *o : kQtOptionsWithValue)
        if (name == QLatin1String(o))
            return true;
    return false;
}

bool isQtFlag(const QString &name)
{
    for (const char *o : kQtFlags)
        if (name == QLatin1String(o))
            return true;
    for (const char *o : kQtOptionsWithEquals)
        if (name.startsWith(QLatin1String(o)))
            return true;
    return false;
}

} // namespace

ProgramOptions ProgramOptions::parse(const QStringList &args)
{
    ProgramOptions o;
    // fail sets the usage error and returns a copy of o, so each branch can write return
    // fail(...).
    auto fail = [&o](const QString &problem) {
        o.m_action = Action::UsageError;
        o.m_problem = problem;
        return o;
    };
    // Help and version are only noted during the loop and acted on after it, so a bad argument
    // anywhere still gives a usage error: --help --bogus fails.
    bool help = false, version = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            help = true;
        } else if (a == QLatin1String("--version")) {
            version = true;
        } else if (a == QLatin1String("--workdir") || a.startsWith(QLatin1String("--workdir="))) {
            // Only "--workdir" itself or "--workdir=..." reach here, so any extra length means the
            // joined form: "--workdir=/tmp" has 14 characters against 9.
            const bool joined = a.size() > int(qstrlen("--workdir"));
            if (!joined && i + 1 >= args.size())
                return fail(QStringLiteral("option '--workdir' needs a folder"));
            // A later --workdir replaces an earlier one. "--workdir=" with nothing after it, or an
            // empty next argument, leaves an empty folder and fails below.
            o.m_workDir = joined ? a.mid(int(qstrlen("--workdir="))) : args.at(++i);
            if (o.m_workDir.isEmpty())
                return fail(QStringLiteral("option '--workdir' needs a folder"));
        } else if (isQtOptionWithValue(qtOptionName(a))) {
            // The value is skipped even when it starts with a dash, so -style -x takes -x as the
            // style.
            if (i + 1 >= args.size())
                return fail(QStringLiteral("option '%1' needs a value").arg(a));
            ++i;
        } else if (isQtFlag(qtOptionName(a))) {
            continue;
        } else if (a == QLatin1String("--")) {
            // Whatever follows is the file, even when it starts with a dash.
            if (i + 1 < args.size() && o.m_file.isEmpty() && !args.at(i + 1).isEmpty())
                o.m_file = args.at(++i);
            if (i + 1 < args.size())
                return fail(QStringLiteral("unexpected argument '%1'").arg(args.at(i + 1)));
        } else if (a.startsWith(QLatin1Char('-'))) {
            return fail(QStringLiteral("unknown option '%1'").arg(a));
        } else if (o.m_file.isEmpty() && !a.isEmpty()) {
            o.m_file = a;
        } else {
            return fail(QStringLiteral("unexpected argument '%1'").arg(a));
        }
    }
    // Help wins when both were asked for.
    if (help)
        o.m_action = Action::Help;
    else if (version)
        o.m_action = Action::Version;
    return o;
}

QString ProgramOptions::helpText()
{
    return QStringLiteral("Usage: quorvane [OPTION]... [FILE]\n"
                          "Receive surveys from the ground-survey logger over a serial port and show them\n"
                          "as a colour map, a zoom view and a 3-D plot; clean, export and report them, and\n"
                          "assemble sites of many surveys.\n"
                          "\n"
                          "FILE, when given, is opened once the program is up: a survey file in the main\n"
                          "window (in the slot in use), a site file (.qvsite) in the site mosaic window,\n"
                          "a recipe (NAME.recipe.txt, NAME recipe.txt) in the Process window.\n"
                          "\n"
                          "      --workdir DIR  keep the program's files in DIR, made when missing;\n"
                          "                     a leading ~/ stands for your home folder\n"
                          "  -h, --help         display this help and exit\n"
                          "      --version      output version information and exit\n"
                          "\n"
                          "Without --workdir the program keeps its files (settings, folder history and\n"
                          "downloaded surveys) in the current directory. The applications menu starts\n"
                          "it with --workdir ~/Quorvane. Qt's own options, such as -platform, -display\n"
                          "and -style, are passed on to Qt.\n");
}

bool ProgramOptions::isSiteFile(const QString &path)
{
    // The match ignores case, so SITE.QVSITE counts as a site file.
    return path.endsWith(QLatin1String(".qvsite"), Qt::CaseInsensitive);
}

bool ProgramOptions::isRecipeFile(const QString &path)
{
    // Both recipe name forms from the help text are accepted, in any case.
    return path.endsWith(QLatin1String(".recipe.txt"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(" recipe.txt"), Qt::CaseInsensitive);
}

QString ProgramOptions::versionText()
{
    // QUORVANE_VERSION is joined to the literal at compile time, so it must be a string literal.
    return QStringLiteral("quorvane (Quorvane) " QUORVANE_VERSION "\n");
}

QString ProgramOptions::usageErrorText() const
{
    return QStringLiteral("quorvane: %1\nTry 'quorvane --help' for more information.\n").arg(m_problem);
}

QString ProgramOptions::expandHome(const QString &dir, const QString &home)
{
    // Only "~" alone and a leading "~/" are expanded; forms such as ~name and paths with ~
    // elsewhere are returned unchanged.
    if (dir == QLatin1String("~"))
        return home;
    if (dir.startsWith(QLatin1String("~/")))
        return QDir(home).filePath(dir.mid(2));
    return dir;
}

bool ProgramOptions::enterWorkDir(const QString &dir, QString *problem)
{
    const QFileInfo info(dir);
    // A path that exists as a file is refused before any attempt to make or enter it.
    if (info.exists() && !info.isDir()) {
        *problem = QStringLiteral("The working folder %1 is a file, not a folder.").arg(dir);
        return false;
    }
    // mkpath also makes any missing parent folders.
    if (!info.exists() && !QDir().mkpath(dir)) {
        *problem = QStringLiteral("The working folder %1 could not be made.").arg(dir);
        return false;
    }
    // problem must not be null: every failing path writes to it.
    if (!QDir::setCurrent(dir)) {
        *problem = QStringLiteral("The working folder %1 could not be opened.").arg(dir);
        return false;
    }
    return true;
}
