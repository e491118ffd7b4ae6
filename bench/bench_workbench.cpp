// The Process window's preview update: a recipe applied to the whole survey and the preview
// picture drawn, as on every edit. One display frame at 60 Hz is 16.7 ms.
// Run: build/bench/bench_workbench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// On a busy machine the "_min" rows (the fastest repetition) are the steadiest figures.
#include "processpreview.h"
#include "recipe.h"
#include "surveygrid.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {
// A resistance survey: a smooth field, noise, a stripe on every odd line, spikes and gaps.
SurveyGrid makeSurvey()
{
    SurveyGrid g;
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h) {
            const long long hash = (v * 7919LL + h * 104729LL + v * h * 31LL) % 1000;
            double x = 200 + 30 * std::sin(v / 9.0) * std::cos(h / 13.0) + hash / 100.0 + (v % 2) * 5;
            if (hash % 97 == 0)
                x += 400;
            if (hash % 53 == 0)
                x = 0;
            g.set(v, h, std::floor(x));
        }
    return g;
}

// Five steps, the windowed ones at R = 3: the heaviest recipes the window is meant for.
const char *const kRecipes[] = {
    "despike 3 3\ndestripe rows median\nhighpass 3\nlowpass 3\nclip-percentile 2\n",
    "despike 3 3\ndespike 3 2\nhighpass 3\nlowpass 3\nlowpass 3\n",
    "clip 150 300\ndestagger rows 1\nmultiply 2\nadd 5\ndestripe columns mean\n",
};

void withMinimum(benchmark::internal::Benchmark *b)
{
    b->ComputeStatistics("min",
                         [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); });
    b->Unit(benchmark::kMillisecond);
}

void BM_PreviewUpdate(benchmark::State &state)
{
    const SurveyGrid survey = makeSurvey();
    const Recipe recipe = *Recipe::parse(QString::fromLatin1(kRecipes[state.range(0)]));
    MapControls controls;
    controls.scale = 2;
    controls.correctionText = QStringLiteral("200");
    controls.multiply = true;
    const PictureSettings settings = pictureSettings(controls, ProcessPreview::PixelsPerCell);
    ProcessPreview preview;
    for (auto _ : state) {
        preview.update(survey, recipe, settings);
        benchmark::DoNotOptimize(preview.picture().constBits());
    }
    if (!preview.outcome().ok())
        state.SkipWithError(preview.outcome().error.toLocal8Bit().constData());
}
BENCHMARK(BM_PreviewUpdate)->DenseRange(0, 2)->Apply(withMinimum);

// The redraw alone, when only the main map's controls changed.
void BM_PreviewRedraw(benchmark::State &state)
{
    const SurveyGrid survey = makeSurvey();
    MapControls controls;
    controls.scale = 2;
    const PictureSettings settings = pictureSettings(controls, ProcessPreview::PixelsPerCell);
    ProcessPreview preview;
    preview.update(survey, Recipe{}, settings);
    for (auto _ : state) {
        preview.redraw(settings);
        benchmark::DoNotOptimize(preview.picture().constBits());
    }
}
BENCHMARK(BM_PreviewRedraw)->Apply(withMinimum);
} // namespace

BENCHMARK_MAIN();
