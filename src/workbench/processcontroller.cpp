/*
 * Keeps the shown survey and its path, runs the preview on it, and turns the result into step
 * reports, suggested names and written files. setSurvey() comes first. An empty path means there
 * is no survey, and apply() then does nothing. writeProcessed() writes the grid from the last
 * apply(), so it matches the recipe last previewed.
 */
#include "processcontroller.h"

#include "ownfiles.h"
#include "processedsurvey.h"
#include "sidefiles.h"

#include <QFileInfo>
#include <QStringList>

void ProcessController::setSurvey(const SurveyGrid &grid, const QString &path)
{
    m_original = grid;
    m_path = path;
}

void ProcessController::apply(const RecipeDraft &draft, const PictureSettings &settings)
{
    if (hasSurvey())
        m_preview.update(m_original, draft.recipe(), settings);
}

QString ProcessController::stepReports(const RecipeDraft &draft) const
{
    const RecipeOutcome &outcome = m_preview.outcome();
    QStringList lines;
    int applied = 0;
    // The outcome's reports cover only the steps that are on, in order, and applied counts those
    // steps. For example, with A on, B off, C on (failed) and D on, and one report: the lines are
    // A's report, "B: off", then the error for C; D gets no line, since applied has passed the
    // report count.
    for (const RecipeDraft::Entry &e : draft.entries()) {
        if (!e.on)
            lines << e.step.text() + QStringLiteral(": off");
        else if (applied < outcome.reports.size())
            lines << outcome.reports[applied++];
        else if (!outcome.ok() && applied++ == outcome.reports.size())
            lines << outcome.error;
    }
    // Off steps always add a line, so this note shows only when no line came from any entry.
    if (lines.isEmpty())
        lines << QStringLiteral("No steps yet: the processed survey is the original.");
    return lines.join(QLatin1Char('\n'));
}

QString ProcessController::recipeName() const
{
    return besideSurvey(m_path, QStringLiteral(" steps") + recipeSuffix());
}

QString ProcessController::processedName() const
{
    return besideSurvey(m_path, QStringLiteral(" processed.txt"));
}

QString ProcessController::saveRecipe(const QString &path, const Recipe &recipe) const
{
    // The saved recipe carries a note naming the survey's file. On failure, the error's
    // description is returned.
    const AppError e = recipe.save(path, {QStringLiteral("Recipe made on ") + QFileInfo(m_path).fileName()});
    return e.isError() ? e.description : QString();
}

QString ProcessController::refusal(const QString &path) const
{
    // The rule for the survey and for the recipe beside it.
    return ProcessedSurvey::refusal(path, m_path);
}

QString ProcessController::writeProcessed(const QString &target, int slot, const Recipe &recipe) const
{
    // Built from the grid of the last apply(), together with the slot, the recipe and the survey's
    // path.
    const ProcessedSurvey survey(m_preview.outcome().grid, slot, recipe, m_path);
    const ProcessedSurvey::Outcome outcome = survey.write(target);
    return outcome.ok() ? QString() : outcome.message;
}
