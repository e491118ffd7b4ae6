// The main map: the value chain for 400 cells, and a whole redraw of the window's map as a
// slider move causes it (model, cell updates and painting the map area).
#include "colourtable.h"
#include "frmmain.h"
#include "global.h"
#include "mainmapmodel.h"
#include "mainmapwidget.h"
#include "sessionstate.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QSlider>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {
void fillSurvey(SurveyGrid &grid)
{
    // Cells where (v*7 + h*3) % 5 == 0 are 0, one cell in five, for example (0, 0) and (1, 1); the
    // rest lie between -15 and 35.
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h)
            grid.set(v, h, (v * 7 + h * 3) % 5 == 0 ? 0.0 : 10 + 25 * std::sin(v * 0.3) * std::cos(h * 0.2));
}

void BM_MainMapModel(benchmark::State &state)
{
    auto grid = std::make_unique<SurveyGrid>();
    fillSurvey(*grid);
    ColourTable colours;
    colours.fill();
    colours.fillLegendScales();
    MainMapInputs in;
    in.grid = grid.get();
    in.colours = &colours;
    in.correctionText = QStringLiteral("2.5");
    // Argument 1 turns on the data flag of the model's inputs.
    in.data = state.range(0) != 0;
    auto out = std::make_unique<MainMapOutput>();
    int h0 = 0;
    for (auto _ : state) {
        in.h0 = h0;
        // The horizontal offset steps through 0 to 108 and wraps, so each iteration computes from
        // a different position.
        h0 = (h0 + 1) % 109;
        MainMapModel::compute(in, *out);
        // Cell 399 is the last of the 400 cells the model fills.
        benchmark::DoNotOptimize(out->cells[399].colour);
    }
}
BENCHMARK(BM_MainMapModel)->Arg(0)->Arg(1)->ArgName("data")->Unit(benchmark::kMicrosecond);

void BM_MainMapFullRedraw(benchmark::State &state)
{
    // The window reads the global session state, so the colours and survey are filled before it is
    // built.
    SessionState &s = Global::state();
    s.colourTable.fill();
    fillSurvey(s.surveyGrid);
    frmMain window;
    window.buildLegends();
    window.selectOption1(1);
    window.chkData->setChecked(state.range(0) != 0);
    window.chkGrid->setChecked(state.range(0) != 0);
    window.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        // The value alternates between 1 and 2, since setting a slider to its current value emits
        // no change and would not redraw.
        window.Slider1->setValue(1 + (step++ % 2)); // redraws, as a drag does
        // Grabbing the map widget paints it into a pixmap, which is what gets timed.
        const QPixmap map = window.mapCells->grab();
        benchmark::DoNotOptimize(map.cacheKey());
    }
}
BENCHMARK(BM_MainMapFullRedraw)->Arg(0)->Arg(1)->ArgName("data_and_grid")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // Without a display or a chosen platform, the offscreen platform lets the window be built and
    // painted.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
