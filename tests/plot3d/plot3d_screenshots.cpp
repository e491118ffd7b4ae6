// Writes pictures of the 3-D plot window for a made-up survey, one per colour scale, and the
// spectrum one printed to a PDF file:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/plot3d/plot3d_screenshots <folder>
#include "frm3d.h"
#include "global.h"
#include "sessionstate.h"
#include "testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPrinter>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <cstdio>

namespace {
// Two mounds and a ditch on a gently sloping, slightly rough field.
void loadField()
{
    SessionState &s = Global::state();
    s.surveyGrid.clear();
    for (int v = 0; v < 60; ++v)
        for (int h = 0; h < 60; ++h) {
            auto bump = [&](double cv, double ch, double r2) {
                return std::exp(-((v - cv) * (v - cv) + (h - ch) * (h - ch)) / r2);
            };
            const double reading = 40 + 0.15 * v + 25 * bump(20, 18, 40) + 15 * bump(42, 40, 70) -
                                   10 * std::exp(-std::pow(h - 0.5 * v - 20, 2) / 12.0) +
                                   0.8 * std::sin(v * 0.9) * std::cos(h * 1.3);
            s.surveyGrid.set(v, h, reading);
        }
    s.dataExtent = computeExtent(s.surveyGrid);
}
} // namespace

int main(int argc, char *argv[])
{
    // Taken before the environment moves into its temporary working folder.
    const QString folder =
        QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath()).absolutePath();
    TestEnvironment env;
    QApplication app(argc, argv);
    QDir().mkpath(folder);
    loadField();

    const char *names[] = {"grey", "spectrum", "redyellow"};
    for (short scale = 0; scale <= 2; ++scale) {
        frm3D window;
        window.mincol = window.ViewMinCol = 0;
        window.maxcol = window.ViewMaxCol = 59;
        window.minrow = window.ViewMinRow = 0;
        window.maxrow = window.ViewMaxRow = 59;
        window.ColorScale = scale;
        window.optSurfacePolyBorders->setChecked(scale == 1);
        window.RefreshPlot();
        window.resize(760, 620);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return 1;
        QTest::qWait(500);
        // The chart is drawn by OpenGL into its own native window: take the screen's pixels.
        const QRect r = window.frameGeometry();
        const QPixmap shot = window.screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
        const QString path = folder + QStringLiteral("/frm3d-%1.png").arg(QLatin1String(names[scale]));
        if (!shot.save(path))
            return 1;
        std::printf("%s\n", qPrintable(path));
        if (scale == 1) {
            // What PRINT puts on paper, as a PDF file.
            QPrinter printer(QPrinter::HighResolution);
            printer.setPageOrientation(QPageLayout::Landscape);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(folder + QStringLiteral("/frm3d-print.pdf"));
            if (!window.printChart(printer))
                return 1;
            std::printf("%s\n", qPrintable(printer.outputFileName()));
        }
        window.close();
    }
    return 0;
}
