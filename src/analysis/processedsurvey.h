#pragma once

#include "errorcodes.h"
#include "recipe.h"
#include "surveygrid.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A processed survey, written in the layout of the survey file that a download writes: 128
// lines (V 0..127) of 128 right-aligned fields (H 0..127), each line ending with its row
// label, then the column label line, every line ended by CR LF. Each reading is written as the
// shortest number text that reads back as the same value, whatever slot the source was read
// in: the program reads
// a survey with a recipe beside it unpacked in every slot, so nothing is rounded.
// The recipe that made it goes beside it as "<name>.recipe.txt", which is also how a
// processed survey is told from one that the instrument sent. When the source was itself a
// processed survey, that recipe holds the whole history: the source's recipe, then the new
// steps, with a comment line naming each source.
class ProcessedSurvey
{
public:
    struct Outcome
    {
        AppError error;  // the failure of a write (NoError for a refusal)
        QString message; // empty when both files were written
        bool ok() const { return message.isEmpty(); }
    };

    // sourcePath is the survey that was processed: it is never written over.
    ProcessedSurvey(const SurveyGrid &grid, int slot, const Recipe &recipe, const QString &sourcePath);

    QByteArray surveyBytes() const;
    QByteArray recipeBytes() const;

    // Why the history cannot be written (the source's recipe is damaged), or empty.
    QString historyError() const { return m_historyError; }
    // The recipe written beside the survey: the source's recipe, if any, then the new steps.
    const Recipe &fullRecipe() const { return m_fullRecipe; }

    // The readings as the written file reads back.
    SurveyGrid readBack() const;

    // Why outputPath (or its recipe beside it) may not be written, or empty: the source survey
    // or its side files, a survey the instrument sent, any other file that is not a processed
    // survey, a link, a folder or a special file.
    static QString refusal(const QString &outputPath, const QString &sourcePath);

    // Writes the survey to outputPath and the recipe beside it as one pair: both are written
    // out in a hidden folder beside them and put in place together while no other write of
    // the program replaces them, the recipe first. On any failure the files that were there
    // are kept.
    Outcome write(const QString &outputPath) const;

private:
    SurveyGrid m_grid;
    Recipe m_fullRecipe;
    QStringList m_comments;
    QString m_sourcePath;
    QString m_historyError;
};
