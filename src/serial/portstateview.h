#pragma once

#include <QString>

class QWidget;

// Status bar panels the port state writes, by key.
inline const QString kComPanel = QStringLiteral("COM");
inline const QString kStatusPanel = QStringLiteral("Status");

// What the port state needs of the main window: the port menu item, the status bar panels,
// the poll timer and an owner for the Select Port dialog. frmMain implements it.
class PortStateView
{
public:
    virtual ~PortStateView() = default;

    // Caption of mnuPortReady.
    virtual void setPortMenuCaption(const QString &caption) = 0;
    virtual void setPanelText(const QString &key, const QString &text) = 0;
    virtual QString panelText(const QString &key) const = 0;
    virtual void setPanelToolTip(const QString &key, const QString &toolTip) = 0;
    // The picture of picConnected (true) or picUnconnected (false).
    virtual void setPanelPicture(const QString &key, bool connected) = 0;
    // tmrScanForData.
    virtual void startScanTimer() = 0;
    virtual void stopScanTimer() = 0;
    // Owner of the modal Select Port dialog; may be null.
    virtual QWidget *dialogOwner() = 0;
};
