#include "ownfiles.h"

#include "sidefiles.h"

#include <QFileInfo>

bool isSurveyOwnFile(const QString &surveyPath, const QString &target)
{
    const QFileInfo to(target);
    for (const QString &own :
         {surveyPath, sideFilePath(surveyPath, geoSuffix()), sideFilePath(surveyPath, recipeSuffix())}) {
        const QFileInfo info(own);
        if (info.absoluteFilePath() == to.absoluteFilePath())
            return true;
        // The same file under another name (a link, "..").
        if (info.exists() && to.exists() && info.canonicalFilePath() == to.canonicalFilePath())
            return true;
    }
    return false;
}

QString besideSurvey(const QString &surveyPath, const QString &tail)
{
    const QFileInfo info(surveyPath);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + tail;
}
