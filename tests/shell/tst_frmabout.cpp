/*
 * Tests the About window: its fixed texts, size and picture, the Ctrl+Shift click on the picture
 * that opens the download options, and the About command's handling of the serial port around the
 * modal window. RecordingDialogs is installed once as the global dialog provider. Each test
 * scripts what exec returns through onExec, and cleanup fails if a dialog came up that no script
 * expected. FakePortHost records the port calls in order, so a test compares the whole sequence,
 * and init puts baud rate 115200 and format 2 in both the session and the stored settings.
 */
#include "frmabout.h"
#include "frmdownloadoption.h"
#include "global.h"
#include "recordingdialogs.h"
#include "sessionstate.h"
#include "settingsstore.h"
#include "testenv.h"
#include "textfit.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {
// The main window's port state as the About command sees it.
class FakePortHost final : public AboutPortHost
{
public:
    bool portEnabled() const override { return enabled; }
    void clearPortEnabled() override
    {
        // clearPortEnabled and ShowPortDisabled both clear enabled, so after the closing steps the
        // host always reads as disabled.
        calls << "clearPortEnabled";
        enabled = false;
    }
    void CloseSerialPort() override { calls << "CloseSerialPort"; }
    void ShowPortDisabled() override
    {
        calls << "ShowPortDisabled";
        enabled = false;
    }
    void mnuPortReady_Click() override
    {
        // Records the baud rate in the session at the moment of reopening, which shows the speed
        // the reopened port uses. enabled then takes canOpen, so a test can make the reopen fail.
        calls << QStringLiteral("mnuPortReady_Click at %1").arg(Global::state().baudRate);
        enabled = canOpen;
    }

    bool enabled = false;
    bool canOpen = true;
    QStringList calls;
};
} // namespace

class tst_frmAbout : public QObject
{
    Q_OBJECT

    RecordingDialogs m_dialogs;

private slots:
    void initTestCase() { Global::setDialogs(&m_dialogs); }
    void init()
    {
        m_dialogs.clear();
        // Each test starts from the same speed and format, in memory and in the stored settings,
        // because the options test changes both.
        Global::state().baudRate = 115200;
        Global::state().downloadFormat = 2;
        SettingsStore::store("DownloadOption", "Opt", "2");
        SettingsStore::store("Global", "BaudRate", "115200");
    }
    // Any exec that no onExec script answered counts as unexpected and fails the test here.
    void cleanup() { QCOMPARE(m_dialogs.unexpected, 0); }

    void showsNameMakerAndVersion()
    {
        frmAbout about;
        QCOMPARE(about.windowTitle(), QString("About Quorvane"));
        QCOMPARE(about.lblVersion->text(), QString("Version 2.0 Build 4"));
        QCOMPARE(about.Label1->text(), QString("Quorvane"));
        QCOMPARE(about.lblCompany->text(), QString("Brantmoor"));
        QCOMPARE(about.size(), QSize(306, 117));
        QCOMPARE(about.Image1->geometry(), QRect(12, 16, 64, 64));
        QVERIFY(!about.Image1->pixmap().isNull());
    }

    void textsFitTheirControls()
    {
        frmAbout about;
        const QStringList misfits = textsThatDoNotFit(about);
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
    }

    void serviceGestureNeedsTheExactKeys_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        // Only the exact pair Ctrl+Shift opens the options window; a missing key or an extra Alt
        // does not.
        QTest::newRow("Ctrl+Shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
        QTest::newRow("no key") << int(Qt::NoModifier) << false;
        QTest::newRow("Shift") << int(Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl") << int(Qt::ControlModifier) << false;
        QTest::newRow("Alt") << int(Qt::AltModifier) << false;
        QTest::newRow("Ctrl+Alt") << int(Qt::ControlModifier | Qt::AltModifier) << false;
        QTest::newRow("Shift+Alt") << int(Qt::ShiftModifier | Qt::AltModifier) << false;
        QTest::newRow("Ctrl+Shift+Alt")
            << int(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier) << false;
    }

    void serviceGestureNeedsTheExactKeys()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        frmAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QWidget *owner = nullptr;
        // Only rows that expect the window get a script. In the other rows any exec is unexpected,
        // and cleanup fails.
        if (opens) // any other window would be unexpected
            m_dialogs.onExec([&](QDialog &d) {
                owner = d.parentWidget();
                return int(QDialog::Rejected);
            });
        QTest::mousePress(about.Image1, Qt::LeftButton, Qt::KeyboardModifiers(modifiers));
        // A second press with the same keys on lblVersion must open nothing, so the list holds at
        // most the one window from the picture.
        QTest::mousePress(about.lblVersion, Qt::LeftButton,
                          Qt::KeyboardModifiers(modifiers)); // not the picture
        QCOMPARE(m_dialogs.execWindows, opens ? QStringList({"frmDownloadOption"}) : QStringList());
        // The options window must be owned by the About window.
        QCOMPARE(owner, opens ? &about : nullptr);
    }

    void aboutCommandClosesThePortAndOpensItAgain_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("enabledAfter");
        // These steps come first in every row, even when the port was already disabled. Only the
        // reopening after exec depends on the earlier state.
        const QStringList closing = {"clearPortEnabled", "CloseSerialPort", "ShowPortDisabled",
                                     "exec frmAbout"};
        // An enabled port is shown disabled again and then reopened at the stored speed, 115200.
        QTest::newRow("enabled") << true << true
                                 << closing +
                                        QStringList({"ShowPortDisabled", "mnuPortReady_Click at 115200"})
                                 << true;
        // The reopen is attempted, but canOpen is false, so the port stays disabled.
        QTest::newRow("enabled, port gone")
            << true << false << closing + QStringList({"ShowPortDisabled", "mnuPortReady_Click at 115200"})
            << false;
        QTest::newRow("disabled stays disabled") << false << true << closing << false;
    }

    void aboutCommandClosesThePortAndOpensItAgain()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, canOpen);
        QFETCH(QStringList, after);
        QFETCH(bool, enabledAfter);
        FakePortHost host;
        host.enabled = enabled;
        host.canOpen = canOpen;
        // Logging the exec into host.calls puts the modal About window in its place between the
        // port calls.
        m_dialogs.onExec([&](QDialog &d) {
            host.calls << "exec " + d.objectName();
            return int(QDialog::Rejected);
        });
        QWidget owner;
        frmAbout::mnuAbout_Click(&owner, host);
        QCOMPARE(host.calls, after);
        QCOMPARE(host.enabled, enabledAfter);
    }

    void newSpeedTakesEffectWhenThePortReopens()
    {
        FakePortHost host;
        host.enabled = true;
        // Scripts are used in exec order: this one answers the About window and opens the options
        // window from inside it with the Ctrl+Shift click on the picture.
        m_dialogs.onExec([&](QDialog &about) {
            auto *image = about.findChild<QLabel *>("Image1");
            about.show();
            QTest::mousePress(image, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
            about.hide();
            return int(QDialog::Rejected);
        });
        // The second script answers the options window. It chooses the second format and the first
        // speed, which the test expects to be 9600, then clicks OK.
        m_dialogs.onExec([&](QDialog &d) {
            auto &options = static_cast<frmDownloadOption &>(d);
            options.show();
            QTest::mouseClick(options.optFormat[1], Qt::LeftButton);
            QTest::mouseClick(options.optBaudRate[0], Qt::LeftButton);
            // The Yes and Ok replies are queued before the click, because the OK handler asks its
            // questions while the click runs.
            m_dialogs.answer(UserDialogs::Yes);
            m_dialogs.answer(UserDialogs::Ok);
            QTest::mouseClick(options.cmdOK, Qt::LeftButton);
            return options.result();
        });
        QWidget owner;
        frmAbout::mnuAbout_Click(&owner, host);
        QCOMPARE(m_dialogs.execWindows, QStringList({"frmAbout", "frmDownloadOption"}));
        // The reopen after the About window uses the speed chosen inside it, and the chosen format
        // and speed reach both the session and the stored settings.
        QCOMPARE(host.calls.last(), QString("mnuPortReady_Click at 9600"));
        QCOMPARE(int(Global::state().downloadFormat), 1);
        QCOMPARE(SettingsStore::read("DownloadOption", "Opt", ""), QString("1"));
        QCOMPARE(SettingsStore::read("Global", "BaudRate", ""), QString("9600"));
    }
};

QUORVANE_TEST_MAIN(tst_frmAbout)
#include "tst_frmabout.moc"
