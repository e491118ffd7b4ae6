/*
 * Tests PortState, the logic behind the port menu items and status-bar panels, against a
 * FakePortView that only records what PortState writes to it. init gives each test a fresh
 * SerialPort, published through Global::state().theSerialPort, and a RecordingDialogs object for
 * modal windows. It also sets a slowed clock for the probes; cleanup takes these down in reverse
 * order. Select Port runs through scriptDialog, which takes over the modal exec of frmSetupCom. It
 * records what the dialog offered and what the view showed meanwhile, then clicks as scripted.
 * shown() folds the view and PortState::portEnabled() into one Shown value, so a whole state
 * compares at once against kDisabled or enabledOn(n).
 */
#include "frmsetupcom.h"
#include "global.h"
#include "portstate.h"
#include "portstateview.h"
#include "ptyport.h"
#include "recordingdialogs.h"
#include "serialport.h"
#include "sessionstate.h"
#include "testenv.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// Each setter stores into a public field that the tests read back. dialogOwner returns nullptr, so
// dialogs opened through this view get no parent.
class FakePortView final : public PortStateView
{
public:
    void setPortMenuCaption(const QString &caption) override { menuCaption = caption; }
    void setPanelText(const QString &key, const QString &text) override { texts[key] = text; }
    QString panelText(const QString &key) const override { return texts.value(key); }
    void setPanelToolTip(const QString &key, const QString &toolTip) override { toolTips[key] = toolTip; }
    void setPanelPicture(const QString &key, bool connected) override { pictures[key] = connected; }
    void startScanTimer() override { timerRunning = true; }
    void stopScanTimer() override { timerRunning = false; }
    QWidget *dialogOwner() override { return nullptr; }

    // The starting caption matches neither "Enable Port" nor "Disable Port", so a match with
    // kDisabled proves that PortState wrote the caption itself.
    QString menuCaption = QStringLiteral("Enable Serial Port");
    QMap<QString, QString> texts;
    QMap<QString, QString> toolTips;
    QMap<QString, bool> pictures;
    bool timerRunning = false;
};

// What a user sees of the port state, in one value for comparing.
struct Shown
{
    QString menu;
    QString com;
    QString status;
    bool connected;
    bool polling;
    qint16 portEnabled;

    bool operator==(const Shown &o) const
    {
        return menu == o.menu && com == o.com && status == o.status && connected == o.connected &&
               polling == o.polling && portEnabled == o.portEnabled;
    }
};

// QtTest prints a Shown through this overload when a QCOMPARE fails; the text is copied with
// qstrdup because QtTest frees it with delete[].
char *toString(const Shown &s)
{
    return qstrdup(QStringLiteral("{%1 | %2 | %3 | %4 | %5 | %6}")
                       .arg(s.menu, s.com, s.status)
                       .arg(s.connected)
                       .arg(s.polling)
                       .arg(s.portEnabled)
                       .toUtf8()
                       .constData());
}

// portEnabled reads 0 when the port is disabled and -1 when it is enabled.
const Shown kDisabled{
    QStringLiteral("Enable Port"), QString(), QStringLiteral("Serial Port Disabled"), false, false, 0};

Shown enabledOn(int port)
{
    // The trailing space in the status text is part of the exact value expected.
    return Shown{QStringLiteral("Disable Port"),
                 QStringLiteral("COM%1").arg(port),
                 QStringLiteral("Serial Port Ready "),
                 true,
                 true,
                 -1};
}
} // namespace

class tst_PortState : public QObject
{
    Q_OBJECT

private:
    RecordingDialogs m_dialogs;
    SlowClock m_slowClock{10};
    std::unique_ptr<SerialPort> m_port;
    std::unique_ptr<FakePortView> m_view;
    // PortState is built on a reference to *m_view, so cleanup resets m_state before m_view.
    std::unique_ptr<PortState> m_state;

    Shown shown() const
    {
        // The COM panel's picture flag stands for "connected", and the scan timer running stands
        // for "polling".
        return Shown{m_view->menuCaption,
                     m_view->texts.value(kComPanel),
                     m_view->texts.value(kStatusPanel),
                     m_view->pictures.value(kComPanel),
                     m_view->timerRunning,
                     m_state->portEnabled()};
    }

    // Scripts the next Select Port dialog: records what it offered, then picks port
    // `choose` (0: no choice) and leaves by `button` (nullptr: closed by the frame).
    struct Offer
    {
        // These defaults fail the checks the tests make once the dialog has run. For example,
        // portOpenMeanwhile stays true and fails !offer.portOpenMeanwhile if the hook never fired.
        qint16 port = -1;
        QList<bool> enabled;
        int selected = 0;
        bool noteShown = false;
        Shown shownMeanwhile;
        bool portOpenMeanwhile = true;
    };
    // button is a pointer to a member, so one helper can press OK or Cancel on a dialog instance
    // that does not exist yet.
    void scriptDialog(Offer &offer, int choose, QPushButton *frmSetupCom::*button)
    {
        // The recorder calls this in place of the modal loop, after the dialog has probed, so the
        // enabled flags read here are the probe's results.
        m_dialogs.onExec([this, &offer, choose, button](QDialog &d) {
            auto &dlg = static_cast<frmSetupCom &>(d);
            offer.port = dlg.Port;
            for (int i = 1; i <= 8; ++i) {
                offer.enabled << dlg.optCom[i]->isEnabled();
                if (dlg.optCom[i]->isChecked())
                    offer.selected = i;
            }
            offer.noteShown = !dlg.lblNote->isHidden();
            offer.shownMeanwhile = shown();
            offer.portOpenMeanwhile = m_port->isOpen();
            if (choose)
                dlg.optCom[choose]->click();
            if (button)
                (dlg.*button)->click();
            // The dialog's own result becomes the value that exec would have returned to
            // PortState.
            return dlg.result();
        });
    }

private slots:
    void init()
    {
        mapAllPortsAbsent();
        m_dialogs.clear();
        Global::setDialogs(&m_dialogs);
        // The probes wait on the program's clock; slowed down, the modems played by test
        // threads answer in time even on a busy machine.
        Global::setClock(&m_slowClock);
        m_port = std::make_unique<SerialPort>();
        // The port is published in the session before PortState is built on the view.
        Global::state().theSerialPort = m_port.get();
        Global::state().baudRate = 115200;
        // Every test starts with COM1 as the stored port.
        Global::state().portNumber = 1;
        m_view = std::make_unique<FakePortView>();
        m_state = std::make_unique<PortState>(*m_view);
    }

    void cleanup()
    {
        QCOMPARE(m_dialogs.unexpected, 0);
        QVERIFY(m_dialogs.messages.isEmpty()); // the port state never shows a box
        Global::setClock(nullptr);
        m_state.reset();
        m_view.reset();
        // The global pointer is cleared before the port is freed, so it never refers to a deleted
        // object.
        Global::state().theSerialPort = nullptr;
        m_port.reset();
    }

    void enablingAnAbsentPortLeavesItDisabled()
    {
        Global::state().portNumber = 3;
        // readyTicks is set nonzero so that its reset on a successful open is visible; here COM3
        // is absent and the open fails.
        m_state->setReadyTicks(7);
        m_state->mnuPortReady_Click();
        QCOMPARE(shown(), kDisabled);
        QVERIFY(!m_port->isOpen());
        // The tooltip names the device that was tried, even when the open failed.
        QVERIFY(m_view->toolTips.value(kComPanel).endsWith(QStringLiteral("absent-device-3")));
    }

    void toggleOpensAndClosesThePort()
    {
        PtyPort pty;
        pty.mapTo(1);
        m_state->setReadyTicks(7);
        m_state->mnuPortReady_Click();
        QCOMPARE(shown(), enabledOn(1));
        // A successful open resets readyTicks from 7 to 0.
        QCOMPARE(m_state->readyTicks(), qint16(0));
        QVERIFY(m_port->isOpen());
        QCOMPARE(m_view->toolTips.value(kComPanel), pty.path());

        m_state->mnuPortReady_Click();
        QCOMPARE(shown(), kDisabled);
        QVERIFY(!m_port->isOpen());
    }

    void doubleClickOnAnyPanelToggles_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::newRow("Status") << "Status";
        QTest::newRow("COM") << "COM";
        QTest::newRow("Time") << "Time";
    }
    void doubleClickOnAnyPanelToggles()
    {
        QFETCH(QString, panel);
        PtyPort pty;
        pty.mapTo(1);
        m_state->mnuPortReady_Click();
        QCOMPARE(shown(), enabledOn(1));
        // Each panel name toggles the port the same way as the menu item does.
        m_state->StatusBar_PanelDblClick(panel);
        QCOMPARE(shown(), kDisabled);
        QVERIFY(!m_port->isOpen());
        m_state->StatusBar_PanelDblClick(panel);
        QCOMPARE(shown(), enabledOn(1));
        QVERIFY(m_port->isOpen());
    }

    void selectPortCancelRestoresThePreviousState_data()
    {
        QTest::addColumn<bool>("enabledBefore");
        QTest::addColumn<bool>("byFrame");
        QTest::newRow("enabled, Cancel") << true << false;
        QTest::newRow("enabled, frame") << true << true;
        QTest::newRow("disabled, Cancel") << false << false;
        QTest::newRow("disabled, frame") << false << true;
    }
    void selectPortCancelRestoresThePreviousState()
    {
        QFETCH(bool, enabledBefore);
        QFETCH(bool, byFrame);
        PtyPort pty1, pty2;
        pty1.mapTo(1);
        pty2.mapTo(2);
        if (enabledBefore)
            m_state->mnuPortReady_Click();

        Offer offer;
        // Choosing port 2 and then cancelling must not change the port.
        scriptDialog(offer, 2, byFrame ? nullptr : &frmSetupCom::btnCancel);
        m_state->mnuSelectPort_Click();

        QCOMPARE(m_dialogs.execWindows, QList<QString>{QStringLiteral("frmSetupCom")});
        // While the dialog is open, the port is closed and the view shows it as disabled.
        QCOMPARE(offer.shownMeanwhile, kDisabled);
        QVERIFY(!offer.portOpenMeanwhile);
        // The port in use was closed before the probe, so it is offered like the others.
        QCOMPARE(offer.enabled, (QList<bool>{true, true, false, false, false, false, false, false}));
        // The stored port, COM1, is preselected.
        QCOMPARE(offer.selected, 1);
        QCOMPARE(Global::state().portNumber, qint16(1));
        // After Cancel or a frame close, the port number stays 1 and the state from before the
        // dialog comes back.
        QCOMPARE(shown(), enabledBefore ? enabledOn(1) : kDisabled);
        QCOMPARE(m_port->isOpen(), enabledBefore);
    }

    void selectPortOkOpensTheChosenPort_data()
    {
        QTest::addColumn<bool>("enabledBefore");
        QTest::newRow("disabled before") << false;
        QTest::newRow("enabled before") << true;
    }
    void selectPortOkOpensTheChosenPort()
    {
        QFETCH(bool, enabledBefore);
        PtyPort pty1, pty2;
        pty1.mapTo(1);
        pty2.mapTo(2);
        if (enabledBefore)
            m_state->mnuPortReady_Click();

        Offer offer;
        scriptDialog(offer, 2, &frmSetupCom::btnOK);
        m_state->mnuSelectPort_Click();

        QCOMPARE(Global::state().portNumber, qint16(2));
        // OK opens the chosen port whether the port was enabled beforehand or not.
        QCOMPARE(shown(), enabledOn(2));
        QCOMPARE(m_port->Port(), quint8(2));
        QCOMPARE(m_view->toolTips.value(kComPanel), pty2.path());
    }

    void storedAbsentPortIsOfferedWithNoChoice()
    {
        PtyPort pty1;
        pty1.mapTo(1);
        Global::state().portNumber = 3;
        Offer offer;
        scriptDialog(offer, 0, &frmSetupCom::btnOK);
        m_state->mnuSelectPort_Click();

        // The stored absent port is still handed to the dialog, with no option checked. OK without
        // a choice keeps 3, and the port stays disabled because COM3 cannot be opened.
        QCOMPARE(offer.port, qint16(3));
        QCOMPARE(offer.selected, 0);
        QCOMPARE(Global::state().portNumber, qint16(3));
        QCOMPARE(shown(), kDisabled);
    }

    void storedPort0OffersPort1()
    {
        PtyPort pty1;
        pty1.mapTo(1);
        Global::state().portNumber = 0;
        Offer offer;
        scriptDialog(offer, 0, &frmSetupCom::btnOK);
        m_state->mnuSelectPort_Click();

        // A stored port of 0 reaches the dialog as 1, so COM1 is preselected and OK enables it.
        QCOMPARE(offer.port, qint16(1));
        QCOMPARE(offer.selected, 1);
        QCOMPARE(Global::state().portNumber, qint16(1));
        QCOMPARE(shown(), enabledOn(1));
    }

    void unusablePortsAreDisabledWithTheNote_data()
    {
        QTest::addColumn<QList<int>>("free");
        QTest::addColumn<QList<int>>("modems");
        QTest::addColumn<bool>("noteShown");
        // Free ports are mapped ptys; modem ports are mapped too, and their master side answers
        // "OK\r\n". Only the free ports may be enabled: in the row with a modem on 5, only the
        // fifth flag is false. The note shows whenever any option is disabled.
        QTest::newRow("two free, six absent") << QList<int>{3, 8} << QList<int>{} << true;
        QTest::newRow("all free") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << QList<int>{} << false;
        QTest::newRow("a modem answers on 5") << QList<int>{1, 2, 3, 4, 6, 7, 8} << QList<int>{5} << true;
    }
    void unusablePortsAreDisabledWithTheNote()
    {
        QFETCH(QList<int>, free);
        QFETCH(QList<int>, modems);
        QFETCH(bool, noteShown);
        std::vector<std::unique_ptr<PtyPort>> ptys;
        std::vector<std::unique_ptr<ModemAnswerer>> answerers;
        for (int n : free + modems) {
            ptys.push_back(std::make_unique<PtyPort>());
            ptys.back()->mapTo(n);
            if (modems.contains(n))
                answerers.push_back(std::make_unique<ModemAnswerer>(ptys.back()->master(), "OK\r\n"));
        }
        QList<bool> expected;
        for (int n = 1; n <= 8; ++n)
            expected << free.contains(n);

        Offer offer;
        scriptDialog(offer, 0, &frmSetupCom::btnCancel);
        m_state->mnuSelectPort_Click();
        QCOMPARE(offer.enabled, expected);
        QCOMPARE(offer.noteShown, noteShown);
    }

    void toggleWhileTheDialogProbesIsIgnored()
    {
        // The probe serves events before the dialog is modal; a click on the port menu item
        // then must not open the port behind the command's back.
        PtyPort pty;
        pty.mapTo(1);
        // The zero-delay timer fires at the first event processing, which happens inside the
        // probe.
        QTimer::singleShot(0, [this] { m_state->mnuPortReady_Click(); });
        Offer offer;
        scriptDialog(offer, 0, &frmSetupCom::btnCancel);
        m_state->mnuSelectPort_Click();
        // COM1 was still probed as free, so the toggle did not open it behind the probe's back.
        QCOMPARE(offer.enabled.value(0), true);
        QCOMPARE(shown(), kDisabled);
        QVERIFY(!m_port->isOpen());
    }

    void aModalWindowWithThePortClosedRestoresIt()
    {
        PtyPort pty;
        pty.mapTo(1);
        m_state->mnuPortReady_Click();

        const qint16 was = m_state->suspendPort();
        // suspendPort closes an enabled port and returns -1; passing that to resumePort reopens
        // COM1.
        QCOMPARE(was, qint16(-1));
        QCOMPARE(shown(), kDisabled);
        QVERIFY(!m_port->isOpen());
        m_state->resumePort(was);
        QCOMPARE(shown(), enabledOn(1));

        // Disabled before: stays disabled.
        m_state->mnuPortReady_Click();
        // When the port was disabled, the value from suspendPort makes resumePort leave it
        // disabled.
        m_state->resumePort(m_state->suspendPort());
        QCOMPARE(shown(), kDisabled);
    }

    void aLineThatHangsUpIsShownDisabledAndCanBeEnabledAgain()
    {
        // COM1 names a link, as a device name that stays while adapters come and go.
        const QString device = QDir::current().filePath(QStringLiteral("ttyCOM1"));
        QFile::remove(device);
        mapPort(1, device);
        auto pty = std::make_unique<PtyPort>();
        // COM1 is mapped to the link, and the link points at the pty's path.
        QVERIFY(QFile::link(pty->path(), device));
        m_state->mnuPortReady_Click();
        QCOMPARE(shown(), enabledOn(1));

        // The adapter is pulled out: every read of the line comes back empty.
        pty->hangUp();
        // QTRY waits for the port to notice the hang-up and close itself, with no action from the
        // user.
        QTRY_VERIFY(!m_port->isOpen());
        QCOMPARE(shown(), kDisabled);
        QVERIFY(m_port->lineLost());
        QVERIFY(m_view->toolTips.value(kComPanel).contains(QStringLiteral("hung up")));
        // Once the line is lost, LookForData reports no data.
        QVERIFY(!m_port->LookForData());

        // Plugged in again: the user enables the port and it reads again.
        pty = std::make_unique<PtyPort>();
        // The same device name now points at a new pty.
        QVERIFY(QFile::remove(device) && QFile::link(pty->path(), device));
        m_state->mnuPortReady_Click();
        QCOMPARE(shown(), enabledOn(1));
        // Enabling the port again clears lineLost.
        QVERIFY(!m_port->lineLost());
        QVERIFY(pty->send("x"));
        QTRY_VERIFY(m_port->LookForData());
        // The tooltip shows the link's path, not the pty it points at.
        QCOMPARE(m_view->toolTips.value(kComPanel), device);
    }

    void aPortGoneMeanwhileIsShownDisabled()
    {
        {
            // The pty lives only in this scope, so it is gone when the final checks run.
            PtyPort pty;
            pty.mapTo(1);
            m_state->mnuPortReady_Click();
            QCOMPARE(shown(), enabledOn(1));
            const qint16 was = m_state->suspendPort();
            // Every port is absent between suspendPort and resumePort, so resumePort cannot reopen
            // COM1 and shows the port as disabled.
            mapAllPortsAbsent();
            m_state->resumePort(was);
        }
        QCOMPARE(shown(), kDisabled);
        QVERIFY(!m_port->isOpen());
    }
};

QUORVANE_TEST_MAIN(tst_PortState)
#include "tst_portstate.moc"
