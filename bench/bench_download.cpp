// Receiving ends with decoding and three files; these figures say how long the user waits
// after the instrument's last byte, before the map redraw.
#include "downloadoutput.h"
#include "downloadpoller.h"
#include "fakebytesource.h"
#include "fakeclock.h"
#include "fakedownloadhost.h"
#include "frmdownload.h"
#include "recordingdialogs.h"
#include "streamfixtures.h"
#include "surveyreader.h"
#include "testenv.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {
// A stream whose walk finds exactly `errors` synchronisation errors: each error moves the
// walk to the other parity, so the next one sits on the other parity too.
ReceivedStream streamWithErrors(int errors)
{
    QByteArray data = StreamFixtures::surveyBytes();
    for (int j = 0; j < errors; ++j)
        data[300 * j + (j % 2)] = char(0x80 | data[300 * j + (j % 2)]);
    ReceivedStream s;
    s.assign("IMAGING" + data + QByteArray(25, '\0'));
    return s;
}

const DownloadFileNames kNames = DownloadFileNames::fromStamp(QStringLiteral("25Dec26 14-03-59"));

void BM_SyncCheckOnly(benchmark::State &state)
{
    const ReceivedStream s = streamWithErrors(int(state.range(0)));
    for (auto _ : state) {
        QByteArray copy = s.streamBuffer;
        const SyncResult r = StreamDecoder::checkSync(copy, 8);
        benchmark::DoNotOptimize(r.outputIndex);
        if (r.syncErrorCount() != state.range(0))
            state.SkipWithError("wrong error count");
    }
}
BENCHMARK(BM_SyncCheckOnly)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_DecodeAndWriteFiles(benchmark::State &state)
{
    const ReceivedStream s = streamWithErrors(int(state.range(0)));
    DownloadProgress quiet;
    for (auto _ : state) {
        DownloadOutput output(s, 8, kNames);
        if (output.run(quiet).isError())
            state.SkipWithError("write failed");
        if (output.syncResult().syncErrorCount() != state.range(0))
            state.SkipWithError("wrong error count");
    }
}
BENCHMARK(BM_DecodeAndWriteFiles)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ReadBackSurveyFile(benchmark::State &state)
{
    DownloadProgress quiet;
    DownloadOutput(streamWithErrors(0), 8, kNames).run(quiet);
    SurveyGrid grid;
    for (auto _ : state) {
        SurveyReader reader(grid, 1);
        benchmark::DoNotOptimize(reader.readAll(kNames.surveyFile));
    }
}
BENCHMARK(BM_ReadBackSurveyFile)->Unit(benchmark::kMillisecond);

// The whole DownLoad with the full stream already queued: one read, the window, the
// three files, the report list and the host calls (the host's own map redraw excluded).
void BM_DownLoadAfterTheLastByte(benchmark::State &state)
{
    RecordingDialogs dialogs;
    FakeClock clock;
    Global::setDialogs(&dialogs);
    Global::setClock(&clock);
    SessionState &s = Global::state();
    s.downloadFormat = 2;
    s.activeSlot = 1;
    FakeDownloadHost host;
    FakeByteSource port;
    DownloadPoller poller(host, port);
    const QByteArray stream = StreamFixtures::stream(0, "IMAGING", 25);
    for (auto _ : state) {
        port.queue(stream);
        poller.tmrScanForData_Timer();
        if (!dialogs.messages.isEmpty())
            state.SkipWithError("refused");
        host.calls.clear();
    }
    Global::setDialogs(nullptr);
    Global::setClock(nullptr);
}
BENCHMARK(BM_DownLoadAfterTheLastByte)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestEnvironment env; // files go to a temporary folder
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
