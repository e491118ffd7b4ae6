// Writes pictures of the zoom window with a made-up survey at magnification 1 and 5.5:
//   xvfb-run -a build/tests/views/shot_zoom [folder]
#include "colourtable.h"
#include "frmfullgrid.h"
#include "global.h"
#include "sessionstate.h"
#include "widgetdialogs.h"
#include "zoomwindowholder.h"

#include <QApplication>
#include <QDir>
#include <QSlider>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <random>

namespace {
// A resistance survey of a field: a gentle trend with noise, a ring ditch (low), the walls
// of a building (high) and a modern pipe running across.
void makeSurvey(SurveyGrid &grid)
{
    std::mt19937 random(1234);
    std::normal_distribution<double> noise(0.0, 1.2);
    for (int v = 0; v < 128; ++v) {
        for (int h = 0; h < 128; ++h) {
            double r = 17 + 4 * std::sin(v / 23.0) + 3 * std::cos(h / 31.0) + noise(random);
            const double ring = std::hypot(v - 40.0, h - 38.0);
            if (std::abs(ring - 18) < 2.5)
                r -= 9;
            const bool wallV = (v >= 70 && v <= 104) && (h == 74 || h == 75 || h == 101 || h == 102);
            const bool wallH =
                (h >= 74 && h <= 102) && (v == 70 || v == 71 || v == 103 || v == 104 || v == 86);
            if (wallV || wallH)
                r += 14;
            if (std::abs(v - (0.35 * h + 10)) < 1.0)
                r += 10;
            // Readings come with one decimal.
            grid.set(v, h, std::max(5.0, std::round(r * 10) / 10));
        }
    }
    // The walk stopped short on the last lines.
    for (int v = 120; v < 128; ++v)
        for (int h = 90; h < 128; ++h)
            grid.set(v, h, 0);
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    WidgetDialogs dialogs;
    Global::setDialogs(&dialogs);
    SessionState &s = Global::state();
    s.colourTable.fill();
    s.colourTable.fillLegendScales();
    s.zoomFactor = 1;
    s.zoomScaleOption = ColourTable::ColourBands;
    s.activeSlot = 0;
    s.slotFilePath[0] = QStringLiteral("/home/surveyor/Imaging field 3.txt");
    makeSurvey(s.surveyGrid);

    QWidget mainWindow;
    ZoomWindowHolder holder(&mainWindow, [] {});
    holder.FullGrid_Click();
    frmFullGrid &zoom = *holder.existing();

    int failures = 0;
    const auto shoot = [&](const QString &name) {
        QApplication::processEvents();
        const QString path = QDir(folder).filePath(name);
        if (zoom.grab().save(path))
            std::printf("%s\n", qPrintable(path));
        else
            ++failures;
    };
    zoom.Zoomer->setValue(1);
    shoot(QStringLiteral("zoom-1.png"));
    // Centre on a corner of the building and magnify fully.
    zoom.Slider2->setValue(100);
    zoom.Slider3->setValue(100);
    zoom.Zoomer->setValue(10);
    shoot(QStringLiteral("zoom-10.png"));
    return failures == 0 ? 0 : 1;
}
