// The 3-D plot: building the arrays and chart steps, PLOT to the first frame drawn, and the
// frames of a mouse rotation. Run under a virtual X server:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_plot3d
#include "chartstate.h"
#include "chartview.h"
#include "frm3d.h"
#include "global.h"
#include "plotrange.h"
#include "rangepanel.h"
#include "sessionstate.h"
#include "surfacechart.h"
#include "surfaceplot.h"
#include "testenv.h"
#include "userdialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DSurface>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>

namespace {
void loadFullSurvey()
{
    SessionState &s = Global::state();
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h)
            s.surveyGrid.set(v, h, 50 + 20 * std::sin(v * 0.15) * std::cos(h * 0.1) + (v * 7 + h * 13) % 5);
    s.dataExtent = computeExtent(s.surveyGrid);
}

PlotRange range8000()
{
    PlotRange r;
    r.mincol = r.ViewMinCol = 0;
    r.maxcol = r.ViewMaxCol = 79;
    r.minrow = r.ViewMinRow = 0;
    r.maxrow = r.ViewMaxRow = 99;
    return r;
}

// Calls back once the graph has drawn a frame: its expose and update events draw at once,
// so a zero timer posted while one is delivered fires after the frame is on screen.
class FrameWatch final : public QObject
{
public:
    explicit FrameWatch(QWindow *graph) : m_graph(graph) { graph->installEventFilter(this); }
    ~FrameWatch() override
    {
        if (m_graph)
            m_graph->removeEventFilter(this);
    }

    bool waitForFrame(int timeoutMs = 10000)
    {
        m_drawn = false;
        QElapsedTimer t;
        t.start();
        while (!m_drawn && t.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return m_drawn;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if ((event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest) &&
            m_graph->isExposed())
            QTimer::singleShot(0, this, [this] { m_drawn = m_graph->isExposed(); });
        return false;
    }

private:
    QWindow *m_graph;
    bool m_drawn = false;
};

// Runs the plot window instead of blocking: hands it to a function and closes it.
class BenchDialogs final : public UserDialogs
{
public:
    int message(QWidget *, const QString &, const QString &, Icon, int) override { return Ok; }
    void beep() override {}
    int exec(QDialog &dialog) override
    {
        if (onExec)
            onExec(dialog);
        dialog.close();
        return QDialog::Accepted;
    }
    std::function<void(QDialog &)> onExec;
};

BenchDialogs g_dialogs;

// The chart needs an X display with OpenGL (xvfb-run); without one only the data part runs.
bool haveDisplay(benchmark::State &state)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        return true;
    state.SkipWithError("needs a display with OpenGL: run under xvfb-run");
    return false;
}
struct Panel;
std::unique_ptr<Panel> g_panel;

// The range panel's controls as the main window has them, with H 0..99 and V 0..79 typed.
struct Panel
{
    Panel()
    {
        auto *chk = new QCheckBox(&window);
        auto *minHz = new QLineEdit("0", &window);
        auto *maxHz = new QLineEdit("99", &window);
        auto *minVt = new QLineEdit("0", &window);
        auto *maxVt = new QLineEdit("79", &window);
        auto *points = new QLabel(&window);
        plot = new QPushButton("PLOT", &window);
        auto *h = new QScrollBar(Qt::Horizontal, &window);
        auto *v = new QScrollBar(Qt::Vertical, &window);
        panel = std::make_unique<RangePanel>(chk, minHz, maxHz, minVt, maxVt, points, plot, h, v);
    }
    QWidget window;
    QPushButton *plot;
    std::unique_ptr<RangePanel> panel;
};

void BM_BuildSurface8000(benchmark::State &state)
{
    loadFullSurvey();
    const PlotRange r = range8000();
    for (auto _ : state) {
        SurfacePlot plot = buildSurfacePlot(Global::state().surveyGrid, r, 1, true, false);
        benchmark::DoNotOptimize(plot.Y.data());
    }
    state.SetItemsProcessed(state.iterations() * 8000);
}
BENCHMARK(BM_BuildSurface8000)->Unit(benchmark::kMicrosecond);

void BM_ResolveChartState8000(benchmark::State &state)
{
    loadFullSurvey();
    const SurfacePlot plot = buildSurfacePlot(Global::state().surveyGrid, range8000(), 1, true, false);
    for (auto _ : state) {
        ChartState s = ChartState::fromSettings(plot.chart.settings());
        benchmark::DoNotOptimize(s.colours.data());
    }
}
BENCHMARK(BM_ResolveChartState8000)->Unit(benchmark::kMicrosecond);

// From the PLOT click to the first frame of 8000 points on screen, window creation included.
// "cold": the first PLOT of a run; "prepared": the first PLOT after prepareChart (start-up);
// the plain one: every later PLOT.
void plotToFirstFrame(benchmark::State &state, Panel &panel)
{
    if (!haveDisplay(state))
        return;
    for (auto _ : state) {
        bool drawn = false;
        const auto start = std::chrono::steady_clock::now();
        g_dialogs.onExec = [&](QDialog &dialog) {
            auto &w = static_cast<frm3D &>(dialog);
            FrameWatch watch(w.Pe3do1->graph());
            w.show();
            drawn = watch.waitForFrame();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            state.SetIterationTime(took.count());
        };
        panel.panel->cmdPlot3D_Click(1, false);
        if (!drawn)
            state.SkipWithError("no frame drawn");
    }
}

void BM_PlotToFirstFrame8000_cold(benchmark::State &state)
{
    loadFullSurvey();
    Panel panel;
    plotToFirstFrame(state, panel);
}
BENCHMARK(BM_PlotToFirstFrame8000_cold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlotToFirstFrame8000_prepared(benchmark::State &state)
{
    loadFullSurvey();
    Panel panel;
    panel.panel->prepareChart();
    plotToFirstFrame(state, panel);
}
BENCHMARK(BM_PlotToFirstFrame8000_prepared)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlotToFirstFrame8000(benchmark::State &state)
{
    loadFullSurvey();
    // One main window for the run: its chart has drawn before.
    if (!g_panel)
        g_panel = std::make_unique<Panel>();
    plotToFirstFrame(state, *g_panel);
}
BENCHMARK(BM_PlotToFirstFrame8000)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// One frame of a mouse rotation (the camera moved by 2 degrees) at the given window size.
void BM_RotateFrame8000(benchmark::State &state)
{
    if (!haveDisplay(state))
        return;
    loadFullSurvey();
    SurfaceChart chart;
    frm3D w(nullptr, &chart);
    const PlotRange r = range8000();
    w.maxcol = w.ViewMaxCol = r.maxcol;
    w.maxrow = w.ViewMaxRow = r.maxrow;
    w.optSurfacePolyBorders->setChecked(state.range(2) != 0);
    w.RefreshPlot();
    w.resize(int(state.range(0)), int(state.range(1)));
    FrameWatch watch(w.Pe3do1->graph());
    w.show();
    if (!watch.waitForFrame()) {
        state.SkipWithError("no frame drawn");
        return;
    }
    Q3DCamera *camera = w.Pe3do1->graph()->scene()->activeCamera();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        camera->setXRotation(camera->xRotation() + 2.0f);
        if (!watch.waitForFrame()) {
            state.SkipWithError("no frame drawn");
            return;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
    }
}
BENCHMARK(BM_RotateFrame8000)
    ->Args({483, 451, 0})
    ->Args({483, 451, 1})
    ->Args({1024, 768, 0})
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    TestEnvironment env;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Global::setDialogs(&g_dialogs);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_panel.reset();
    benchmark::Shutdown();
    return 0;
}
