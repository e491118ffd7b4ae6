#pragma once

#include <QString>

// "<folder>/<name><tail>" for the survey "<folder>/<name>.txt" (any last suffix, or none):
// the names the Tools windows suggest, such as "north field processed.txt".
QString besideSurvey(const QString &surveyPath, const QString &tail);
