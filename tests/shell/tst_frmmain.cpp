#include "fakeclock.h"
#include "frmmain.h"
#include "global.h"
#include "mainmapwidget.h"
#include "panelstatusbar.h"
#include "recordingdialogs.h"
#include "sessionstate.h"
#include "shapewidget.h"
#include "testenv.h"

#include <QtTest>
#include <QtWidgets>

#include <cmath>

namespace {
// A made-up resistance survey: a gentle background, two wall lines, a ditch and some pits.
void fillDemoSurvey(SurveyGrid &grid)
{
    grid.clear();
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h) {
            double x = 14 + 4 * std::sin(h / 9.0) * std::cos(v / 7.0) + ((h * 7 + v * 13) % 5) * 0.6;
            if ((h >= 6 && h <= 7 && v >= 3 && v <= 16) || (v >= 3 && v <= 4 && h >= 6 && h <= 15))
                x += 14;
            if (std::abs(h - v - 2) <= 1)
                x -= 8;
            if ((h - 14) * (h - 14) + (v - 12) * (v - 12) <= 3)
                x += 20;
            grid.set(v, h, std::round(x));
        }
}

void startValues()
{
    SessionState &s = Global::state();
    s = SessionState{};
    s.zoomFactor = 1;
    s.colourTable.fill();
    for (int slot = 0; slot <= 1; ++slot) {
        s.slotFilePath[slot] = kNoFileSelectedYet;
        s.slotFileName[slot] = kNoFileSelectedYet;
    }
    s.currentDrive = QStringLiteral("/");
    s.activeSlot = 1;
    s.savedSlot = 2;
}
} // namespace

class tst_frmMain : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dialogs.clear();
        Global::setDialogs(&m_dialogs);
        Global::setClock(&m_clock);
        startValues();
        m_window = new frmMain;
        m_window->buildLegends();
        m_window->setAxisToolTips();
        m_window->Option1[2]->setChecked(true);
    }

    void cleanup()
    {
        delete m_window;
        QCOMPARE(m_dialogs.unexpected, 0);
    }

    void screenshot()
    {
        frmMain &w = *m_window;
        fillDemoSurvey(Global::state().surveyGrid);
        Global::state().slotFileName[1] = QStringLiteral("Imaging 14-05-2026 10-22.txt");
        w.Label6->setText(QStringLiteral("Quorvane survey = ") + Global::state().slotFileName[1]);
        w.setPanelText(QStringLiteral("COM"), QStringLiteral("COM1"));
        w.setPanelPicture(QStringLiteral("COM"), w.picConnected->pixmap());
        w.VScroll1->setValue(0);
        w.HScroll1->setValue(0);
        w.Label13->setText(QStringLiteral("Survey location: Vert 0 to 19  Horiz 0 to 19"));
        w.PlotIt_Click();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseMove(w.mapCells, w.Label5[67]->rect().center());
        const QImage shot = w.grab().toImage();
        QCOMPARE(shot.width(), frmMain::ClientWidth);
        const QString path = qEnvironmentVariable("QUORVANE_SCREENSHOT");
        if (!path.isEmpty())
            QVERIFY(shot.save(path));
    }

private:
    RecordingDialogs m_dialogs;
    FakeClock m_clock;
    frmMain *m_window = nullptr;
};

QUORVANE_TEST_MAIN(tst_frmMain)
#include "tst_frmmain.moc"
