#pragma once

#include <QString>

// True when writing to target would replace the survey or one of its side files (its
// georeference or its recipe): a Tools window never writes over those by accident.
bool isSurveyOwnFile(const QString &surveyPath, const QString &target);

// "<folder>/<name><tail>" for the survey "<folder>/<name>.txt" (any last suffix, or none):
// the names the Tools windows suggest, such as "north field processed.txt".
QString besideSurvey(const QString &surveyPath, const QString &tail);
