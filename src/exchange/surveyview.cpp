/*
 * Computes and draws the extra views of a raster: colour, relief, colour-relief, traces and
 * contours. compute turns a raster and its one-pixel-per-position colour image into ViewLayers
 * once for given settings. paint then draws those layers scaled onto any rectangle, and image and
 * write build on paint. image rasterises the layers at a chosen size, and write saves them as PNG,
 * SVG or PDF through a staged output that is committed only after drawing succeeds. A single table
 * maps mode names in both directions.
 */
#include "surveyview.h"

#include "raster.h"
#include "sitepicture.h"
#include "stagedoutput.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <cmath>

namespace {
struct Name
{
    ViewMode mode;
    const char *name;
};
// The one table behind both modeNamed and modeName.
const Name kNames[] = {{ViewMode::Colour, "colour"},
                       {ViewMode::Relief, "relief"},
                       {ViewMode::ColourRelief, "colour-relief"},
                       {ViewMode::Traces, "traces"},
                       {ViewMode::Contours, "contours"}};

// A piece of a single point is drawn as a point rather than as a one-point polyline.
void drawPolyline(QPainter &p, const std::vector<QPointF> &points)
{
    if (points.size() == 1)
        p.drawPoint(points.front());
    else
        p.drawPolyline(points.data(), int(points.size()));
}
} // namespace

std::optional<ViewMode> SurveyView::modeNamed(const QString &name)
{
    // The match is exact and case-sensitive; an unknown name gives nullopt.
    for (const Name &n : kNames)
        if (name == QLatin1String(n.name))
            return n.mode;
    return std::nullopt;
}

QString SurveyView::modeName(ViewMode mode)
{
    for (const Name &n : kNames)
        if (n.mode == mode)
            return QLatin1String(n.name);
    // A mode that is not in the table gets an empty name.
    return QString();
}

// Example: span 37 with 10 levels gives rough 3.7 and power 1; it is above 1, 2 and 2.5 but at
// most 5, so the result is 5. A rough of 9 passes all four steps and gives 10. A span of zero, a
// negative span or a NaN gives 1.
double SurveyView::roundInterval(double span, int levels)
{
    const double rough = span / std::max(levels, 1);
    if (!(rough > 0) || !std::isfinite(rough))
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double step : {1.0, 2.0, 2.5, 5.0})
        if (rough <= step * power * 1.0000001)
            return step * power;
    return 10 * power;
}

ViewSettings SurveyView::defaults(const Raster &raster)
{
    ViewSettings s;
    // These are the same 2nd and 98th percentiles that the survey pictures use.
    const ClipRange clip = SitePicture::clipRange(raster, 2, 98);
    s.traces.clipLow = clip.low;
    s.traces.clipHigh = clip.high;
    const double span = clip.high - clip.low;
    // Two spacings over the clipped span: a span of 40 gives rough 20 and a spacing of 20. A flat
    // raster falls back to 1.
    s.traces.unitsPerTrace = span > 0 ? roundInterval(span, 2) : 1;
    s.contours.interval = span > 0 ? roundInterval(span, 10) : 1;
    return s;
}

bool SurveyView::compute(const Raster &raster, const QImage &colours, const ViewSettings &settings,
                         ViewLayers &layers, QString &error)
{
    // The layers are reset first, so a failure leaves empty layers that still carry the raster's
    // size.
    layers = ViewLayers();
    layers.width = raster.width();
    layers.height = raster.height();
    error.clear();
    switch (settings.mode) {
    case ViewMode::Colour:
        layers.picture = colours;
        break;
    case ViewMode::Relief:
    case ViewMode::ColourRelief: {
        ReliefShade relief;
        const std::vector<std::uint8_t> shades = relief.shade(raster, settings.relief);
        // Failure of the shading shows only as a non-empty error(), not in its return value.
        if (!relief.error().isEmpty()) {
            error = relief.error();
            return false;
        }
        if (settings.mode == ViewMode::Relief) {
            layers.picture = ReliefShade::grey(shades, raster.width(), raster.height());
        } else {
            // The shading multiplies a converted copy, so the caller's colour image is left
            // unchanged.
            layers.picture = colours.convertToFormat(QImage::Format_ARGB32);
            ReliefShade::multiply(layers.picture, shades);
        }
        break;
    }
    case ViewMode::Traces:
        // Traces leave picture null, which makes image and write draw on white.
        layers.traces = TracePlot::traces(raster, settings.traces);
        break;
    case ViewMode::Contours: {
        layers.picture = colours;
        ContourLines contours;
        // Contour lines are drawn over the colours.
        if (!contours.generate(raster, settings.contours, layers.contours)) {
            error = contours.error();
            return false;
        }
        break;
    }
    }
    return true;
}

void SurveyView::paint(QPainter &painter, const ViewLayers &layers, const QRectF &target)
{
    // An empty layer set draws nothing, which also keeps the scale below from dividing by zero.
    if (layers.width <= 0 || layers.height <= 0)
        return;
    painter.save();
    if (!layers.picture.isNull()) {
        // Smoothing is off so each position stays a sharp block when enlarged.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, layers.picture);
    }
    painter.translate(target.topLeft());
    // This maps position units onto the target, so 128 positions on a 512-pixel target are scaled
    // by 4.
    painter.scale(target.width() / layers.width, target.height() / layers.height);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(Qt::black);
    // The cosmetic pen stays one device pixel wide however large the scale is.
    pen.setCosmetic(true);
    pen.setWidthF(1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const Trace &trace : layers.traces)
        for (const std::vector<QPointF> &piece : trace.pieces)
            drawPolyline(painter, piece);
    for (const ContourLine &line : layers.contours)
        drawPolyline(painter, line.points);
    // Restoring undoes the transform, pen and hints set here.
    painter.restore();
}

QImage SurveyView::image(const ViewLayers &layers, int pixelsPerCell)
{
    const int n = std::max(1, pixelsPerCell);
    // A zero size gives a null image, which is returned untouched.
    QImage image(layers.width * n, layers.height * n, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    // Transparent under a picture keeps no-reading positions transparent; white only for traces.
    image.fill(layers.picture.isNull() ? Qt::white : Qt::transparent);
    QPainter p(&image);
    paint(p, layers, QRectF(QPointF(0, 0), QSizeF(image.size())));
    return image;
}

QString SurveyView::formatFor(const QString &path)
{
    // The suffix is compared case-insensitively; any other suffix gives an empty format.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png") || suffix == QLatin1String("svg") || suffix == QLatin1String("pdf"))
        return suffix;
    return QString();
}

bool SurveyView::write(const ViewLayers &layers, const QString &path, int pixelsPerCell, QString &error)
{
    error.clear();
    const QString format = formatFor(path);
    if (format.isEmpty()) {
        error = QStringLiteral("%1: a view is saved as .png, .svg or .pdf").arg(path);
        return false;
    }
    const int n = std::max(1, pixelsPerCell);
    const QSize size(layers.width * n, layers.height * n);
    // The size is empty when the layers have no width or no height.
    if (size.isEmpty()) {
        error = QStringLiteral("There is nothing to draw.");
        return false;
    }
    const QRectF target(QPointF(0, 0), QSizeF(size));
    const bool onWhite = layers.picture.isNull();
    // Drawing goes to out.path(); only commit() puts the result at path, so a failed drawing
    // commits nothing.
    StagedOutput out(path);
    if (!out.isValid()) {
        error = out.error();
        return false;
    }
    // Vectors stay vectors: the same drawing onto an SVG or a PDF page.
    auto drawOn = [&](QPaintDevice &device) {
        QPainter p;
        if (!p.begin(&device))
            return false;
        if (onWhite)
            p.fillRect(target, Qt::white);
        paint(p, layers, target);
        return p.end();
    };
    bool ok = false;
    if (format == QLatin1String("png")) {
        QImageWriter writer(out.path(), "png");
        // The PNG is the raster image, which is transparent where there is no reading.
        ok = writer.write(image(layers, n));
        if (!ok)
            error = QStringLiteral("%1: %2").arg(path, writer.errorString());
    } else if (format == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setFileName(out.path());
        svg.setSize(size);
        // A view box equal to the size makes one SVG unit one pixel of the view.
        svg.setViewBox(target);
        svg.setTitle(QFileInfo(path).completeBaseName());
        ok = drawOn(svg);
    } else {
        QPdfWriter pdf(out.path());
        // One page the size of the view at 96 dots an inch, no margins.
        pdf.setResolution(96);
        // Pixels at 96 dots an inch converted to points: 512 pixels make a page side of 384
        // points.
        pdf.setPageSize(QPageSize(QSizeF(size) * 72.0 / 96.0, QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        ok = drawOn(pdf);
    }
    if (!ok) {
        // A generic message is used when drawing failed without giving a reason of its own.
        if (error.isEmpty())
            error = QStringLiteral("%1: the view could not be written").arg(path);
        return false;
    }
    // The commit comes last, only after every byte has been written.
    if (!out.commit()) {
        error = out.error();
        return false;
    }
    return true;
}
