#pragma once

#include <QStringList>

class QTextStream;

// quorvane-cli render FILE -o OUT.png [options]: the main map's 20 by 20 window of a survey
// file as a 321 by 321 PNG, drawn by the window's own model and painter, and the window's
// three caption lines on standard output. args are the words after "render".
// Returns 0 on success, 1 when the survey or the picture fails, 2 on a usage error.
int runRender(const QStringList &args);
int runRender(const QStringList &args, QTextStream &out, QTextStream &err);

// The usage lines of the command, and the text of "quorvane-cli render --help".
QString renderUsage();
extern const char kRenderHelp[];
