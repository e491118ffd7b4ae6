/*
 * Rules of the file selection window that need no widget: the folder history, the file pattern and
 * the file and folder listings. recordFolder edits the history in SessionState in place.
 * filePattern yields the text that listFiles passes to matchesPattern, which turns each
 * ";"-separated piece into an anchored regular expression.
 */
#include "fileselectlogic.h"

#include "drivepaths.h"
#include "sessionstate.h"

#include <QDir>
#include <QRegularExpression>

#include <utility>

namespace FileSelectLogic {

QString recordFolder(SessionState &state, const QString &folder, bool *added)
{
    if (added)
        *added = false;
    const QString key = DrivePaths::foldCase(folder);
    // The scan covers indices 0 through the count, never past HistoryCapacity.
    for (int i = 0; i <= state.folderHistoryCount && i <= SessionState::HistoryCapacity; ++i)
        if (DrivePaths::foldCase(state.folderHistory[i]) == key)
            return QString();
    if (state.folderHistoryCount >= SessionState::HistoryCapacity)
        return folder;
    // Pre-increment: with a count of 0 the first folder goes to index 1.
    state.folderHistory[++state.folderHistoryCount] = folder;
    if (added)
        *added = true;
    return folder;
}

QString filePattern(bool filterTicked, const QString &patternText)
{
    if (filterTicked)
        return QStringLiteral("*.txt");
    const QString t = patternText.trimmed();
    return t.isEmpty() ? QStringLiteral("*.*") : t;
}

namespace {
// Only "*" (any run of characters) and "?" (one character) are wildcards; every other
// character, "[" and "]" included, stands for itself.
QString patternExpression(const QString &pattern)
{
    QString expression;
    QString literal;
    for (const QChar c : pattern) {
        if (c != QLatin1Char('*') && c != QLatin1Char('?')) {
            literal += c;
            continue;
        }
        // Escaped as a whole, so that a character of two code units stays in one piece.
        expression += QRegularExpression::escape(std::exchange(literal, QString()));
        // "a?c*.txt" becomes "a", ".", "c", ".*" and an escaped ".txt", anchored at both ends, so
        // it matches "abc1.TXT".
        expression += c == QLatin1Char('*') ? QLatin1String(".*") : QLatin1String(".");
    }
    expression += QRegularExpression::escape(literal);
    return QRegularExpression::anchoredPattern(expression);
}
} // namespace

bool matchesPattern(const QString &fileName, const QString &pattern)
{
    // Empty pieces are dropped and each piece is trimmed, so "*.txt; *.dat" gives two patterns.
    for (const QString &part : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        // The shortcut is needed because "*.*" as an expression requires a dot, so "README" would
        // not match it.
        if (p == QLatin1String("*.*") || p == QLatin1String("*"))
            return true;
        const QRegularExpression re(patternExpression(p), QRegularExpression::CaseInsensitiveOption |
                                                              QRegularExpression::DotMatchesEverythingOption);
        if (re.match(fileName).hasMatch())
            return true;
    }
    return false;
}

QStringList listFiles(const QString &folder, const QString &pattern)
{
    QStringList names;
    // The name order from QDir is kept: the filter only removes entries.
    const QStringList all =
        QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : all)
        if (matchesPattern(name, pattern))
            names.append(name);
    return names;
}

QStringList listFolders(const QString &folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

} // namespace FileSelectLogic
