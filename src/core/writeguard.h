#pragma once

#include <QString>
#include <QStringList>

// The one rule for every file the program writes: a survey the instrument sent, the input of
// a write and the files that belong to it are never replaced, and nothing is written through
// a link or into a folder, a FIFO or a device. Every writer asks here before it computes or
// writes anything, for the file it makes and for every file beside it (world files, .prj,
// .aux.xml, recipes, staging folders).
namespace WriteGuard {

// What a writer makes; each may replace only files of its own kind.
enum class Writes
{
    Export,          // grids, pictures and their side files
    Report,          // a PDF page
    ProcessedSurvey, // a processed survey (its recipe beside it is a Recipe)
    Recipe,          // a recipe file
    Site,            // a site file
    Georeference,    // a survey's NAME.geo.txt
};

// What is found at a path, looked at without following a link.
enum class Found
{
    Nothing,
    OrdinaryFile, // a regular file that none of the others is
    RawSurvey,    // survey readings without a recipe beside them: what the instrument sent
    ProcessedSurvey,
    Recipe,
    Georeference,
    Site,
    Folder,
    Special, // a FIFO, a device or a socket
    Link,
};

Found inspect(const QString &path);

// True when a survey file has NAME.recipe.txt beside it: its readings are plain numbers, so
// it is read unpacked in every slot.
bool hasRecipeBeside(const QString &surveyPath);

// Why path may not be written by a writer of this kind that reads inputs, or empty when it
// may. The message names the file and says why.
QString refusal(const QString &path, Writes kind, const QStringList &inputs = {});

// The first refusal among paths, or empty.
QString refusal(const QStringList &paths, Writes kind, const QStringList &inputs = {});

// True when path exists and refusal() allows it: only then is a "replace?" question due.
bool replaces(const QString &path);

// A typed name with the suffix of what is written ("report" becomes "report.pdf"); a name
// that already ends with it (any case) is kept.
QString withSuffix(const QString &path, const QString &suffix);

} // namespace WriteGuard
