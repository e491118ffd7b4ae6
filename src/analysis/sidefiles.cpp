/*
 * Replaces a path's last suffix with the given side-file suffix, keeping its folder.
 */
#include "sidefiles.h"

#include <QFileInfo>

QString sideFilePath(const QString &surveyPath, const QString &suffix)
{
    const QFileInfo info(surveyPath);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + suffix;
}
