// Exports of a full survey, one per format, and the one-page report. Each export writes the
// file (through its hidden folder and the rename) into a temporary folder.
//   build/bench/bench_exchange
#include "surveyexporter.h"
#include "surveygrid.h"
#include "surveypicture.h"
#include "surveyreport.h"

#include <QDate>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {
std::unique_ptr<SurveyGrid> fullSurvey()
{
    // The grid is built on the heap and returned as a pointer; callers pass it on through raw
    // pointers that stay valid only while this pointer is held. Cells where (v*7 + h*3) % 97 == 0
    // hold 0 as missing readings, for example (0, 0) and (97, 0); every other cell lies in a
    // smooth field between 15 and 65.
    auto grid = std::make_unique<SurveyGrid>();
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h)
            grid->set(v, h,
                      (v * 7 + h * 3) % 97 == 0 ? 0.0 : 40 + 25 * std::sin(v * 0.3) * std::cos(h * 0.2));
    return grid;
}

Georeference georeference()
{
    // Every export and the report share this placement with 0.5 cells; exportEach changes only the
    // bearing.
    Georeference g;
    g.originEasting = 523040;
    g.originNorthing = 181320;
    g.cellH = 0.5;
    g.cellV = 0.5;
    g.epsg = 27700;
    return g;
}

// Pairs an export format with the file name it is written to; SurferText and SurferBinary both use
// s.grd, and each run gets its own temporary folder.
struct Case
{
    ExportFormat format;
    const char *file;
};
// The index into this array is the benchmark argument, so its order fixes which row is which
// format.
const Case kCases[] = {
    {ExportFormat::GeoTiff, "s.tif"},    {ExportFormat::AsciiGrid, "s.asc"},
    {ExportFormat::SurferText, "s.grd"}, {ExportFormat::SurferBinary, "s.grd"},
    {ExportFormat::Xyz, "s.xyz"},        {ExportFormat::Csv, "s.csv"},
    {ExportFormat::Png, "s.png"},        {ExportFormat::PictureTiff, "p.tif"},
};

// Writes the survey placed at bearing in every iteration.
void exportEach(benchmark::State &state, const Case &c, double bearing)
{
    // The grid and its source are prepared before the loop, so only the writes are timed.
    const auto grid = fullSurvey();
    ExportSource source;
    source.grid = grid.get();
    source.geo = georeference();
    source.geo.bearing = bearing;
    source.sourceName = QStringLiteral("bench.txt");
    // The folder and every file in it are removed when this function returns; each iteration
    // overwrites the same path.
    QTemporaryDir folder;
    const QString path = folder.filePath(QLatin1String(c.file));
    SurveyExporter exporter;
    // A failed write marks the run skipped with the exporter's own message.
    for (auto _ : state)
        if (!exporter.write(source, c.format, path))
            state.SkipWithError(qPrintable(exporter.error()));
    // The label shows the file name, since the rows are otherwise told apart only by the index.
    state.SetLabel(c.file);
}

void BM_Export(benchmark::State &state)
{
    exportEach(state, kCases[state.range(0)], 0);
}
// DenseRange makes one run per entry, so a case added to kCases is timed without further changes.
BENCHMARK(BM_Export)
    ->DenseRange(0, int(std::size(kCases)) - 1)
    ->ArgName("format")
    ->Unit(benchmark::kMillisecond);

// At a bearing: the grid formats go north-up through GDAL's warper; the KMZ is reprojected
// to WGS 84 and tiled.
const Case kTurnedCases[] = {
    {ExportFormat::GeoTiff, "s.tif"}, {ExportFormat::AsciiGrid, "s.asc"}, {ExportFormat::SurferText, "s.grd"},
    {ExportFormat::Xyz, "s.xyz"},     {ExportFormat::Kmz, "s.kmz"},
};

void BM_ExportTurned(benchmark::State &state)
{
    // A bearing of 30 turns the survey, so these cases take the path the existing comment
    // describes.
    exportEach(state, kTurnedCases[state.range(0)], 30);
}
BENCHMARK(BM_ExportTurned)
    ->DenseRange(0, int(std::size(kTurnedCases)) - 1)
    ->ArgName("format")
    ->Unit(benchmark::kMillisecond);

void BM_Picture(benchmark::State &state)
{
    const auto grid = fullSurvey();
    PictureSettings settings;
    // Argument 1 or 4 gives 128 or 512 pixels per side.
    settings.pixelsPerCell = int(state.range(0));
    for (auto _ : state) {
        const QImage image = SurveyPicture::render(*grid, settings);
        // Using the image's bits keeps the render from being optimised away.
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_Picture)->Arg(1)->Arg(4)->ArgName("pixels")->Unit(benchmark::kMillisecond);

void BM_Report(benchmark::State &state)
{
    const auto grid = fullSurvey();
    ReportInput in;
    in.grid = grid.get();
    in.fileName = QStringLiteral("Imaging 25Dec26 14-03-59.txt");
    in.geo = georeference();
    in.recipe = QStringLiteral("despike 1 3\nclip-percentile 0.5\n");
    // A fixed date and inputs keep the report's content the same on every run.
    in.date = QDate(2026, 12, 27);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        // The report is constructed inside the loop, so its set-up is timed along with the write.
        SurveyReport report(in);
        if (!report.write(path))
            state.SkipWithError(qPrintable(report.error()));
    }
}
BENCHMARK(BM_Report)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // The report's fonts need a GUI application; no display is needed.
    static int qtArgc = 3;
    // Qt keeps references to argc and argv, so they are static to outlive the application; this
    // private list asks for the offscreen platform and leaves the real arguments to the benchmark
    // library.
    static char name[] = "bench_exchange", platform[] = "-platform", offscreen[] = "offscreen";
    static char *qtArgv[] = {name, platform, offscreen, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    benchmark::Initialize(&argc, argv);
    // Any argument the benchmark library did not consume ends the program with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
