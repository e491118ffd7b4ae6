// Draws the mosaic window over a generated site, levelled, as a picture for the README:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/workbench/shot_mosaic docs/images
// gives docs/images/mosaic.png.
#include "global.h"
#include "recordingdialogs.h"
#include "sitecanvas.h"
#include "sitefile.h"
#include "sitefixtures.h"
#include "sitemosaicwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <random>

namespace {
constexpr int Rows = 5, Columns = 8, N = 128;

// A resistance survey of a field: a gentle trend, a ditch running across it, the walls of
// two buildings, a scatter of pits and rough readings.
double field(int r, int c, std::mt19937 &random)
{
    std::normal_distribution<double> noise(0, 0.2);
    double x = 40 + 0.004 * c - 0.006 * r + 3 * std::sin(c * 0.011) * std::cos(r * 0.013);
    if (std::abs((r - 80) - 0.45 * c) < 6)
        x -= 7; // ditch
    for (const QRect &b : {QRect(200, 210, 150, 110), QRect(610, 120, 120, 190)}) {
        const bool walls =
            b.adjusted(-2, -2, 2, 2).contains(c, r) && !b.adjusted(3, 3, -3, -3).contains(c, r);
        if (walls)
            x += 9;
    }
    const int pr = r % 97, pc = c % 131;
    if ((pr - 40) * (pr - 40) + (pc - 60) * (pc - 60) < 20)
        x -= 5; // pit
    return x + noise(random);
}

// The field cut into tiles, each walked on another day (its level raised or lowered).
QString writeSite(const QString &folder)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> level(-4, 4);
    Site site;
    site.name = QStringLiteral("North field");
    for (int tr = 0; tr < Rows; ++tr)
        for (int tc = 0; tc < Columns; ++tc) {
            SiteTile tile;
            tile.file = QStringLiteral("r%1c%2.txt").arg(tr).arg(tc);
            tile.slot = 1;
            tile.row = tr;
            tile.column = tc;
            const double raise = level(random);
            std::vector<std::vector<double>> lines(N, std::vector<double>(N));
            for (int v = 0; v < N; ++v)
                for (int h = 0; h < N; ++h)
                    lines[std::size_t(v)][std::size_t(h)] =
                        std::round((field(tr * N + v, tc * N + h, random) + raise) * 10) / 10;
            if (!sitefixtures::writeSurvey(QDir(folder).filePath(tile.file), lines))
                return {};
            site.tiles.push_back(tile);
        }
    const QString path = QDir(folder).filePath(QStringLiteral("north.qvsite"));
    QString error;
    return writeSiteFile(path, site, &error) ? path : QString();
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: shot_mosaic FOLDER\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString site = writeSite(dir.path());
    if (site.isEmpty())
        return 1;
    RecordingDialogs dialogs;
    Global::setDialogs(&dialogs);

    SiteMosaicWindow w;
    w.resize(1180, 760);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w) || !w.openSiteFile(site))
        return 1;
    dialogs.onExec([](QDialog &) { return int(QDialog::Accepted); });
    w.balanceLevels();
    w.findChild<QComboBox *>(QStringLiteral("scaleBox"))->setCurrentIndex(0);
    w.findChild<QCheckBox *>(QStringLiteral("outlinesBox"))->setChecked(true);
    // Point at a tile so that the read-out shows.
    SiteCanvas *canvas = w.canvas();
    canvas->fitSite();
    const QPointF at = canvas->view().toWindow(QPointF(3 * 128 + 70, 2 * 128 + 40));
    QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &move);
    QTest::qWait(200);
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("mosaic.png"));
    if (!w.grab().save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
