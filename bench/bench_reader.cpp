// Times the survey reader and the extent scan. Run: build/bench/bench_reader
#include "surveygrid.h"
#include "surveyreader.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>

namespace {

class Files
{
public:
    Files()
    {
        // A full survey: 129 lines of 129 five-digit fields.
        QByteArray full;
        for (int v = 0; v < SurveyGrid::Size; ++v) {
            for (int h = 0; h < SurveyGrid::Size; ++h)
                full += (h ? "," : "") + QByteArray::number(10000 + (v * 131 + h * 17) % 55000);
            full += "\r\n";
        }
        m_full = write("full.txt", [&](int i) { return i == 0 ? full : QByteArray(); });
        m_fullSize = full.size();

        // A first line of 129 fields and a 64 MiB tail without a line end, then the rest.
        const QByteArray tail(1 << 20, '7');
        QList<QByteArray> parts{full.left(full.indexOf('\r')) + ",x"};
        for (int i = 0; i < 64; ++i)
            parts << tail;
        parts << full.mid(full.indexOf('\r'));
        m_longLine = write("longline.txt", [&](int i) { return i < parts.size() ? parts[i] : QByteArray(); });

        // 64 MiB of noise: line ends come often, so only the first lines are read.
        std::uint32_t x = 12345;
        QByteArray block(1 << 20, '\0');
        m_binary = write("binary.bin", [&](int i) {
            if (i == 64)
                return QByteArray();
            for (char &c : block) {
                x = x * 1664525u + 1013904223u;
                c = char(x >> 24);
            }
            return block;
        });
    }

    QString full() const { return m_full; }
    qint64 fullSize() const { return m_fullSize; }
    QString longLine() const { return m_longLine; }
    QString binary() const { return m_binary; }

private:
    // Writes the pieces that next(0), next(1) ... give until an empty one, one at a time,
    // so that making a large file does not weigh on the memory figures.
    template <typename Next> QString write(const char *name, Next next)
    {
        QFile f(m_dir.filePath(QLatin1String(name)));
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", name);
        for (int i = 0;; ++i) {
            const QByteArray piece = next(i);
            if (piece.isEmpty())
                break;
            f.write(piece);
        }
        return f.fileName();
    }

    QTemporaryDir m_dir;
    QString m_full, m_longLine, m_binary;
    qint64 m_fullSize = 0;
};

const Files &files()
{
    static const Files f;
    return f;
}

void readFile(benchmark::State &state, const QString &path, int slot)
{
    SurveyGrid grid;
    for (auto _ : state) {
        SurveyReader reader(grid, slot);
        const SurveyReader::Status s = reader.readAll(path);
        if (s != SurveyReader::Status::Finished)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(grid);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_ReadFullPacked(benchmark::State &state)
{
    readFile(state, files().full(), 0);
    state.SetBytesProcessed(state.iterations() * files().fullSize());
}
BENCHMARK(BM_ReadFullPacked)->Unit(benchmark::kMicrosecond);

void BM_ReadFullUnpacked(benchmark::State &state)
{
    readFile(state, files().full(), 1);
    state.SetBytesProcessed(state.iterations() * files().fullSize());
}
BENCHMARK(BM_ReadFullUnpacked)->Unit(benchmark::kMicrosecond);

void BM_ReadLongLine64MiB(benchmark::State &state)
{
    readFile(state, files().longLine(), 1);
}
BENCHMARK(BM_ReadLongLine64MiB)->Unit(benchmark::kMillisecond);

void BM_ReadBinary64MiB(benchmark::State &state)
{
    readFile(state, files().binary(), 1);
}
BENCHMARK(BM_ReadBinary64MiB)->Unit(benchmark::kMicrosecond);

void BM_ComputeExtent(benchmark::State &state)
{
    SurveyGrid grid;
    for (int v = 0; v < SurveyGrid::Size; ++v)
        for (int h = 0; h < SurveyGrid::Size; ++h)
            grid.set(v, h, 1.0 + v + h);
    for (auto _ : state)
        benchmark::DoNotOptimize(computeExtent(grid));
}
BENCHMARK(BM_ComputeExtent)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
