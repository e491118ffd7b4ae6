/*
 * Switches the serial port between enabled and disabled and shows each state in the main window
 * through PortStateView. portToggle opens or closes the port through the Global serial routines,
 * while ShowPortReady and ShowPortDisabled only repaint and start or stop polling. The Select Port
 * command and suspendPort/resumePort close the port around a modal window and open it again
 * afterwards.
 */
#include "portstate.h"

#include "frmsetupcom.h"
#include "global.h"
#include "portstateview.h"
#include "serialglobal.h"
#include "serialport.h"
#include "sessionstate.h"
#include "userdialogs.h"

#include <QPointer>

PortState::PortState(PortStateView &view) : m_view(view) {}

PortState::~PortState()
{
    // The handler is dropped only if this object registered it; one set by another owner stays.
    if (SerialPort *port = Global::state().theSerialPort)
        port->dropLineLostHandler(this);
}

void PortState::ShowPortDisabled()
{
    m_view.stopScanTimer();
    m_view.setPortMenuCaption(QStringLiteral("Enable Port"));
    m_view.setPanelPicture(kComPanel, false);
    m_view.setPanelText(kComPanel, QString());
    m_view.setPanelToolTip(kComPanel, SerialPort::deviceToolTip(Global::state().portNumber));
    m_view.setPanelText(kStatusPanel, QStringLiteral("Serial Port Disabled"));
    m_portEnabled = 0;
}

void PortState::ShowPortReady()
{
    SerialPort *port = Global::state().theSerialPort;
    const int portNum = port ? port->Port() : 0;
    // The handler is registered on every ready show and replaces any earlier owner's handler.
    if (port)
        port->setLineLostHandler(this, [this] { lineLost(); });
    m_view.startScanTimer();
    m_readyTicks = 0;
    m_view.setPortMenuCaption(QStringLiteral("Disable Port"));
    m_view.setPanelText(kStatusPanel, QStringLiteral("Serial Port Ready "));
    m_view.setPanelText(kComPanel, QStringLiteral("COM") + QString::number(portNum));
    m_view.setPanelToolTip(kComPanel, SerialPort::deviceToolTip(portNum));
    m_view.setPanelPicture(kComPanel, true);
    m_portEnabled = -1;
}

void PortState::lineLost()
{
    // A port already shown disabled, for example while suspended, ignores the loss.
    if (!m_portEnabled)
        return;
    Global::CloseSerialPort();
    ShowPortDisabled();
    const int portNum = Global::state().portNumber;
    // This tooltip is written after ShowPortDisabled, which would otherwise replace it with the
    // plain device tooltip.
    m_view.setPanelToolTip(kComPanel,
                           QStringLiteral("COM%1 (%2) stopped answering: its line hung up. Enable the "
                                          "port again once the device is back.")
                               .arg(portNum)
                               .arg(SerialPort::deviceName(portNum)));
}

void PortState::portToggle()
{
    if (m_portEnabled) {
        Global::CloseSerialPort();
        ShowPortDisabled();
    } else if (Global::OpenSerialPort()) {
        ShowPortReady();
    } else {
        // The disabled state is the whole report of a port that would not open.
        ShowPortDisabled();
    }
}

void PortState::mnuPortReady_Click()
{
    if (!m_selecting)
        portToggle();
}

void PortState::StatusBar_PanelDblClick(const QString &)
{
    mnuPortReady_Click();
}

qint16 PortState::suspendPort()
{
    const qint16 wasEnabled = m_portEnabled;
    m_portEnabled = 0;
    Global::CloseSerialPort();
    ShowPortDisabled();
    return wasEnabled;
}

void PortState::resumePort(qint16 wasEnabled)
{
    if (!wasEnabled)
        return;
    // Clearing the state first makes portToggle take its open branch whatever portEnabled holds
    // now.
    ShowPortDisabled();
    portToggle();
}

void PortState::mnuSelectPort_Click()
{
    if (m_selecting)
        return;
    m_selecting = true;
    const qint16 wasEnabled = suspendPort();

    // Owned by the view's window as well: if that goes first, the pointer learns it.
    QPointer<frmSetupCom> dialog = new frmSetupCom(m_view.dialogOwner());
    dialog->Port = Global::state().portNumber;
    dialog->Form_Load();
    // Form_Load serves events and may have destroyed the dialog, hence the check; deleting the
    // null pointer at the end then does nothing.
    if (dialog)
        Global::dialogs().exec(*dialog);

    const bool chosen = dialog && dialog->ReturnVal == 1;
    // A chosen port is opened even if the port was disabled before the command; a cancel restores
    // the earlier state.
    if (chosen) {
        Global::state().portNumber = dialog->Port;
        ShowPortDisabled();
        portToggle();
    } else {
        resumePort(wasEnabled);
    }
    delete dialog.data();
    m_selecting = false;
}
