#include "chartadapter.h"

#include "chartstate.h"

#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QSurfaceDataProxy>
#include <QtDataVisualization/QValue3DAxis>

#include <QLinearGradient>

namespace {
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

void setAxis(QValue3DAxis *axis, const ChartAxis &from, const QString &labelFormat)
{
    double low = from.min;
    double high = from.max;
    // Flat data, or none at all, still needs a range the graph accepts.
    if (low == high) {
        low -= 1;
        high += 1;
    } else if (!(high > low)) {
        low = 0;
        high = 1;
    }
    axis->setRange(float(low), float(high));
    axis->setTitle(from.title);
    axis->setTitleVisible(!from.title.isEmpty());
    axis->setLabelFormat(labelFormat);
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
    Q3DTheme *theme = m_graph->activeTheme();
    theme->setType(Q3DTheme::ThemeQt);
    theme->setLabelBackgroundEnabled(false);
    QFont labels = theme->font();
    labels.setPointSizeF(labels.pointSizeF() * 1.4);
    theme->setFont(labels);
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
    m_graph->scene()->activeCamera()->setCameraPosition(40.0f, 22.0f, 90.0f);
    m_graph->clearSelection();
}

void ChartAdapter::apply(const ChartState &state)
{
    setAxis(m_graph->axisX(), state.vAxis, QStringLiteral("%.0f"));
    setAxis(m_graph->axisY(), state.readingAxis, QStringLiteral("%.1f"));
    setAxis(m_graph->axisZ(), state.hAxis, QStringLiteral("%.0f"));
    m_series->setBaseGradient(contourBands(state.colours));
    m_series->setDrawMode(state.polygonBorders ? QSurface3DSeries::DrawSurfaceAndWireframe
                                               : QSurface3DSeries::DrawSurface);
    m_series->dataProxy()->resetArray(surfaceArray(state));
}
