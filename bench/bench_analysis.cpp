// Times the statistics and the processing steps on a full 128 by 128 survey.
// Run: build/bench/bench_analysis --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// On a busy machine the "_min" rows (the fastest repetition) are the steadiest figures.
// bench/bench_analysis_numpy.py times the same work with numpy/scipy for comparison (the same
// survey is built there by the same formula).
#include "processingstep.h"
#include "recipe.h"
#include "surveystatistics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

// A resistance survey as downloaded: a smooth field, noise, a stripe on every odd line,
// spikes and gaps, in whole numbers; "fractional" adds a part below 1, as after processing.
// bench_analysis_numpy.py builds the very same readings.
SurveyGrid makeSurvey(bool fractional)
{
    SurveyGrid g;
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h) {
            const long long hash = (v * 7919LL + h * 104729LL + v * h * 31LL) % 1000;
            double x = 200 + 30 * std::sin(v / 9.0) * std::cos(h / 13.0) + hash / 100.0 + (v % 2) * 5;
            if (hash % 97 == 0)
                x += 400; // a spike
            x = std::floor(x);
            if (fractional)
                x += ((hash * 37) % 1000) / 1000.0;
            if (hash % 53 == 0)
                x = 0; // no reading
            g.set(v, h, x);
        }
    return g;
}

// Adds the fastest repetition to the mean, median and spread.
void withMinimum(benchmark::internal::Benchmark *b)
{
    b->ComputeStatistics("min",
                         [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); });
    b->Unit(benchmark::kMicrosecond);
}

const SurveyGrid &survey(bool fractional)
{
    static const SurveyGrid whole = makeSurvey(false);
    static const SurveyGrid frac = makeSurvey(true);
    return fractional ? frac : whole;
}

void BM_Statistics(benchmark::State &state)
{
    const SurveyGrid &g = survey(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(computeStatistics(g));
}
BENCHMARK(BM_Statistics)->Arg(0)->Arg(1)->ArgName("fractional")->Apply(withMinimum);

void BM_StatisticsAndHistogram(benchmark::State &state)
{
    const SurveyGrid &g = survey(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(computeHistogram(computeStatistics(g), 50));
}
BENCHMARK(BM_StatisticsAndHistogram)->Apply(withMinimum);

void runStep(benchmark::State &state, const QString &text)
{
    const std::optional<ProcessingStep> step = ProcessingStep::parse(text);
    if (!step) {
        state.SkipWithError("bad step");
        return;
    }
    const SurveyGrid &in = survey(true);
    static SurveyGrid out;
    QString report;
    for (auto _ : state) {
        step->apply(in, out, &report);
        benchmark::DoNotOptimize(out);
    }
    state.SetLabel(text.toStdString());
}

void BM_Despike(benchmark::State &state)
{
    runStep(state, QStringLiteral("despike %1 3").arg(state.range(0)));
}
// Despike shares the cores: wall time is what the user waits for.
BENCHMARK(BM_Despike)->Arg(1)->Arg(3)->Arg(10)->ArgName("R")->Apply(withMinimum)->UseRealTime();

void BM_Highpass(benchmark::State &state)
{
    runStep(state, QStringLiteral("highpass %1").arg(state.range(0)));
}
BENCHMARK(BM_Highpass)->Arg(1)->Arg(3)->Arg(10)->ArgName("R")->Apply(withMinimum);

void BM_Lowpass(benchmark::State &state)
{
    runStep(state, QStringLiteral("lowpass %1").arg(state.range(0)));
}
BENCHMARK(BM_Lowpass)->Arg(1)->Arg(3)->Arg(10)->ArgName("R")->Apply(withMinimum);

void BM_Clip(benchmark::State &state)
{
    runStep(state, QStringLiteral("clip 190 230"));
}
BENCHMARK(BM_Clip)->Apply(withMinimum);

void BM_ClipPercentile(benchmark::State &state)
{
    runStep(state, QStringLiteral("clip-percentile 1"));
}
BENCHMARK(BM_ClipPercentile)->Apply(withMinimum);

void BM_DestripeRowsMedian(benchmark::State &state)
{
    runStep(state, QStringLiteral("destripe rows median"));
}
BENCHMARK(BM_DestripeRowsMedian)->Apply(withMinimum);

void BM_DestripeColumnsMean(benchmark::State &state)
{
    runStep(state, QStringLiteral("destripe columns mean"));
}
BENCHMARK(BM_DestripeColumnsMean)->Apply(withMinimum);

void BM_Destagger(benchmark::State &state)
{
    runStep(state, QStringLiteral("destagger rows 1"));
}
BENCHMARK(BM_Destagger)->Apply(withMinimum);

void BM_Multiply(benchmark::State &state)
{
    runStep(state, QStringLiteral("multiply 1.5"));
}
BENCHMARK(BM_Multiply)->Apply(withMinimum);

void BM_Add(benchmark::State &state)
{
    runStep(state, QStringLiteral("add -200"));
}
BENCHMARK(BM_Add)->Apply(withMinimum);

void BM_DestripeTrimmed(benchmark::State &state)
{
    runStep(state, QStringLiteral("destripe rows median 10"));
}
BENCHMARK(BM_DestripeTrimmed)->Apply(withMinimum);

void BM_Zmt(benchmark::State &state)
{
    runStep(state, QStringLiteral("zmt rows mean"));
}
BENCHMARK(BM_Zmt)->Apply(withMinimum);

void BM_Deslope(benchmark::State &state)
{
    runStep(state, QStringLiteral("deslope rows"));
}
BENCHMARK(BM_Deslope)->Apply(withMinimum);

void BM_DetrendPlane(benchmark::State &state)
{
    runStep(state, QStringLiteral("detrend plane"));
}
BENCHMARK(BM_DetrendPlane)->Apply(withMinimum);

void BM_Gaussian(benchmark::State &state)
{
    runStep(state, QStringLiteral("gaussian %1").arg(state.range(0)));
}
BENCHMARK(BM_Gaussian)->Arg(2)->Arg(5)->ArgName("S")->Apply(withMinimum);

void BM_Notch(benchmark::State &state)
{
    runStep(state, QStringLiteral("notch rows 8 1"));
}
BENCHMARK(BM_Notch)->Apply(withMinimum);

void BM_StepInABlock(benchmark::State &state)
{
    runStep(state, QStringLiteral("despike 3 3 in 20-60 10-100"));
}
BENCHMARK(BM_StepInABlock)->Apply(withMinimum);

// A typical cleaning: spikes, stripes, stagger, background, outliers.
void BM_FiveStepRecipe(benchmark::State &state)
{
    const std::optional<Recipe> recipe = Recipe::parse(QStringLiteral(
        "despike 3 3\ndestripe rows median\ndestagger rows 1\nhighpass 3\nclip-percentile 1\n"));
    const SurveyGrid &in = survey(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(recipe->apply(in));
}
BENCHMARK(BM_FiveStepRecipe)->Apply(withMinimum)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
