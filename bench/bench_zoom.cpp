// Redraw of the zoom view: the block through the value chain, the rectangles into the image,
// and the whole PlotIt_Click of a shown window (with the drawing area painted on screen).
#include "colourtable.h"
#include "frmfullgrid.h"
#include "global.h"
#include "sessionstate.h"
#include "zoomcanvas.h"
#include "zoommodel.h"

#include <QApplication>
#include <QImage>
#include <QSlider>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {
// Fills the 128 by 128 survey with a smooth field, 18 + 10·sin·cos, so every value lies between 8
// and 28. It then fills the colour table and its legend scales and picks colour bands for the
// zoom. Every benchmark reads this one global state.
void loadSurvey(SessionState &s)
{
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h)
            s.surveyGrid.set(v, h, 18 + 10 * std::sin(v / 9.0) * std::cos(h / 13.0));
    s.colourTable.fill();
    s.colourTable.fillLegendScales();
    s.zoomScaleOption = ColourTable::ColourBands;
}

// Centres the zoom on column 64, row 64, the middle of the 128-cell survey. The zoomer position
// comes from the benchmark argument, which is 1 or 5.
ZoomControls atZoomer(int position)
{
    ZoomControls c;
    c.zoomerPosition = position;
    c.centreColumn = 64;
    c.centreRow = 64;
    return c;
}

void BM_ZoomCompute(benchmark::State &state)
{
    // Computes the value chain alone. The resulting rectangles are kept alive so the work cannot
    // be optimised away.
    const ZoomControls c = atZoomer(int(state.range(0)));
    for (auto _ : state) {
        ZoomPicture p = computeZoom(Global::state().surveyGrid, c);
        benchmark::DoNotOptimize(p.rects.data());
    }
}
BENCHMARK(BM_ZoomCompute)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_ZoomComputeAndPaint(benchmark::State &state)
{
    const ZoomControls c = atZoomer(int(state.range(0)));
    QImage image(674, 441, QImage::Format_RGB32);
    const SessionState &s = Global::state();
    for (auto _ : state) {
        // Clearing the image on each pass makes every paint start from the same picture, so passes
        // cost the same.
        image.fill(Qt::black);
        const ZoomPicture p = computeZoom(s.surveyGrid, c);
        paintZoom(image, p, s.colourTable, s.zoomScaleOption);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ZoomComputeAndPaint)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_ZoomWindowRedraw(benchmark::State &state)
{
    // The window is shown and the zoomer set before timing. processEvents then handles the show
    // and value-change events, so only the redraw itself is measured.
    frmFullGrid w;
    w.show();
    w.Zoomer->setValue(int(state.range(0)));
    QApplication::processEvents();
    for (auto _ : state) {
        w.PlotIt_Click();
        w.Shape1->repaint(); // the picture on screen, not just in the image
    }
}
BENCHMARK(BM_ZoomWindowRedraw)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
    // With no X or Wayland display, the offscreen platform lets the window benchmark run without a
    // screen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Loaded once before any benchmark runs, since computeZoom and the window all read
    // Global::state().
    loadSurvey(Global::state());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
