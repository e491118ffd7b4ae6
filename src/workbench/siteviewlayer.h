#pragma once

#include "surveyview.h"

#include <QImage>
#include <QString>

class Raster;

// The site mosaic's look beyond its colours, without widgets: the relief (grey, or
// multiplying the colours) or contour lines over the colours, of the whole assembled site.
class SiteViewLayer
{
public:
    // Colour, Relief, ColourRelief or Contours; traces are not drawn for a whole site.
    void setMode(ViewMode mode) { m_mode = mode; }
    ViewMode mode() const { return m_mode; }
    void setRelief(const ReliefSettings &relief) { m_relief = relief; }
    // The step between contour levels; 0 for one that suits the readings (about ten levels).
    void setInterval(double interval) { m_interval = interval; }

    // Turns picture (the site as coloured, one pixel a position) into what the mode shows and
    // computes the lines over it. False with error() when GDAL fails: the picture keeps its
    // colours and no lines are drawn.
    bool apply(const Raster &raster, QImage &picture);
    // The lines drawn over the picture, in positions (no picture of their own).
    const ViewLayers &lines() const { return m_lines; }
    // The interval of the contours last drawn.
    double interval() const { return m_used; }
    QString error() const { return m_error; }

private:
    ViewMode m_mode = ViewMode::Colour;
    ReliefSettings m_relief;
    double m_interval = 0;
    double m_used = 0;
    ViewLayers m_lines;
    QString m_error;
};
