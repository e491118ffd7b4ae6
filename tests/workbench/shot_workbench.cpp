// Writes pictures of the Process, Export and Report windows on the demonstration survey, and
// of the Statistics window on it with one spike added (statistics-spike.png):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/workbench/shot_workbench [folder]
#include "appicons.h"
#include "exportwindow.h"
#include "georeferencefile.h"
#include "global.h"
#include "processwindow.h"
#include "reportwindow.h"
#include "statisticswindow.h"
#include "surveysource.h"
#include "urlopener.h"
#include "widgetdialogs.h"
#include "workbenchhost.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QIcon>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// A host that serves the grid it points at, keeps map controls in memory and gives no parent
// window; main makes two, one per grid.
class ShotHost final : public WorkbenchHost
{
public:
    const SurveyGrid &shownSurvey() const override { return *grid; }
    QString shownSurveyPath() const override { return path; }
    MapControls mapControls() const override { return controls; }
    void applyMapControls(const MapControls &c) override { controls = c; }
    QWidget *hostWindow() override { return nullptr; }

    const SurveyGrid *grid = nullptr;
    QString path;
    MapControls controls;
};

// Reports every URL as opened without opening anything, so the Report window can run with no
// viewer.
class NoViewer final : public UrlOpener
{
public:
    bool open(const QUrl &) override { return true; }
};

// Shows the window and lets pending events run so it is laid out and painted, then saves its grab
// under name in folder. On failure it prints the path and returns false.
bool save(QWidget &window, const QString &folder, const char *name)
{
    window.show();
    QApplication::processEvents();
    const QString file = QDir(folder).filePath(QString::fromLatin1(name));
    if (window.grab().save(file))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return false;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(AppIcons::program()));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    // The survey is copied into a temporary folder, so the side file written beside it stays out
    // of the folder holding the demonstration survey.
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/surveys-XXXXXX"));
    const QString survey = scratch.filePath(QStringLiteral("north field.txt"));
    if (!QFile::copy(QStringLiteral(QUORVANE_DEMO_SURVEY), survey))
        return 1;
    // The origin, cell sizes of 0.5 in both directions and the EPSG code go into the side file.
    // The survey is loaded only after that file is written.
    Georeference geo;
    geo.originEasting = 523040;
    geo.originNorthing = 181320;
    geo.cellH = 0.5;
    geo.cellV = 0.5;
    geo.epsg = 27700;
    GeoreferenceFile side;
    // The side file goes to the path GeoreferenceFile derives from the copied survey. A failed
    // write ends the program with 1.
    if (!side.write(GeoreferenceFile::pathFor(survey), geo))
        return 1;
    SurveySource source;
    if (!source.load(survey, 1))
        return 1;

    WidgetDialogs dialogs;
    Global::setDialogs(&dialogs);
    ShotHost host;
    host.grid = &source.grid();
    host.path = survey;
    host.controls.scale = 2;
    // Scale 2 and offset 5 reach every window through the host's mapControls.
    host.controls.offset = 5;

    int failures = 0;
    ProcessWindow process(host);
    process.refresh();
    // Each tuple gives a step name and values for its first two number fields. After the three
    // steps, destripe is added with whatever its fields then show.
    for (const auto &[name, first, second] :
         {std::tuple{"despike", 3.0, 3.0}, std::tuple{"highpass", 5.0, 0.0},
          std::tuple{"multiply", 2.0, 0.0}}) {
        process.stepChoice()->setCurrentText(QString::fromLatin1(name));
        process.numberField(0)->setValue(first);
        process.numberField(1)->setValue(second);
        process.addStep();
    }
    process.stepChoice()->setCurrentText(QStringLiteral("destripe"));
    process.addStep();
    // Row 3 is destripe, the fourth step. Moving it one place up puts it above multiply, so the
    // row unchecked next is the multiply step.
    process.stepList()->setCurrentRow(3);
    process.moveStep(-1);
    process.stepList()->item(3)->setCheckState(Qt::Unchecked);
    // Each picture that fails to save adds one to the exit code.
    failures += !save(process, folder, "process.png");

    ExportWindow exporter(host);
    exporter.refresh();
    exporter.setFormat(ExportFormat::Png);
    failures += !save(exporter, folder, "export.png");

    NoViewer viewer;
    ReportWindow report(host, viewer);
    report.refresh();
    failures += !save(report, folder, "report-window.png");

    // One reading far above the rest: the bars stay over the survey, the spike is counted.
    SurveyGrid spiked = source.grid();
    // The spike goes into a copy, so the grid the other windows were given is left unchanged.
    spiked.set(70, 40, 511);
    // A second host serves the spiked copy to the Statistics window and copies the first host's
    // controls, so only the grid differs.
    ShotHost spikeHost;
    spikeHost.grid = &spiked;
    spikeHost.path = survey;
    spikeHost.controls = host.controls;
    StatisticsWindow statistics(spikeHost);
    statistics.refresh();
    failures += !save(statistics, folder, "statistics-spike.png");
    // The exit code counts failed writes, from 0 to 4.
    return failures;
}
