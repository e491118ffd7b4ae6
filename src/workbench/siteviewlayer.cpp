/*
 * Turns the assembled site's coloured picture into what the mode shows, using SurveyView, and
 * keeps the contour lines and the interval used so they can be drawn over it.
 */
#include "siteviewlayer.h"

#include "raster.h"

bool SiteViewLayer::apply(const Raster &raster, QImage &picture)
{
    // Resetting first means a skipped mode or a failed compute leaves no stale lines, and
    // interval() then returns 0.
    m_lines = ViewLayers();
    m_error.clear();
    m_used = 0;
    if (m_mode == ViewMode::Colour || m_mode == ViewMode::Traces || raster.isEmpty())
        return true;
    ViewSettings settings = SurveyView::defaults(raster);
    settings.mode = m_mode;
    settings.relief = m_relief;
    if (m_interval > 0)
        settings.contours.interval = m_interval;
    ViewLayers layers;
    if (!SurveyView::compute(raster, picture, settings, layers, m_error))
        return false;
    m_used = settings.contours.interval;
    picture = std::move(layers.picture);
    m_lines.width = layers.width;
    m_lines.height = layers.height;
    m_lines.contours = std::move(layers.contours);
    return true;
}
