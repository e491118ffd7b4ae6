#pragma once

#include "raster.h"
#include "surveygrid.h"
#include "surveypicture.h"
#include "surveyview.h"

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

struct Georeference;

// What the Views window does, without its widgets: the survey's view for the chosen
// settings, the zoom and pan of the canvas, the position picked for the profiles, and saving.
class ViewsController
{
public:
    static constexpr double MinScale = 0.5; // pixels a position
    static constexpr double MaxScale = 64;

    // A new survey: its readings placed by geo, coloured by colours. Keeps the mode and the
    // sun; the traces and contours start from what suits the new readings.
    bool setSurvey(const SurveyGrid &grid, const Georeference &geo, const PictureSettings &colours);
    void clear();
    bool hasSurvey() const { return !m_raster.isEmpty(); }
    const Raster &raster() const { return m_raster; }

    // New colours (the main map's controls); false with error() when the view failed.
    bool setColours(const PictureSettings &colours);
    bool setSettings(const ViewSettings &settings);
    const ViewSettings &settings() const { return m_settings; }
    const ViewLayers &layers() const { return m_layers; }
    QString error() const { return m_error; }

    // The canvas: scale pixels a position, the corner of position (0, 0) at offset.
    void fit(const QSizeF &area);
    // Zooms by factor, keeping the point of the survey under `at` where it is.
    void zoomAt(const QPointF &at, double factor);
    void pan(const QPointF &by);
    double scale() const { return m_scale; }
    QPointF offset() const { return m_offset; }
    // Where the whole survey lies on the canvas.
    QRectF target() const;
    // The position (H, V) under a canvas point, if any.
    std::optional<QPoint> positionAt(const QPointF &at) const;

    // The position whose row and column the profiles show.
    void select(const QPoint &hv);
    std::optional<QPoint> selected() const { return m_selected; }
    std::vector<double> rowProfile() const;    // along H, 0 where there is no reading
    std::vector<double> columnProfile() const; // along V
    QString readout() const;

    // Writes the view (PNG, SVG or PDF by the extension) at pixelsPerCell pixels a position.
    bool save(const QString &path, int pixelsPerCell, QString &error) const;

private:
    bool recompute();

    SurveyGrid m_grid;
    Raster m_raster;
    QImage m_colours;
    ViewSettings m_settings;
    ViewLayers m_layers;
    QString m_error;
    double m_scale = 4;
    QPointF m_offset;
    std::optional<QPoint> m_selected;
};
