#include "processedsurvey.h"

#include "numberconv.h"
#include "sidefiles.h"

#include "safefile.h"
#include "writeguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <charconv>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {
constexpr int Side = 128;
constexpr int FieldWidth = 6; // as the download writes them, with at least one blank before

// The shortest text that reads back as the same double: the file keeps every reading exactly,
// so processing a processed survey gives what the whole recipe gives on the original.
QByteArray readingText(double x)
{
    if (x == 0)
        return QByteArrayLiteral("0");
    char text[40];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, x, std::chars_format::general);
    return QByteArray(text, r.ptr - text);
}

void appendField(QByteArray &line, const QByteArray &text)
{
    for (qsizetype n = text.size() + 1; n < FieldWidth; ++n)
        line += ' ';
    line += ' ';
    line += text;
    line += ',';
}

QByteArray labelLine()
{
    QByteArray line;
    for (int n = 0; n < Side; ++n) {
        if (n > 0)
            line += ',';
        QByteArray label = "COL" + QByteArray::number(n);
        while (label.size() < 6)
            label += ' ';
        line += n == Side - 1 ? label.trimmed() : label;
    }
    return line;
}

// The history of a source that was itself processed: the comment lines and steps of its recipe.
bool readHistory(const QString &sourcePath, QStringList &comments, Recipe &steps, QString &error)
{
    if (sourcePath.isEmpty() || !WriteGuard::hasRecipeBeside(sourcePath))
        return true;
    const QString path = sideFilePath(sourcePath, recipeSuffix());
    QByteArray bytes;
    const AppError e = SafeFile::readAll(path, bytes, Recipe::MaxFileSize);
    if (e.isError()) {
        error = e.description + QStringLiteral(": ") + path;
        return false;
    }
    const QString text = QString::fromUtf8(bytes);
    QString why;
    const std::optional<Recipe> earlier = Recipe::parse(text, &why);
    if (!earlier) {
        error = path + QStringLiteral(", ") + why;
        return false;
    }
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : text.split(lineEnd))
        if (line.trimmed().startsWith(QLatin1Char('#')))
            comments << line.trimmed();
    steps = *earlier;
    return true;
}

// Serialises the last step of every pair write into one folder among the program's runs.
class FolderLock
{
public:
    explicit FolderLock(const QString &folder)
    {
#ifdef Q_OS_UNIX
        m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
#else
        Q_UNUSED(folder);
#endif
    }
    ~FolderLock()
    {
#ifdef Q_OS_UNIX
        if (m_fd >= 0)
            ::close(m_fd); // closing releases the lock
#endif
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int m_fd = -1;
};

bool writeSynced(const QString &path, const QByteArray &bytes, AppError &error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size()) {
        error = errorFromWrite(file);
        return false;
    }
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0) {
        error = errorFromErrno(errno);
        return false;
    }
#endif
    return true;
}

// A second name for an existing file, where the system has them.
bool linkTo(const QString &existing, const QString &name)
{
#ifdef Q_OS_UNIX
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(name).constData()) == 0;
#else
    return QFile::copy(existing, name);
#endif
}

} // namespace

ProcessedSurvey::ProcessedSurvey(const SurveyGrid &grid, int slot, const Recipe &recipe,
                                 const QString &sourcePath)
    : m_grid(grid), m_sourcePath(sourcePath)
{
    readHistory(sourcePath, m_comments, m_fullRecipe, m_historyError);
    if (!sourcePath.isEmpty()) {
        const QString name = QFileInfo(sourcePath).fileName();
        m_comments << (m_fullRecipe.isEmpty()
                           ? QStringLiteral("Processed from %1 in slot %2").arg(name).arg(slot)
                           : QStringLiteral("Then processed from %1 in slot %2: steps %3 to %4")
                                 .arg(name)
                                 .arg(slot)
                                 .arg(m_fullRecipe.size() + 1)
                                 .arg(m_fullRecipe.size() + recipe.size()));
    }
    m_fullRecipe.append(recipe);
}

QByteArray ProcessedSurvey::surveyBytes() const
{
    QByteArray bytes;
    bytes.reserve(Side * (Side * 8 + 12) + Side * 7);
    for (int v = 0; v < Side; ++v) {
        QByteArray line;
        for (int h = 0; h < Side; ++h) {
            const double x = m_grid.at(v, h);
            appendField(line, readingText(x));
        }
        bytes += line + " Row " + QByteArray::number(v) + "\r\n";
    }
    bytes += labelLine() + "\r\n";
    return bytes;
}

QByteArray ProcessedSurvey::recipeBytes() const
{
    return m_fullRecipe.fileBytes(m_comments);
}

SurveyGrid ProcessedSurvey::readBack() const
{
    SurveyGrid g;
    for (int v = 0; v < Side; ++v)
        for (int h = 0; h < Side; ++h) {
            const double x = m_grid.at(v, h);
            g.set(v, h, leadingNumber(readingText(x)).value);
        }
    return g;
}

QString ProcessedSurvey::refusal(const QString &outputPath, const QString &sourcePath)
{
    if (outputPath.isEmpty())
        return QStringLiteral("No output file given");
    const QStringList inputs{sourcePath};
    QString why = WriteGuard::refusal(outputPath, WriteGuard::Writes::ProcessedSurvey, inputs);
    if (why.isEmpty())
        why =
            WriteGuard::refusal(sideFilePath(outputPath, recipeSuffix()), WriteGuard::Writes::Recipe, inputs);
    return why;
}

ProcessedSurvey::Outcome ProcessedSurvey::write(const QString &outputPath) const
{
    Outcome outcome;
    outcome.message = refusal(outputPath, m_sourcePath);
    if (outcome.ok())
        outcome.message = m_historyError;
    if (!outcome.ok())
        return outcome;
    auto fail = [&](const AppError &e, const QString &path) {
        outcome.error = e.isError() ? e : makeError(DeviceIOError);
        outcome.message = outcome.error.description + QStringLiteral(": ") + path;
        return outcome;
    };

    const QFileInfo out(QFileInfo(outputPath).absoluteFilePath());
    const QString recipePath = sideFilePath(out.filePath(), recipeSuffix());
    if (!out.dir().exists())
        return fail(makeError(PathNotFound), outputPath);
    // Both files are written out and flushed in a hidden folder beside them before either
    // replaces anything, so that a full disk leaves the old pair as it was.
    QTemporaryDir staging(out.dir().filePath(QStringLiteral(".quorvane-XXXXXX")));
    if (!staging.isValid())
        return fail(out.dir().exists() && !QFileInfo(out.path()).isWritable() ? makeError(PermissionDenied)
                                                                              : errorFromErrno(errno),
                    outputPath);
    const QString stagedSurvey = staging.filePath(QStringLiteral("survey"));
    const QString stagedRecipe = staging.filePath(QStringLiteral("recipe"));
    AppError e;
    if (!writeSynced(stagedSurvey, surveyBytes(), e))
        return fail(e, outputPath);
    if (!writeSynced(stagedRecipe, recipeBytes(), e))
        return fail(e, recipePath);

    // Two runs writing the same pair take turns here, so each pair is one run's whole; the
    // targets are looked at again, as another program may have put something there meanwhile.
    const FolderLock lock(out.path());
    outcome.message = refusal(outputPath, m_sourcePath);
    if (!outcome.ok())
        return outcome;
    // The recipe first: a recipe alone misleads no one, a survey alone looks like a raw one.
    // The old recipe is kept aside until the survey is in place, to go back on a failure.
    const QString oldRecipe = staging.filePath(QStringLiteral("old recipe"));
    const bool keptOld = linkTo(recipePath, oldRecipe);
    if (!SafeFile::renameOver(stagedRecipe, recipePath))
        return fail(errorFromErrno(errno), recipePath);
    if (!SafeFile::renameOver(stagedSurvey, out.filePath())) {
        const Outcome failed = fail(errorFromErrno(errno), outputPath);
        if (!keptOld || !SafeFile::renameOver(oldRecipe, recipePath))
            QFile::remove(recipePath);
        return failed;
    }
    return outcome;
}
