#pragma once

#include "recipe.h"
#include "surveypicture.h"
#include "workbenchhost.h"

#include <QImage>
#include <QRgb>

struct SurveyGrid;

// The picture settings that show a survey as the main map's controls do.
PictureSettings pictureSettings(const MapControls &controls, int pixelsPerCell,
                                QRgb greyText = qRgb(128, 128, 128));

// What the Process window shows for a recipe: the processed survey, its picture and each
// step's report. No widgets, so the update can be measured on its own.
class ProcessPreview
{
public:
    static constexpr int PixelsPerCell = 2; // a 256 by 256 picture of the whole survey

    // Applies the recipe to the original and draws the result.
    void update(const SurveyGrid &original, const Recipe &recipe, const PictureSettings &settings);
    // Draws the last result again, for new controls.
    void redraw(const PictureSettings &settings);

    const RecipeOutcome &outcome() const { return m_outcome; }
    const QImage &picture() const { return m_picture; }

private:
    RecipeOutcome m_outcome;
    QImage m_picture;
};
