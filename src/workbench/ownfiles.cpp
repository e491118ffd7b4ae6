/*
 * Folder, then the name without its last suffix, then tail.
 */
#include "ownfiles.h"

#include <QFileInfo>

QString besideSurvey(const QString &surveyPath, const QString &tail)
{
    const QFileInfo info(surveyPath);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + tail;
}
