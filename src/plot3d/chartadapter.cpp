#include "chartadapter.h"

#include "chartlook.h"
#include "chartstate.h"

#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QSurfaceDataProxy>
#include <QtDataVisualization/QValue3DAxis>

#include <QLinearGradient>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// The starting view: seen a little from above, the reading axis taller than the graph's
// default, and the plot raised so that the labels at its front corner stay inside.
constexpr float kCameraRotation = 40.0f;
constexpr float kCameraElevation = 28.0f;
constexpr float kCameraTargetHeight = -0.8f;
constexpr double kAspectRatio = 1.6;
// Labels that turn to face the viewer stay readable from any angle and no longer lie on top
// of the reading axis's labels at the back corners.
constexpr float kLabelRotation = 90.0f;
QColor packedColour(quint32 c)
{
    return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

// Hard steps between neighbouring entries, so the surface shows contour bands.
QLinearGradient contourBands(const QVector<quint32> &colours)
{
    QLinearGradient gradient(0, 0, 1, 0);
    const int n = int(colours.size());
    if (n == 0) {
        gradient.setColorAt(0.0, Qt::gray);
        gradient.setColorAt(1.0, Qt::gray);
        return gradient;
    }
    constexpr double seam = 1e-4;
    for (int i = 0; i < n; ++i) {
        const QColor c = packedColour(colours[i]);
        gradient.setColorAt(double(i) / n, c);
        gradient.setColorAt(i + 1 < n ? double(i + 1) / n - seam : 1.0, c);
    }
    return gradient;
}

enum class AxisKind
{
    Positions,
    Readings
};

void setAxis(QValue3DAxis *axis, const ChartAxis &from, AxisKind kind)
{
    constexpr double largest = std::numeric_limits<float>::max();
    double low = from.min;
    double high = from.max;
    // Flat data, or none at all, still needs a range the graph accepts, within a float.
    if (low == high && std::isfinite(low)) {
        const double pad = std::max(1.0, std::abs(low) * 1e-3);
        low = std::max(low - pad, -largest);
        high = std::min(high + pad, largest);
    } else if (!(high > low) || !std::isfinite(low) || !std::isfinite(high)) {
        low = 0;
        high = 1;
    }
    axis->setRange(float(low), float(high));
    axis->setTitle(from.title);
    axis->setTitleVisible(!from.title.isEmpty());
    axis->setLabelAutoRotation(kLabelRotation);
    if (kind == AxisKind::Positions) {
        axis->setSegmentCount(ChartLook::positionSegments(low, high));
        axis->setLabelFormat(QStringLiteral("%.0f"));
    } else {
        axis->setSegmentCount(ChartLook::MaxSegments);
        axis->setLabelFormat(ChartLook::readingLabelFormat(low, high, ChartLook::MaxSegments));
    }
}

QSurfaceDataArray *surfaceArray(const ChartState &state)
{
    auto *array = new QSurfaceDataArray;
    if (!state.hasSurface())
        return array;
    // The graph draws nothing with a single row or column: repeat it one cell back, so it
    // shows as a strip across its cell.
    const bool oneRow = state.rows == 1;
    const bool oneColumn = state.columns == 1;
    const int rows = oneRow ? 2 : state.rows;
    const int columns = oneColumn ? 2 : state.columns;
    array->reserve(rows);
    for (int r = 0; r < rows; ++r) {
        const int sr = oneRow ? 0 : r;
        auto *row = new QSurfaceDataRow(columns);
        for (int c = 0; c < columns; ++c) {
            const int sc = oneColumn ? 0 : c;
            const int k = sr * state.columns + sc;
            float x = state.x[k];
            float z = state.z[k];
            if (oneColumn && c == 0)
                x -= 1;
            if (oneRow && r == 0)
                z -= 1;
            (*row)[c].setPosition(QVector3D(x, state.y[k], z));
        }
        array->append(row);
    }
    return array;
}
} // namespace

ChartAdapter::ChartAdapter(Q3DSurface *graph, QObject *parent)
    : QObject(parent), m_graph(graph), m_series(new QSurface3DSeries)
{
    m_graph->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
    m_graph->setAspectRatio(kAspectRatio);
    Q3DTheme *theme = m_graph->activeTheme();
    theme->setType(Q3DTheme::ThemeQt);
    theme->setLabelBackgroundEnabled(false);
    theme->setAmbientLightStrength(ChartLook::AmbientLight);
    theme->setLightStrength(ChartLook::DirectionalLight);
    connect(m_graph, &QWindow::widthChanged, this, &ChartAdapter::fitToSize);
    connect(m_graph, &QWindow::heightChanged, this, &ChartAdapter::fitToSize);
    // A zoom of the user's own (the mouse wheel) is kept, relative to the fitted one.
    connect(m_graph->scene()->activeCamera(), &Q3DCamera::zoomLevelChanged, this, [this](float zoom) {
        if (!m_zooming && m_fittedZoom > 0)
            m_userZoom = zoom / m_fittedZoom;
    });
    m_graph->setAxisX(new QValue3DAxis);
    m_graph->setAxisY(new QValue3DAxis);
    m_graph->setAxisZ(new QValue3DAxis);
    m_series->setColorStyle(Q3DTheme::ColorStyleRangeGradient);
    m_series->setWireframeColor(Qt::black);
    m_series->setFlatShadingEnabled(false);
    m_series->setItemLabelFormat(QStringLiteral("V @xLabel  H @zLabel  @yLabel"));
    m_graph->addSeries(m_series);
    resetView();
}

void ChartAdapter::resetView()
{
    Q3DCamera *camera = m_graph->scene()->activeCamera();
    m_userZoom = 1.0f;
    camera->setCameraPosition(kCameraRotation, kCameraElevation, camera->zoomLevel());
    camera->setTarget(QVector3D(0.0f, kCameraTargetHeight, 0.0f));
    m_graph->clearSelection();
    fitToSize();
}

void ChartAdapter::fitToSize()
{
    m_fittedZoom = ChartLook::cameraZoom(m_graph->size());
    m_zooming = true;
    m_graph->scene()->activeCamera()->setZoomLevel(m_fittedZoom * m_userZoom);
    m_zooming = false;

    Q3DTheme *theme = m_graph->activeTheme();
    const double points = ChartLook::labelPointSize(m_graph->size());
    // A new font draws every label again: only when the size really changes.
    if (std::abs(theme->font().pointSizeF() - points) < 0.5)
        return;
    QFont labels = theme->font();
    labels.setPointSizeF(points);
    theme->setFont(labels);
}

void ChartAdapter::apply(const ChartState &state)
{
    setAxis(m_graph->axisX(), state.vAxis, AxisKind::Positions);
    setAxis(m_graph->axisY(), state.readingAxis, AxisKind::Readings);
    setAxis(m_graph->axisZ(), state.hAxis, AxisKind::Positions);
    m_series->setBaseGradient(contourBands(state.colours));
    m_series->setDrawMode(state.polygonBorders ? QSurface3DSeries::DrawSurfaceAndWireframe
                                               : QSurface3DSeries::DrawSurface);
    m_series->dataProxy()->resetArray(surfaceArray(state));
}
