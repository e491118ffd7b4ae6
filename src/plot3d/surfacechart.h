#pragma once

#include <QPointer>
#include <QtDataVisualization/Q3DSurface>

#include <memory>

class ChartAdapter;

// The OpenGL side of the 3-D chart: a Q3DSurface and the adapter that fills it. Creating the
// graph and drawing its first frame take most of the time from PLOT to a picture, so the range
// panel keeps one for the whole run and lends it to each plot window in turn.
class SurfaceChart final
{
    Q_DISABLE_COPY_MOVE(SurfaceChart)

public:
    SurfaceChart();
    ~SurfaceChart();

    // Creates the graph when there is none yet; false where the display offers no OpenGL.
    bool prepare();
    // Prepares and draws one small frame off screen, so the first plot opens quickly.
    void warmUp();

    Q3DSurface *graph() const { return m_graph; }
    ChartAdapter *adapter() const { return m_adapter.get(); }

private:
    QPointer<Q3DSurface> m_graph;
    std::unique_ptr<ChartAdapter> m_adapter;
    bool m_unavailable = false;
};
