// Times a site of 10 x 10 surveys of 128 x 128 readings (1.6 million): reading and
// assembling it, balancing its levels, its statistics, a step and a five-step recipe over
// the whole site (bench_mosaic_numpy.py does the recipe with numpy/scipy),
// drawing it into the mosaic window's picture, repainting the window after a pan, and
// exporting it as GeoTIFF. Memory: rss_MiB and peak_rss_MiB from /proc, max_rss_MiB from
// getrusage. Run: build/bench/bench_mosaic
#include "processingstep.h"
#include "recipe.h"
#include "sitebalance.h"
#include "sitecanvas.h"
#include "siteexporter.h"
#include "sitefile.h"
#include "sitefixtures.h"
#include "sitepicture.h"
#include "surveystatistics.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

class GeneratedSite
{
public:
    GeneratedSite()
    {
        m_site = sitefixtures::writeGeneratedSite(m_dir.path(), 10, 10, 128, 11u);
        if (m_site.path.isEmpty())
            qFatal("cannot write the generated site");
    }

    QString path() const { return m_site.path; }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    sitefixtures::GeneratedSite m_site;
};

const GeneratedSite &generated()
{
    static const GeneratedSite g;
    return g;
}

// Resident memory now and at its peak, from the kernel's own account.
void memoryCounters(benchmark::State &state)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const auto kib = [&](const char *key) {
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble();
        };
        if (line.startsWith("VmRSS:"))
            state.counters["rss_MiB"] = kib("VmRSS:") / 1024.0;
        else if (line.startsWith("VmHWM:"))
            state.counters["peak_rss_MiB"] = kib("VmHWM:") / 1024.0;
    }
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        state.counters["max_rss_MiB"] = double(usage.ru_maxrss) / 1024.0; // KiB on Linux
}

void BM_ReadAndAssembleSite(benchmark::State &state)
{
    const GeneratedSite &g = generated();
    for (auto _ : state) {
        const SiteReadResult read = readSiteFile(g.path());
        if (!read.ok())
            state.SkipWithError("site file refused");
        const SiteAssembly a = assembleSite(read.site, g.folder());
        if (!a.problems.isEmpty() || a.raster.width() != 1280)
            state.SkipWithError("site not assembled");
        benchmark::DoNotOptimize(a.raster.values().data());
    }
    state.SetItemsProcessed(state.iterations() * 1280 * 1280);
    memoryCounters(state);
}
BENCHMARK(BM_ReadAndAssembleSite)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The most tiles a site may have (64 by 64 tiles of 16 by 16), every one naming the same
// survey: the file is read once, so the time is the placing alone.
void BM_AssembleTilesOfOneSurvey(benchmark::State &state)
{
    QTemporaryDir dir;
    if (!sitefixtures::writeSurvey(dir.filePath(QStringLiteral("one.txt")),
                                   std::vector<std::vector<double>>(16, std::vector<double>(16, 20))))
        state.SkipWithError("cannot write the survey");
    Site site;
    site.tileSize = 16;
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) {
            SiteTile tile;
            tile.file = QStringLiteral("one.txt");
            tile.slot = 1;
            tile.row = r;
            tile.column = c;
            site.tiles.push_back(tile);
        }
    if (int(site.tiles.size()) != Site::MaxTiles)
        state.SkipWithError("not the largest tile count");
    for (auto _ : state) {
        const SiteAssembly a = assembleSite(site, dir.path());
        if (!a.problems.isEmpty())
            state.SkipWithError("site not assembled");
        benchmark::DoNotOptimize(a.raster.values().data());
    }
    memoryCounters(state);
}
BENCHMARK(BM_AssembleTilesOfOneSurvey)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_BalanceSite(benchmark::State &state)
{
    const GeneratedSite &g = generated();
    const SiteReadResult read = readSiteFile(g.path());
    const SiteAssembly a = assembleSite(read.site, g.folder());
    for (auto _ : state) {
        const SiteBalance b = balanceSite(read.site, a);
        if (b.edges != 180)
            state.SkipWithError("edges missing");
        benchmark::DoNotOptimize(b.offsets.data());
    }
    memoryCounters(state);
}
BENCHMARK(BM_BalanceSite)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Statistics and a processing step over the whole site, across tile borders.
void BM_SiteStatistics(benchmark::State &state)
{
    const GeneratedSite &g = generated();
    const SiteAssembly a = assembleSite(readSiteFile(g.path()).site, g.folder());
    for (auto _ : state)
        benchmark::DoNotOptimize(computeStatistics(a.raster).median);
    memoryCounters(state);
}
BENCHMARK(BM_SiteStatistics)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_SiteDespike(benchmark::State &state)
{
    const GeneratedSite &g = generated();
    const SiteAssembly a = assembleSite(readSiteFile(g.path()).site, g.folder());
    const ProcessingStep step = ProcessingStep::parse(QStringLiteral("despike 1 3")).value();
    Raster out;
    for (auto _ : state) {
        step.apply(a.raster, out, nullptr);
        benchmark::DoNotOptimize(out.values().data());
    }
    memoryCounters(state);
}
BENCHMARK(BM_SiteDespike)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A site's own recipe: the survey benchmark's typical cleaning, over the whole site at once.
void BM_SiteFiveStepRecipe(benchmark::State &state)
{
    const GeneratedSite &g = generated();
    const SiteAssembly a = assembleSite(readSiteFile(g.path()).site, g.folder());
    const std::optional<Recipe> recipe = Recipe::parse(QStringLiteral(
        "despike 3 3\ndestripe rows median\ndestagger rows 1\nhighpass 3\nclip-percentile 1\n"));
    for (auto _ : state) {
        const RasterOutcome out = recipe->apply(a.raster);
        if (!out.ok())
            state.SkipWithError("recipe refused");
        benchmark::DoNotOptimize(out.raster.values().data());
    }
    memoryCounters(state);
}
BENCHMARK(BM_SiteFiveStepRecipe)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The mosaic window's redraw when the site or the colours change: the clip range from the
// percentiles and the whole site coloured into its cached picture.
void BM_DrawSitePicture(benchmark::State &state)
{
    const GeneratedSite &g = generated();
    const SiteAssembly a = assembleSite(readSiteFile(g.path()).site, g.folder());
    const auto colours = SitePicture::colours(2, false);
    QImage picture;
    for (auto _ : state) {
        const ClipRange clip = SitePicture::clipRange(a.raster, 2, 98);
        SitePicture::renderInto(a.raster, clip, colours, picture);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.SetItemsProcessed(state.iterations() * 1280 * 1280);
    memoryCounters(state);
}
BENCHMARK(BM_DrawSitePicture)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A 1000 by 750 canvas painted after a pan of a few pixels, at the whole-site fit and
// zoomed in four times: only the cached picture's visible part is copied.
void BM_RepaintAfterPan(benchmark::State &state)
{
    const GeneratedSite &g = generated();
    const Site site = readSiteFile(g.path()).site;
    const SiteAssembly a = assembleSite(site, g.folder());
    const QImage picture = SitePicture::render(a.raster, SitePicture::clipRange(a.raster, 2, 98), 2, false);
    SiteCanvas canvas;
    canvas.resize(1000, 750);
    canvas.setSite(&site, &picture);
    canvas.setShowOutlines(state.range(1) != 0);
    canvas.fitSite();
    canvas.view().zoomAt(QPointF(500, 375), double(state.range(0)));
    QImage screen(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        canvas.view().pan(QPointF((step++ % 2) ? -3 : 3, 2 * ((step % 4) - 1)));
        QPainter painter(&screen);
        canvas.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
    memoryCounters(state);
}
BENCHMARK(BM_RepaintAfterPan)
    ->ArgNames({"zoom", "outlines"})
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({4, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_ExportSiteGeoTiff(benchmark::State &state)
{
    const GeneratedSite &g = generated();
    const Site site = readSiteFile(g.path()).site;
    const SiteAssembly a = assembleSite(site, g.folder());
    const QString out = QDir(g.folder()).filePath(QStringLiteral("site.tif"));
    for (auto _ : state) {
        SiteExporter exporter;
        if (!exporter.write(a.raster, site.name, SitePictureSettings(), ExportFormat::GeoTiff, out))
            state.SkipWithError(qPrintable(exporter.error()));
    }
    state.SetItemsProcessed(state.iterations() * 1280 * 1280);
    memoryCounters(state);
}
BENCHMARK(BM_ExportSiteGeoTiff)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The parallel reads use Qt's thread pool, which belongs to an application; the canvas
    // needs a GUI one, which needs no display to paint into an image.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
