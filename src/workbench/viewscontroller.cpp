/*
 * Holds one survey as a georeferenced raster, a colour image at one pixel a position, and the view
 * settings. It recomputes the view layers through SurveyView whenever the survey, colours or
 * settings change. The canvas uses canvas = offset + position × scale throughout fit, zoomAt,
 * target and positionAt. The selected position drives the profiles and readout, and is dropped on
 * a new survey or clear.
 */
#include "viewscontroller.h"

#include "georeference.h"
#include "numberconv.h"
#include "surveygrid.h"
#include "traceplot.h"

#include <algorithm>
#include <cmath>

bool ViewsController::setSurvey(const SurveyGrid &grid, const Georeference &geo,
                                const PictureSettings &colours)
{
    m_grid = grid;
    m_raster = Raster::fromSurvey(grid);
    m_raster.setGeoTransform(geo.geoTransform());
    m_raster.setEpsg(geo.epsg);
    // Starts from defaults for the new raster, then carries over the mode, the relief and the
    // trace choices; the contour settings keep the new defaults.
    ViewSettings settings = SurveyView::defaults(m_raster);
    settings.mode = m_settings.mode;
    settings.relief = m_settings.relief;
    settings.traces.columns = m_settings.traces.columns;
    settings.traces.every = m_settings.traces.every;
    settings.traces.hidden = m_settings.traces.hidden;
    m_settings = settings;
    m_selected.reset();
    PictureSettings one = colours;
    // One pixel a position keeps the image the same size as the raster; the pixelsPerCell for
    // output is given to write at save time instead.
    one.pixelsPerCell = 1;
    m_colours = SurveyPicture::render(grid, one);
    return recompute();
}

void ViewsController::clear()
{
    // The grid, settings, scale and offset are kept; hasSurvey turns false because it tests the
    // raster.
    m_raster = Raster();
    m_colours = QImage();
    m_layers = ViewLayers();
    m_selected.reset();
    m_error.clear();
}

bool ViewsController::setColours(const PictureSettings &colours)
{
    if (!hasSurvey())
        return true;
    PictureSettings one = colours;
    one.pixelsPerCell = 1;
    m_colours = SurveyPicture::render(m_grid, one);
    return recompute();
}

bool ViewsController::setSettings(const ViewSettings &settings)
{
    m_settings = settings;
    return recompute();
}

bool ViewsController::recompute()
{
    m_error.clear();
    if (!hasSurvey())
        return true;
    return SurveyView::compute(m_raster, m_colours, m_settings, m_layers, m_error);
}

void ViewsController::fit(const QSizeF &area)
{
    // Clamping the sizes to 1 avoids dividing by zero without a survey. An area of 800×600 with a
    // 100×50 raster gives scale min(8, 12) = 8 and offset (0, 100).
    const int w = std::max(m_raster.width(), 1), h = std::max(m_raster.height(), 1);
    m_scale = std::clamp(std::min(area.width() / w, area.height() / h), MinScale, MaxScale);
    m_offset = QPointF((area.width() - w * m_scale) / 2, (area.height() - h * m_scale) / 2);
}

void ViewsController::zoomAt(const QPointF &at, double factor)
{
    // With scale 4, offset (0,0), at (40,20) and factor 2: point (10,5), new scale 8, new offset
    // (-40,-20).
    const double scale = std::clamp(m_scale * factor, MinScale, MaxScale);
    // The survey point under `at` stays there: at = offset + point x scale before and after.
    const QPointF point = (at - m_offset) / m_scale;
    m_scale = scale;
    m_offset = at - point * m_scale;
}

void ViewsController::pan(const QPointF &by)
{
    m_offset += by;
}

QRectF ViewsController::target() const
{
    return QRectF(m_offset, QSizeF(m_raster.width() * m_scale, m_raster.height() * m_scale));
}

std::optional<QPoint> ViewsController::positionAt(const QPointF &at) const
{
    const QPointF p = (at - m_offset) / m_scale;
    // floor, not truncation, so a point just left of or above the survey gives -1 and is rejected
    // rather than mapped to 0.
    const int h = int(std::floor(p.x())), v = int(std::floor(p.y()));
    if (h < 0 || v < 0 || h >= m_raster.width() || v >= m_raster.height())
        return std::nullopt;
    return QPoint(h, v);
}

void ViewsController::select(const QPoint &hv)
{
    // A position outside the raster is ignored and the previous selection stays.
    if (hv.x() >= 0 && hv.y() >= 0 && hv.x() < m_raster.width() && hv.y() < m_raster.height())
        m_selected = hv;
}

std::vector<double> ViewsController::rowProfile() const
{
    return m_selected ? TracePlot::profile(m_raster, false, m_selected->y()) : std::vector<double>();
}

std::vector<double> ViewsController::columnProfile() const
{
    return m_selected ? TracePlot::profile(m_raster, true, m_selected->x()) : std::vector<double>();
}

QString ViewsController::readout() const
{
    if (!m_selected)
        return QStringLiteral("Click the survey to see the row and column through a position.");
    // The raster is indexed row (V) first. A value of exactly 0 counts as no reading, as in the
    // profiles.
    const double x = m_raster.at(m_selected->y(), m_selected->x());
    return QStringLiteral("V %1, H %2: %3")
        .arg(m_selected->y())
        .arg(m_selected->x())
        .arg(x == 0 ? QStringLiteral("no reading") : numberText(x));
}

bool ViewsController::save(const QString &path, int pixelsPerCell, QString &error) const
{
    if (!hasSurvey()) {
        error = QStringLiteral("No survey is shown.");
        return false;
    }
    return SurveyView::write(m_layers, path, pixelsPerCell, error);
}
