#pragma once

#include "processpreview.h"
#include "recipedraft.h"
#include "surveygrid.h"

#include <QString>

// What the Process window does, without its widgets: the recipe applied to the shown survey
// for the preview, what each step did, the names the recipe and the processed survey take,
// and their writing.
class ProcessController
{
public:
    // A new survey (an empty path: none).
    void setSurvey(const SurveyGrid &grid, const QString &path);
    bool hasSurvey() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

    // Applies draft's recipe to the survey and draws the pictures.
    void apply(const RecipeDraft &draft, const PictureSettings &settings);
    ProcessPreview &preview() { return m_preview; }
    const ProcessPreview &preview() const { return m_preview; }
    // One line a step: its report, "off", or the failure at the step that failed.
    QString stepReports(const RecipeDraft &draft) const;
    // A processed survey can be written: the recipe went through.
    bool canSave() const { return hasSurvey() && m_preview.outcome().ok(); }

    // The names beside the survey that the recipe and the processed survey are offered.
    QString recipeName() const;
    QString processedName() const;
    // Saves recipe to path; empty, or why not.
    QString saveRecipe(const QString &path, const Recipe &recipe) const;
    // Why the processed survey may not be written to path; empty when it may.
    QString refusal(const QString &path) const;
    // Writes the processed survey (slot: the one it was read from) and its recipe beside it;
    // empty, or why not.
    QString writeProcessed(const QString &target, int slot, const Recipe &recipe) const;

private:
    SurveyGrid m_original;
    QString m_path;
    ProcessPreview m_preview;
};
