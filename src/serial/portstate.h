#pragma once

#include <QtGlobal>

class PortStateView;

// The main window's serial port state: enabled (open and polled) or disabled, how it is shown,
// and the commands that switch it. Holds no widget; the window is reached through the view.
class PortState final
{
public:
    explicit PortState(PortStateView &view);
    ~PortState();
    Q_DISABLE_COPY_MOVE(PortState)

    // -1 while the port is enabled, else 0.
    qint16 portEnabled() const { return m_portEnabled; }
    void clearPortEnabled() { m_portEnabled = 0; }
    // Poll ticks since the ready text was last reset; the poll tick counts them.
    qint16 readyTicks() const { return m_readyTicks; }
    void setReadyTicks(qint16 ticks) { m_readyTicks = ticks; }

    // Stops polling and shows the disabled state; does not close the port.
    void ShowPortDisabled();
    // Starts polling and shows the enabled state on the port theSerialPort holds.
    void ShowPortReady();
    // The enabled port's line hung up (its adapter pulled out, say) and the port closed
    // itself: shown disabled like a port that cannot be opened; the port toggle opens it
    // again once the device is back.
    void lineLost();

    // The port toggle (also the first step of the main window's load).
    void mnuPortReady_Click();
    // The Select Port command: runs frmSetupCom modally through Global::dialogs().
    void mnuSelectPort_Click();
    // A double-click on any status bar panel toggles the port.
    void StatusBar_PanelDblClick(const QString &key);

    // For a command that runs a modal window with the port closed (About): remembers and
    // clears portEnabled, closes the port and shows the disabled state. Returns the
    // remembered value for resumePort.
    qint16 suspendPort();
    // Opens the port again when wasEnabled is set (shown disabled if that fails).
    void resumePort(qint16 wasEnabled);

private:
    void portToggle();

    PortStateView &m_view;
    qint16 m_portEnabled = 0;
    qint16 m_readyTicks = 0;
    // Set while the Select Port command runs: its port probe serves window events before
    // the dialog is modal, and a toggle then would fight the command's own.
    bool m_selecting = false;
};
