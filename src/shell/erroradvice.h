#pragma once

#include <QString>

// The advice the error window gives: the caller's advice unless the code has its own, and
// "Drive not ready or your disk is corrupted" for any context that begins with "Problem".
QString chooseErrorAdvice(int code, const QString &context, const QString &errorAdvice);
