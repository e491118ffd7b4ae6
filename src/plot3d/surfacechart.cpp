#include "surfacechart.h"

#include "chartadapter.h"
#include "chartstate.h"
#include "surfaceplot.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/qutils.h>

namespace {
// Smoothed edges (multisampling) take most of a software renderer's frame time and would
// make turning the surface with the mouse jerky; a graphics card keeps them.
bool softwareOpenGL()
{
    if (QCoreApplication::testAttribute(Qt::AA_UseSoftwareOpenGL))
        return true;
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return false;
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QByteArray renderer = QByteArray(name).toLower();
    context.doneCurrent();
    return renderer.contains("llvmpipe") || renderer.contains("softpipe") || renderer.contains("swrast");
}
} // namespace

SurfaceChart::SurfaceChart() = default;

SurfaceChart::~SurfaceChart()
{
    m_adapter.reset();
    delete m_graph.data();
}

bool SurfaceChart::prepare()
{
    if (m_graph)
        return true;
    if (m_unavailable)
        return false;
    m_adapter.reset();
    // The offscreen and minimal platforms cannot hold the graph's window in ours even when
    // they have OpenGL, and without a context the graph must not be used at all.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        m_unavailable = true;
        return false;
    }
    const QSurfaceFormat format = qDefaultSurfaceFormat(!softwareOpenGL());
    auto graph = std::make_unique<Q3DSurface>(&format);
    if (!graph->hasContext()) {
        m_unavailable = true;
        return false;
    }
    m_graph = graph.release();
    m_adapter = std::make_unique<ChartAdapter>(m_graph);
    return true;
}

void SurfaceChart::warmUp()
{
    if (!prepare() || m_graph->isVisible())
        return;
    ChartState state;
    state.rows = 2;
    state.columns = 2;
    state.x = {1, 2, 1, 2};
    state.y = {1, 2, 2, 1};
    state.z = {1, 1, 2, 2};
    state.vAxis = {0, 3, QStringLiteral("V")};
    state.readingAxis = {0, 3, QStringLiteral("R")};
    state.hAxis = {0, 3, QStringLiteral("H")};
    state.colours = surfaceColourTable(1);
    state.polygonBorders = true;
    m_adapter->apply(state);
    m_graph->renderToImage(0, QSize(160, 120));
}
