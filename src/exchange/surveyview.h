#pragma once

#include "contourlines.h"
#include "reliefshade.h"
#include "traceplot.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;
class Raster;

// The ways of looking at a survey or a site beyond its colour map.
enum class ViewMode
{
    Colour,
    Relief,
    ColourRelief, // the colours multiplied by the relief's shade
    Traces,
    Contours, // contour lines over the colours
};

struct ViewSettings
{
    ViewMode mode = ViewMode::Colour;
    ReliefSettings relief;
    TraceSettings traces;
    ContourSettings contours;
};

// What a view draws, computed once for its settings and drawn at any size: a picture of one
// pixel per position (none for traces) and the lines over it, in position units.
struct ViewLayers
{
    int width = 0; // positions
    int height = 0;
    QImage picture;
    std::vector<Trace> traces;
    std::vector<ContourLine> contours;
};

class SurveyView
{
public:
    // The name of a mode on the command line ("colour", "relief", "colour-relief", "traces",
    // "contours") and back.
    static std::optional<ViewMode> modeNamed(const QString &name);
    static QString modeName(ViewMode mode);

    // Settings that suit the readings: traces clipped to their 2nd to 98th percentile, that
    // range spanning two line spacings; contours about ten levels over it at a round interval.
    static ViewSettings defaults(const Raster &raster);
    // A round interval (1, 2, 2.5 or 5 times a power of ten) near span / levels.
    static double roundInterval(double span, int levels);

    // colours: the raster coloured, one pixel per position (ARGB32), as the colour map
    // shows it. False with error when GDAL fails.
    static bool compute(const Raster &raster, const QImage &colours, const ViewSettings &settings,
                        ViewLayers &layers, QString &error);

    // Draws the layers so that the raster fills target: pictures cell by cell without
    // smoothing, traces and contours as lines.
    static void paint(QPainter &painter, const ViewLayers &layers, const QRectF &target);

    // The layers drawn at pixelsPerCell pixels a position: no reading transparent, traces
    // on white.
    static QImage image(const ViewLayers &layers, int pixelsPerCell);

    // The formats a view is saved in, by extension: "png", "svg" or "pdf", or empty.
    static QString formatFor(const QString &path);
    // Writes the view at pixelsPerCell pixels a position: PNG (no reading transparent, traces
    // on white), SVG (lines stay lines) or PDF, whole or not at all. False with error.
    static bool write(const ViewLayers &layers, const QString &path, int pixelsPerCell, QString &error);
};
