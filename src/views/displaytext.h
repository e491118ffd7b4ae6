#pragma once

#include <QString>

// Texts are joined with carriage returns; on screen CR, LF and CR LF are line breaks.
QString displayText(const QString &text);
