#pragma once

#include "errorcodes.h"
#include "recipe.h"
#include "surveygrid.h"

#include <QByteArray>
#include <QString>

// A processed survey, written in the layout of the survey file that a download writes: 128
// lines (V 0..127) of 128 right-aligned fields (H 0..127), each line ending with its row
// label, then the column label line, every line ended by CR LF. Each reading is written so
// that the file reads back into the same slot as the same reading:
//   slot 0 (packed): the whole number nearest to it (halves to even) kept within 1..511, with
//   current code 0; the readings this changes are counted;
//   slots 1 to 3: its number text (15 significant digits).
// The recipe that made it goes beside it as "<name>.recipe.txt", which is also how a
// processed survey is told from one that the instrument sent.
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

    // Slot 0: readings that were not whole numbers (rounded) or fell outside 1..511 (kept
    // within it); always 0 in the other slots.
    int roundedCount() const { return m_rounded; }
    int keptInRangeCount() const { return m_keptInRange; }
    // One line about them, or empty when there are none.
    QString adjustmentReport() const;

    // The readings as the written file reads back in the same slot.
    SurveyGrid readBack() const;

    // Why outputPath may not be written, or empty: it is the source survey (or its recipe
    // file would be), or it is an existing file without a recipe beside it, that is a
    // survey the instrument sent or some other file that is not ours to replace.
    static QString refusal(const QString &outputPath, const QString &sourcePath);

    // Writes the survey to outputPath and the recipe beside it, each atomically: on any
    // failure the files that were there are kept.
    Outcome write(const QString &outputPath) const;

private:
    double written(double reading) const; // the value a reading is written as

    SurveyGrid m_grid;
    int m_slot;
    Recipe m_recipe;
    QString m_sourcePath;
    int m_rounded = 0;
    int m_keptInRange = 0;
};
