// The interpretation views: relief of a survey and of a 100-tile site, traces of 128 lines
// computed and drawn, contours of a survey at 20 levels.
//   build/bench/bench_interpretation
// Whole processes beside gdaldem and gdal_contour: bash bench/views_process.sh
#include "contourlines.h"
#include "raster.h"
#include "reliefshade.h"
#include "surveyview.h"
#include "traceplot.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {
// Rolling readings with a few empty positions, size by size.
Raster field(int size)
{
    Raster r(size, size);
    for (int v = 0; v < size; ++v)
        for (int h = 0; h < size; ++h)
            r.set(v, h,
                  (v * 7 + h * 3) % 97 == 0 ? 0.0
                                            : 40 + 25 * std::sin(v * 0.3) * std::cos(h * 0.2) + (h % 5));
    r.setGeoTransform({523040, 0.5, 0, 181320, 0, -0.5});
    return r;
}

void BM_ReliefSurvey(benchmark::State &state)
{
    const Raster r = field(128);
    ReliefShade relief;
    for (auto _ : state)
        benchmark::DoNotOptimize(relief.shade(r, ReliefSettings()));
}
BENCHMARK(BM_ReliefSurvey)->Unit(benchmark::kMillisecond);

// 10 by 10 surveys.
void BM_ReliefSite100Tiles(benchmark::State &state)
{
    const Raster r = field(1280);
    ReliefShade relief;
    for (auto _ : state)
        benchmark::DoNotOptimize(relief.shade(r, ReliefSettings()));
}
BENCHMARK(BM_ReliefSite100Tiles)->Unit(benchmark::kMillisecond);

// What the mosaic window draws for a 100-tile site: the shade and the picture, grey (arg 0)
// or the colours multiplied by it (arg 1).
void BM_SiteReliefPicture100Tiles(benchmark::State &state)
{
    const Raster r = field(1280);
    QImage colours(1280, 1280, QImage::Format_ARGB32);
    colours.fill(qRgb(200, 120, 40));
    ViewSettings settings;
    settings.mode = state.range(0) ? ViewMode::ColourRelief : ViewMode::Relief;
    ViewLayers layers;
    QString error;
    for (auto _ : state) {
        SurveyView::compute(r, colours, settings, layers, error);
        benchmark::DoNotOptimize(layers.picture.constBits());
    }
}
BENCHMARK(BM_SiteReliefPicture100Tiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 128 row traces computed and drawn into a 512 by 512 picture; arg 1 hides lines.
void BM_Traces128Drawn(benchmark::State &state)
{
    const Raster r = field(128);
    ViewLayers layers;
    layers.width = layers.height = 128;
    TraceSettings s;
    s.clipLow = 20;
    s.clipHigh = 70;
    s.unitsPerTrace = 25;
    s.hidden = state.range(0) != 0;
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        layers.traces = TracePlot::traces(r, s);
        image.fill(Qt::white);
        QPainter p(&image);
        SurveyView::paint(p, layers, QRectF(0, 0, 512, 512));
    }
}
BENCHMARK(BM_Traces128Drawn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Contours20Levels(benchmark::State &state)
{
    const Raster r = field(128);
    ContourLines contours;
    std::vector<ContourLine> lines;
    for (auto _ : state) {
        contours.generate(r, {80.0 / 20, 0}, lines); // readings span about 80
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_Contours20Levels)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
