// Start-up cost up to the main window being shown, without the splash's 2-second minimum:
// the lock, the stored settings, the splash, the load sequence with the real file window
// and the program's files, then showing the window. The main window itself is a stand-in.

#include "clock.h"
#include "drivepaths.h"
#include "frmfileselect.h"
#include "global.h"
#include "mainwindowhost.h"
#include "recordingdialogs.h"
#include "sessionstate.h"
#include "settingsfiles.h"
#include "startup.h"
#include "testenv.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

namespace {
// Each reading of the tick moves a second on, so the splash wait ends at once.
class SkipSplashClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 tickMs() const override { return m_tick += 1000; }

private:
    mutable qint64 m_tick = 0;
};

class StandInMainWindow final : public MainWindowHost
{
public:
    StandInMainWindow() : m_files(nullptr, &m_widget) {}
    QWidget *mainWidget() override { return &m_widget; }
    FileWindow *fileWindow() override { return &m_files; }
    void portToggle() override {}
    void closeSerialPort() override {}
    void buildLegends() override {}
    void setAxisToolTip(int, const QString &) override {}
    void refreshShape1() override {}
    void hideMainWindow() override { m_widget.hide(); }
    void setChkGrid(short) override {}
    void setChkData(short) override {}
    void selectOption1(int) override {}
    void setRangeBoxText(RangeBox, const QString &) override {}
    void setChkAutoRange(short) override {}
    MainControlStates controlStates() const override { return {}; }

private:
    QWidget m_widget;
    frmFileSelect m_files;
};

void runStartup(benchmark::State &state, bool firstStart)
{
    SkipSplashClock clock;
    Global::setClock(&clock);
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    for (auto _ : state) {
        state.PauseTiming();
        if (firstStart) {
            QFile::remove(SettingsFiles::SettingsFileName);
            QFile::remove(SettingsFiles::HistoryFileName);
            QFile::remove(SettingsFiles::MarkerFileName);
        }
        Global::state() = SessionState{};
        state.ResumeTiming();

        StartupHooks hooks;
        hooks.lockFilePath = work.filePath(QStringLiteral("q.lock"));
        hooks.createMainWindow = [] { return std::make_unique<StandInMainWindow>(); };
        hooks.waitStep = [] {};
        Startup startup(hooks);
        benchmark::DoNotOptimize(startup.run());
        QCoreApplication::processEvents();
    }
    QDir::setCurrent(previous);
    Global::setClock(nullptr);
}

void BM_StartupFirstRun(benchmark::State &state)
{
    runStartup(state, true);
}
void BM_StartupRegular(benchmark::State &state)
{
    runStartup(state, false);
}
BENCHMARK(BM_StartupFirstRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupRegular)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    TestEnvironment env;
    QApplication app(argc, argv);
    RecordingDialogs dialogs;
    Global::setDialogs(&dialogs);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
