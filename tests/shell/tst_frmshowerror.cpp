/*
 * Checks the error window: the advice it picks from an error code and its context, the texts it
 * shows, its fixed layout, that worst-case texts fit their labels, and that the splash window
 * covers the screen with its picture. show() puts a code and context into the shared session
 * state, queues a handler on the recording dialogs that reads four labels and presses OK, and only
 * then runs showModal. init() resets the session before each test and sets both the current and
 * default advice to the startup advice. cleanup() fails any test that left a dialog the recorder
 * counted as unexpected.
 */
#include "erroradvice.h"
#include "frmshowerror.h"
#include "frmsplash.h"
#include "mainloadsequence.h"
#include "recordingdialogs.h"
#include "shellfakes.h"
#include "testenv.h"
#include "textfit.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {
const QString kCorrupted = QStringLiteral("Drive not ready or your disk is corrupted");
const QString kFilePath = QStringLiteral("/home/survey/IMAGING 1.TXT");
} // namespace

class tst_frmShowError : public QObject
{
    Q_OBJECT

    RecordingDialogs m_dialogs;

    // Shows the window for one failure and returns what it showed.
    struct Shown
    {
        // The texts read from Label2, Label3, Label7 and Label1, in that order.
        QString description, number, context, advice;
    };
    // The handler must be queued before showModal, because the exec goes through the recorder; it
    // fills shown by reference while the window is open.
    Shown show(int code, const QString &context)
    {
        SessionState &s = Global::state();
        s.currentError = makeError(code);
        s.errorContext = context;
        Shown shown;
        m_dialogs.onExec([&](QDialog &d) {
            auto &w = static_cast<frmShowError &>(d);
            shown = {w.Label2->text(), w.Label3->text(), w.Label7->text(), w.Label1->text()};
            // Pressing OK ends the modal loop, and the window's result becomes the exec result.
            w.Exit->click();
            return w.result();
        });
        frmShowError::showModal(nullptr);
        return shown;
    }

private slots:
    void initTestCase() { Global::setDialogs(&m_dialogs); }

    void init()
    {
        m_dialogs.clear();
        resetSession();
        // A row that keeps the caller's advice therefore expects startupAdvice().
        Global::state().errorAdvice = Global::state().defaultAdvice = startupAdvice();
    }

    void cleanup() { QCOMPARE(m_dialogs.unexpected, 0); }

    // The code picks the advice, but a context matching PROBLEM in any case overrides it with
    // kCorrupted. For example, 68 with a file path gives "Drive not ready", while 68 while
    // changing drive gives kCorrupted. Code 9 keeps the advice passed in.
    void adviceFollowsTheCodeThenTheContext_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("advice");
        QTest::newRow("6") << 6 << kFilePath << "You appear to have found an excessively large number";
        QTest::newRow("9 keeps the caller's advice")
            << 9 << QStringLiteral("Cannot find ImagingHistory.txt file, or its data is corrupted")
            << startupAdvice();
        QTest::newRow("53") << 53 << kFilePath << "No matching files were found at stated location";
        QTest::newRow("57") << 57 << kFilePath << "There may be something wrong with your disk";
        QTest::newRow("68") << 68 << kFilePath << "Drive not ready";
        QTest::newRow("70") << 70 << kFilePath << "Are you trying to write to a Read-Only disk?";
        QTest::newRow("71") << 71 << kFilePath << "Drive not ready";
        QTest::newRow("75") << 75 << kFilePath << "Are you trying to write to a Read-Only disk?";
        QTest::newRow("76")
            << 76 << kFilePath
            << "File Path not found. If you are in Directory and the filter is On, click it Off";
        QTest::newRow("68 while changing drive")
            << 68 << QStringLiteral("Problem Trying to Change Drive") << kCorrupted;
        QTest::newRow("76 while changing folder")
            << 76 << QStringLiteral("Problem Trying to Change Directory Path") << kCorrupted;
        QTest::newRow("53 allocating the default drive")
            << 53 << QStringLiteral("Problem trying to allocate default drive path") << kCorrupted;
        QTest::newRow("any case of PROBLEM") << 9 << QStringLiteral("pRoBlEm") << kCorrupted;
        // "Probl" is only a prefix of PROBLEM, so code 9 keeps the startup advice.
        QTest::newRow("shorter than PROBLEM") << 9 << QStringLiteral("Probl") << startupAdvice();
    }

    void adviceFollowsTheCodeThenTheContext()
    {
        QFETCH(int, code);
        QFETCH(QString, context);
        QFETCH(QString, advice);
        // The pure choice is checked first, so a mismatch shows whether the choice or the window
        // is at fault.
        QCOMPARE(chooseErrorAdvice(code, context, startupAdvice()), advice);
        const Shown shown = show(code, context);
        QCOMPARE(shown.advice, advice);
        QCOMPARE(shown.context, context);
        QCOMPARE(shown.number, QStringLiteral("Error number %1").arg(code));
        QCOMPARE(shown.description, errorDescription(code));
        // Each shown window beeps once and is the only window executed.
        QCOMPARE(m_dialogs.beeps, 1);
        QCOMPARE(m_dialogs.execWindows, QList<QString>{QStringLiteral("frmShowError")});
    }

    // A "\r" left in the advice is shown as a line break. Afterwards the advice falls back to the
    // default and the context is emptied, so the next failure starts clean.
    void aRetryPromptLeftInTheAdviceIsShownOnceThenForgotten()
    {
        SessionState &s = Global::state();
        s.errorAdvice = QStringLiteral("Drive not ready for\r") + kFilePath;
        QCOMPARE(show(9, kFilePath).advice, QStringLiteral("Drive not ready for\n") + kFilePath);
        QCOMPARE(s.errorAdvice, s.defaultAdvice);
        QCOMPARE(s.errorContext, QString());
    }

    void twoFailuresInARowEachShowTheirOwnContext()
    {
        SessionState &s = Global::state();
        s.errorAdvice = QStringLiteral("first advice");
        const Shown first = show(76, QStringLiteral("/first/path"));
        const Shown second = show(9, QStringLiteral("second operation"));
        QCOMPARE(first.context, QStringLiteral("/first/path"));
        QCOMPARE(second.context, QStringLiteral("second operation"));
        // The second window shows startupAdvice rather than "first advice", because the first
        // showing reset the advice to the default that init() set.
        QCOMPARE(second.advice, startupAdvice());
        QCOMPARE(m_dialogs.beeps, 2);
    }

    void layoutMatchesTheDesign()
    {
        frmShowError w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Quorvane Error Message"));
        QCOMPARE(w.size(), QSize(370, 297));
        // Neither minimise nor maximise may be offered.
        QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(w.Exit->text(), QStringLiteral("OK"));
        QCOMPARE(w.Exit->geometry(), QRect(264, 12, 97, 25));
        QCOMPARE(w.Label4->text(), QStringLiteral("WINDOWS SYSTEM DETAILS"));
        QCOMPARE(w.Label5->text(), QStringLiteral("QUORVANE DETAILS"));
        QCOMPARE(w.Label1->geometry(), QRect(24, 200, 221, 80));
        QVERIFY(w.Label1->wordWrap());
    }

    void textsFitAndALongPathWrapsAnywhere()
    {
        // A path is one long word: it must break inside, not be cut at both sides.
        const QString path = QStringLiteral(
            "/home/surveyor/Documents/Surveys/2026/Imaging_north_field_grid_B7_second_visit.txt");
        SessionState &s = Global::state();
        s.currentError = makeError(PathFileAccessError);
        s.errorContext = path;
        // Built directly rather than through showModal, because the labels are filled from the
        // session state when the window is constructed.
        frmShowError w;
        QCOMPARE(w.Label7->text(), path);
        // Each label is paired with its longest expected text; INT_MIN gives the widest possible
        // error number.
        const QStringList misfits = textsThatDoNotFit(
            w, {{w.Label1, startupAdvice()},
                {w.Label2, errorDescription(PathFileAccessError)},
                {w.Label3, QStringLiteral("Error number -2147483648")},
                {w.Label7, QStringLiteral("Cannot correctly access Directory Default Drive path  ") + path}});
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
    }

    void splashIsFramelessMaximisedAndFilledByItsPicture()
    {
        frmSplash splash;
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(splash.windowState() & Qt::WindowMaximized);
        // Even where nothing maximises it (no window manager), it covers the screen.
        QCOMPARE(splash.geometry(), splash.screen()->geometry());
        // QTRY, because the picture reaches the contents rectangle only after the maximise and
        // layout events are processed.
        QTRY_COMPARE(splash.Image1->geometry(), splash.contentsRect());
        QVERIFY(!splash.Image1->pixmap().isNull());
        QVERIFY(splash.Image1->hasScaledContents());
    }
};

QUORVANE_TEST_MAIN(tst_frmShowError)
#include "tst_frmshowerror.moc"
