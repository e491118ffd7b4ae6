#include "processpreview.h"

#include "surveygrid.h"

PictureSettings pictureSettings(const MapControls &controls, int pixelsPerCell, QRgb greyText)
{
    PictureSettings s;
    s.scale = controls.scale;
    s.correctionText = controls.correctionText;
    s.multiply = controls.multiply;
    s.factor = controls.factor;
    s.subtract = controls.subtract;
    s.offset = controls.offset;
    s.magnetometer = controls.magnetometer;
    s.greyText = greyText;
    s.pixelsPerCell = pixelsPerCell;
    return s;
}

void ProcessPreview::update(const SurveyGrid &original, const Recipe &recipe, const PictureSettings &settings)
{
    m_outcome = recipe.apply(original);
    redraw(settings);
}

void ProcessPreview::redraw(const PictureSettings &settings)
{
    m_picture = SurveyPicture::render(m_outcome.grid, settings);
}
