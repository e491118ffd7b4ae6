#include "fileselectlogic.h"

#include "drivepaths.h"
#include "sessionstate.h"

#include <QDir>
#include <QRegularExpression>

namespace FileSelectLogic {

QString recordFolder(SessionState &state, const QString &folder, bool *added)
{
    if (added)
        *added = false;
    const QString key = DrivePaths::foldCase(folder);
    for (int i = 0; i <= state.folderHistoryCount && i <= SessionState::HistoryCapacity; ++i)
        if (DrivePaths::foldCase(state.folderHistory[i]) == key)
            return QString();
    if (state.folderHistoryCount >= SessionState::HistoryCapacity)
        return folder;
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

bool matchesPattern(const QString &fileName, const QString &pattern)
{
    for (const QString &part : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (p == QLatin1String("*.*") || p == QLatin1String("*"))
            return true;
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(p),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(fileName).hasMatch())
            return true;
    }
    return false;
}

QStringList listFiles(const QString &folder, const QString &pattern)
{
    QStringList names;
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
