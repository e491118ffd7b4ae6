// Runs without OpenGL (the offscreen platform): the plot window must say so, not crash.
#include "chartview.h"
#include "frm3d.h"
#include "global.h"
#include "recordingdialogs.h"
#include "sessionstate.h"
#include "testenv.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

// Test class that runs the 3-D plot window on the offscreen platform and checks that the window
// shows a notice instead of a chart.
class tst_frm3DWithoutOpenGL : public QObject
{
    Q_OBJECT

private:
    RecordingDialogs m_dialogs;

private slots:
    void initTestCase()
    {
        // The test only makes sense under the offscreen platform, so it fails here if another
        // platform was chosen.
        QCOMPARE(QGuiApplication::platformName(), QString("offscreen"));
        // Sends the program's dialogs to the recorder, so the test can count them and answer them
        // without showing them.
        Global::setDialogs(&m_dialogs);
        SessionState &s = Global::state();
        // Fills a 10 by 10 grid (V and H 0..9) with values 1 + v*h, so a full rebuild should give
        // 10 rows.
        for (int v = 0; v < 10; ++v)
            for (int h = 0; h < 10; ++h)
                s.surveyGrid.set(v, h, 1 + v * h);
    }

    void windowShowsANotice()
    {
        frm3D w;
        // The chained assignment sets both the data bounds and the view bounds to 9.
        w.maxrow = w.ViewMaxRow = 9;
        w.maxcol = w.ViewMaxCol = 9;
        w.RefreshPlot();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.Pe3do1->hasChart());
        const auto *notice = w.Pe3do1->findChild<QLabel *>("noOpenGLNotice");
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->text(), ChartView::noOpenGLText());
        // The rebuild still happens; only the drawing is missing.
        QCOMPARE(w.Pe3do1->state().rows, 10);
        QVERIFY(w.Pe3do1->renderImage(QSize(100, 100)).isNull());

        QTest::mouseClick(w.cmdRefresh, Qt::LeftButton);
        // Queues an Ok answer for the message box that PRINT raises, so the recorder does not
        // count it as unexpected.
        m_dialogs.answer(UserDialogs::Ok);
        QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
        // Only one message is recorded, so the REFRESH click above raised none.
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(m_dialogs.messages.first().text, ChartView::noOpenGLText());
        QVERIFY(m_dialogs.execWindows.isEmpty()); // no print dialog
        QCOMPARE(m_dialogs.unexpected, 0);
    }
};

QUORVANE_TEST_MAIN(tst_frm3DWithoutOpenGL)
#include "tst_frm3d_nogl.moc"
