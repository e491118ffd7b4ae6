#pragma once

#include "recipe.h"
#include "surveypicture.h"
#include "workbenchhost.h"

#include <QImage>
#include <QRgb>

#include <array>

struct SurveyGrid;

// The picture settings that show a survey as the main map's controls do.
PictureSettings pictureSettings(const MapControls &controls, int pixelsPerCell,
                                QRgb greyText = qRgb(128, 128, 128));

// What the Process window shows for a recipe: the survey before and after it, what it removed,
// their pictures and each step's report. No widgets, so the update can be measured on its own.
class ProcessPreview
{
public:
    static constexpr int PixelsPerCell = 2; // a 256 by 256 picture of the whole survey
    static constexpr int Positions = 128;   // V and H 0..127

    enum class Picture
    {
        Original,
        Processed,
        Difference, // as read minus processed, on its own scale symmetric about 0
    };
    enum class Contrast
    {
        MapControls, // the main map's value controls, as the main map shows the survey
        OwnPictures, // each picture from its 2nd to its 98th percentile
    };

    // Applies the recipe to the original and draws the three pictures.
    void update(const SurveyGrid &original, const Recipe &recipe, const PictureSettings &settings);
    // Draws the pictures again, for new controls or a new contrast.
    void redraw(const PictureSettings &settings);
    void setContrast(Contrast contrast) { m_contrast = contrast; }
    Contrast contrast() const { return m_contrast; }

    const RecipeOutcome &outcome() const { return m_outcome; }
    const SurveyGrid &original() const { return m_original; }
    // The processed picture.
    const QImage &picture() const { return picture(Picture::Processed); }
    const QImage &picture(Picture which) const { return m_pictures[std::size_t(which)]; }
    // Half the width of the difference picture's scale: it runs from -span to +span.
    double differenceSpan() const { return m_span; }

    // What lies at position (v, h): "V 17, H 40: before 41.2, after 40.7, difference 0.5",
    // "no reading" where there is none; empty outside the survey.
    QString readout(int v, int h) const;

private:
    void findDifference();

    RecipeOutcome m_outcome;
    SurveyGrid m_original;
    SurveyGrid m_difference; // for the picture: an unchanged reading is a sliver above 0
    double m_span = 1;
    Contrast m_contrast = Contrast::MapControls;
    std::array<QImage, 3> m_pictures;
};
