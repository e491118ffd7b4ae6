/*
 * Decides whether a writer may replace a path. inspect() looks at a path without following a link
 * and sorts it into links, folders and special files, then the program's own files by suffix, then
 * surveys by sniffing their first line (processed when a recipe sits beside them, raw otherwise).
 * refusal() checks in a fixed order: first links, folders and special files; then any name that
 * resolves to an input, the input's recipe or, except for the georeference writer, its
 * georeference; then the program's own kinds, allowed only to their own writer; then raw surveys.
 * A processed-survey writer is also refused any other existing file. An empty string means the
 * write may go ahead.
 */
#include "writeguard.h"

#include "safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace WriteGuard {

namespace {
const QLatin1String kRecipeSuffix(".recipe.txt");
const QLatin1String kGeoSuffix(".geo.txt");
const QLatin1String kSiteSuffix(".qvsite");
// The program's own files, each replaced only by the writer that makes them.
struct OwnKind
{
    Found found;
    Writes writer;
    const char *what;
};
// refusal() scans this table after the input checks. A found kind listed here is allowed only to
// the writer on the same row, and the text is put into the refusal for any other writer.
const OwnKind kOwnKinds[] = {
    {Found::ProcessedSurvey, Writes::ProcessedSurvey, "a processed survey (its recipe is beside it)"},
    {Found::Recipe, Writes::Recipe, "a recipe file"},
    {Found::Georeference, Writes::Georeference, "a survey's georeference file"},
    {Found::Site, Writes::Site, "a site file"},
};

// Enough of a file to see its first line of readings.
constexpr qint64 kSniffBytes = 64 * 1024;

// completeBaseName drops only the last dot-part, so /d/a.b.csv with ".recipe.txt" gives
// /d/a.b.recipe.txt.
QString beside(const QString &path, const QString &suffix)
{
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + suffix;
}

bool endsWith(const QString &path, QLatin1String suffix)
{
    // Only the file name is compared, in any case, so "X.RECIPE.TXT" is a recipe.
    return QFileInfo(path).fileName().endsWith(suffix, Qt::CaseInsensitive);
}

// Leading spaces or tabs may come first, then one sign or dot, then a digit is required: " -3.2"
// and ".5" count, but "-.5" does not, because after the '-' the next byte is '.'.
bool startsWithNumber(const QByteArray &field)
{
    qsizetype i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    if (i < field.size() && (field[i] == '-' || field[i] == '+' || field[i] == '.'))
        ++i;
    return i < field.size() && field[i] >= '0' && field[i] <= '9';
}

// A survey is known by its content: a first line of comma-separated readings (and perhaps a
// row label), as a download, the processing and the instrument's own files all write them.
// The program's exports start with a header or hold no commas.
bool holdsReadings(const QString &path)
{
    QFile file;
    // A file that cannot be opened counts as holding no readings, so inspect() reports it as an
    // ordinary file.
    if (SafeFile::openForReading(file, path).isError())
        return false;
    // Only the first 64 KiB is looked at; a longer first line is judged by that part alone.
    const QByteArray head = file.read(kSniffBytes);
    // The line ends at the first LF or at an earlier CR, so files ending lines in CR LF, LF or CR
    // alone all give the same first line.
    qsizetype end = head.indexOf('\n');
    const qsizetype cr = head.indexOf('\r');
    if (end < 0 || (cr >= 0 && cr < end))
        end = cr;
    const QByteArray firstLine = end < 0 ? head : head.left(end);
    int numbers = 0, others = 0;
    for (const QByteArray &field : firstLine.split(',')) {
        if (startsWithNumber(field))
            ++numbers;
        else if (!field.trimmed().isEmpty())
            ++others;
    }
    // At least two numeric fields and at most one other non-blank field, such as a row label:
    // "R1,2,3" passes, "x,y,1,2" fails on two others, and "5" fails with one number. Blank fields
    // are ignored.
    return numbers >= 2 && others <= 1;
}

// The path with its folder resolved (links and ".." in the folder), its last name as given.
QString located(const QString &path)
{
    // The folder is made canonical, but the last name is kept as given, so a link there is not
    // followed. When the folder does not exist and canonicalFilePath is empty, the cleaned path is
    // used instead.
    const QFileInfo info(QFileInfo(path).absoluteFilePath());
    const QString folder = QFileInfo(info.path()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(info.path()) : folder) + QLatin1Char('/') + info.fileName();
}

// Every name under which path can be reached: as located, and the file a link leads to.
QStringList namesOf(const QString &path)
{
    QStringList names{located(path)};
    // canonicalFilePath is empty for a path that does not exist. Adding the followed name lets an
    // output match an input reached through a link.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty() && !names.contains(canonical))
        names << canonical;
    return names;
}

bool sameAny(const QStringList &a, const QStringList &b)
{
    // Plain string equality, case-sensitive.
    for (const QString &x : a)
        if (b.contains(x))
            return true;
    return false;
}

QString linkTarget(const QString &path)
{
    const QString target = QFileInfo(path).symLinkTarget();
    return target.isEmpty() ? QFile::symLinkTarget(path) : target;
}
} // namespace

bool hasRecipeBeside(const QString &surveyPath)
{
    return QFileInfo(beside(surveyPath, kRecipeSuffix)).isFile();
}

Found inspect(const QString &path)
{
    if (path.isEmpty())
        return Found::Nothing;
#ifdef Q_OS_UNIX
    // lstat reports the link itself, so a link to a regular file is still Link. A failing lstat,
    // such as for a missing path, gives Nothing.
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return Found::Nothing;
    if (S_ISLNK(st.st_mode))
        return Found::Link;
    if (S_ISDIR(st.st_mode))
        return Found::Folder;
    if (!S_ISREG(st.st_mode))
        return Found::Special;
#else
    const QFileInfo info(path);
    // isSymLink is checked before exists, because exists follows the link and a dangling link
    // would otherwise read as Nothing.
    if (info.isSymLink())
        return Found::Link;
    if (!info.exists())
        return Found::Nothing;
    if (info.isDir())
        return Found::Folder;
    if (!info.isFile())
        return Found::Special;
#endif
    // The suffix checks come before the content sniff, so a recipe full of comma-separated numbers
    // is still a Recipe.
    if (endsWith(path, kRecipeSuffix))
        return Found::Recipe;
    if (endsWith(path, kGeoSuffix))
        return Found::Georeference;
    if (endsWith(path, kSiteSuffix))
        return Found::Site;
    if (holdsReadings(path))
        return hasRecipeBeside(path) ? Found::ProcessedSurvey : Found::RawSurvey;
    return Found::OrdinaryFile;
}

QString refusal(const QString &path, Writes kind, const QStringList &inputs)
{
    if (path.isEmpty())
        return QStringLiteral("No output file given");
    const Found found = inspect(path);
    // These three are refused for every writer kind, whatever the inputs.
    switch (found) {
    case Found::Link:
        return QStringLiteral(
                   "%1 is a symbolic link to %2: a link is never written through; name the file itself")
            .arg(path, linkTarget(path));
    case Found::Folder:
        return QStringLiteral("%1 is a folder: name a file").arg(path);
    case Found::Special:
        return QStringLiteral(
                   "%1 is not a regular file (a FIFO, a device or a socket): nothing is written to it")
            .arg(path);
    default:
        break;
    }

    const QStringList names = namesOf(path);
    for (const QString &input : inputs) {
        // Blank entries are skipped, so the default empty list and blanks add no checks.
        if (input.isEmpty())
            continue;
        if (sameAny(names, namesOf(input)))
            return QStringLiteral("%1 is the file being read: choose another name").arg(path);
        if (sameAny(names, namesOf(beside(input, kRecipeSuffix))))
            return QStringLiteral("%1 is the recipe of %2, the survey being read: choose another name")
                .arg(path, input);
        // The georeference editor keeps its own survey's side file up to date.
        if (kind != Writes::Georeference && sameAny(names, namesOf(beside(input, kGeoSuffix))))
            return QStringLiteral("%1 is the georeference of %2, the survey being read: choose another name")
                .arg(path, input);
    }

    // Input checks come first, so even the recipe writer cannot write over the recipe of the
    // survey being read. After that, Writes::Recipe over a Recipe gives empty, while
    // Writes::Export over one gives "... is a recipe file: choose another name".
    for (const OwnKind &own : kOwnKinds)
        if (own.found == found)
            return kind == own.writer
                       ? QString()
                       : QStringLiteral("%1 is %2: choose another name").arg(path, QLatin1String(own.what));
    // A raw survey is refused to every writer. An ordinary file is refused only to the
    // processed-survey writer, for example out.csv with no out.recipe.txt beside it. Nothing gives
    // empty.
    switch (found) {
    case Found::RawSurvey:
        return QStringLiteral("%1 is a survey (it holds readings and has no recipe beside it): a survey "
                              "from the instrument is never written over; choose another name")
            .arg(path);
    case Found::OrdinaryFile:
        if (kind == Writes::ProcessedSurvey)
            return QStringLiteral(
                       "%1 already exists and is not a processed survey (there is no %2 beside it): "
                       "choose another name")
                .arg(path, QFileInfo(beside(path, kRecipeSuffix)).fileName());
        return QString();
    default:
        return QString();
    }
}

QString refusal(const QStringList &paths, Writes kind, const QStringList &inputs)
{
    // The paths are checked in order and the first refusal wins; an empty list gives empty.
    for (const QString &path : paths) {
        const QString why = refusal(path, kind, inputs);
        if (!why.isEmpty())
            return why;
    }
    return QString();
}

bool replaces(const QString &path)
{
    // Answers from inspect() alone: any kind but Nothing counts as existing.
    return inspect(path) != Found::Nothing;
}

QString withSuffix(const QString &path, const QString &suffix)
{
    // "report.PDF" with ".pdf" is kept as it is; an empty path or suffix returns the path
    // unchanged.
    if (path.isEmpty() || suffix.isEmpty() || path.endsWith(suffix, Qt::CaseInsensitive))
        return path;
    return path + suffix;
}

} // namespace WriteGuard
