#pragma once

#include <QObject>

#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QSurface3DSeries>

struct ChartState;

// Puts a ChartState on a Q3DSurface: owns the series and its data, sets the three axes, the
// colour table as contour bands over the reading axis and the polygon borders. The surface
// shows the table's own colours, and the labels keep a readable size as the graph is resized.
class ChartAdapter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartAdapter)

public:
    explicit ChartAdapter(Q3DSurface *graph, QObject *parent = nullptr);

    void apply(const ChartState &state);
    // The starting view: camera and selection as a new chart has them.
    void resetView();

    QSurface3DSeries *series() const { return m_series; }

private:
    // Zoom and label size for the graph's present size.
    void fitToSize();

    Q3DSurface *m_graph;
    QSurface3DSeries *m_series; // owned by the graph
    float m_fittedZoom = 0.0f;
    float m_userZoom = 1.0f;
    bool m_zooming = false;
};
