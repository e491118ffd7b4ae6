// Writes pictures of Tools > Views on the demonstration survey, one per view (views-*.png):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/workbench/shot_views docs/images
#include "appicons.h"
#include "global.h"
#include "shownsurvey.h"
#include "surveysource.h"
#include "viewswindow.h"
#include "widgetdialogs.h"
#include "workbenchhost.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QSpinBox>
#include <QTest>

#include <cstdio>

namespace {
// A host for the Views window that serves the survey grid it points at, keeps map controls in
// memory and has no parent window.
class ShotHost final : public WorkbenchHost
{
public:
    // Dereferences grid without a check, so grid must be set before the window asks for the
    // survey.
    const SurveyGrid &shownSurvey() const override { return *grid; }
    QString shownSurveyPath() const override { return path; }
    MapControls mapControls() const override { return controls; }
    void applyMapControls(const MapControls &c) override { controls = c; }
    QWidget *hostWindow() override { return nullptr; }

    // main points this at the SurveySource's grid, so the source must outlive the window.
    const SurveyGrid *grid = nullptr;
    QString path;
    MapControls controls;
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(AppIcons::program()));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    SurveySource source;
    // Ends with exit code 1 when the survey cannot be loaded, before any picture is written.
    if (!source.load(QStringLiteral(QUORVANE_DEMO_SURVEY), 1))
        return 1;
    WidgetDialogs dialogs;
    Global::setDialogs(&dialogs);
    ShotHost host;
    host.grid = &source.grid();
    // Only a name for the window to show; no file at this path is read here.
    host.path = QStringLiteral("north field.txt");
    host.controls.scale = 2;
    ShownSurvey shown;
    ViewsWindow window(host, shown);
    window.resize(900, 720);
    window.show();
    // The window is refreshed and then waited on until exposed, so the canvas has its size and the
    // controller its scale before the click position is computed.
    window.refresh();
    QTest::qWaitForWindowExposed(&window);
    // The profiles through the eastern pit.
    const ViewsController &c = window.controller();
    // The survey point (53.5, 60.5) becomes a canvas pixel as offset plus point times scale; with
    // offset (10, 10) and scale 4, for example, the click lands at (224, 252).
    QTest::mouseClick(window.canvas(), Qt::LeftButton, Qt::NoModifier,
                      (c.offset() + QPointF(53.5, 60.5) * c.scale()).toPoint());
    window.findChild<QSpinBox *>(QStringLiteral("every"))->setValue(2);
    window.findChild<QCheckBox *>(QStringLiteral("hidden"))->setChecked(true);
    int failures = 0;
    const char *names[] = {"views-colour.png", "views-relief.png", "views-colour-relief.png",
                           "views-traces.png", "views-contours.png"};
    auto *mode = window.findChild<QComboBox *>(QStringLiteral("viewMode"));
    // Mode index i is paired with names[i], so the names must follow the order of the viewMode
    // box's five items.
    for (int i = 0; i < 5; ++i) {
        mode->setCurrentIndex(i);
        // Lets the window repaint in the new mode before it is grabbed.
        QApplication::processEvents();
        const QString file = QDir(folder).filePath(QLatin1String(names[i]));
        if (!window.grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            ++failures;
        }
    }
    // The exit code is the number of pictures that could not be written, 0 when all five were
    // saved.
    return failures;
}
