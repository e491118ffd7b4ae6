#pragma once

#include <QString>

// The file that sits beside a survey: for "dir/NAME.txt" (any last suffix) and the suffix
// ".recipe.txt" it is "dir/NAME.recipe.txt". A processed survey is known by its recipe file.
QString sideFilePath(const QString &surveyPath, const QString &suffix);

// The suffixes of the side files.
inline QString recipeSuffix()
{
    return QStringLiteral(".recipe.txt");
}
inline QString geoSuffix()
{
    return QStringLiteral(".geo.txt");
}
