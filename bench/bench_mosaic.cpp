// Times a site of 10 x 10 surveys of 128 x 128 readings (1.6 million): reading and
// assembling it, balancing its levels, and its statistics and a step over the whole site.
// Run: build/bench/bench_mosaic
#include "processingstep.h"
#include "sitebalance.h"
#include "sitefile.h"
#include "sitefixtures.h"
#include "surveystatistics.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

} // namespace

int main(int argc, char **argv)
{
    // The parallel reads use Qt's thread pool, which belongs to an application.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
