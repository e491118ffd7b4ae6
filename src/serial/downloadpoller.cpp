#include "downloadpoller.h"

#include "bytesource.h"
#include "downloadhost.h"
#include "frmdownload.h"
#include "global.h"
#include "sessionstate.h"

#include <QAbstractSlider>
#include <QListWidget>

DownloadPoller::DownloadPoller(DownloadHost &host, ByteSource &port) : m_host(host), m_port(port) {}

DownloadPoller::~DownloadPoller() = default;

void DownloadPoller::portClosed()
{
    if (m_window)
        m_window->portClosed();
}

void DownloadPoller::tmrScanForData_Timer()
{
    m_host.stopScanTimer();
    // A port command may start the timer again while a download serves events; the running
    // download owns the port until it returns, and its own tick restarts the timer.
    if (m_downloading)
        return;

    if (m_port.LookForData()) {
        SessionState &state = Global::state();
        state.zoomResetInProgress = 1;
        const ZoomDownloadControls zoom = m_host.zoomControls();
        zoom.Sync->hide();
        zoom.List1->hide();
        zoom.Slider2->setMaximum(127);
        zoom.Slider2->setMinimum(0);
        zoom.Slider3->setMaximum(127);
        zoom.Slider3->setMinimum(0);
        zoom.Slider1->setValue(1);
        zoom.Slider2->setValue(0);
        zoom.Slider3->setValue(0);
        zoom.Slider4->setValue(0);
        zoom.Zoomer->setValue(5);
        state.zoomResetInProgress = 0;

        m_host.repaintShape1();
        // During the splash the main window is still hidden and cannot take the focus.
        if (m_host.mainWindow()->isVisible())
            m_host.focusCorrection();

        if (!m_window)
            m_window = std::make_unique<frmDownload>(m_host, m_port);
        m_downloading = true;
        m_window->DownLoad();
        m_downloading = false;
    }

    // A port disabled during the download stays disabled: no tick bar, no timer.
    if (!m_host.portEnabled())
        return;
    int ticks = m_host.readyTicks() + 1;
    if (ticks > 0)
        m_host.setStatusText(m_host.statusText() + QLatin1Char('|'));
    if (ticks > TickBarLength) {
        m_host.setStatusText(QStringLiteral("Serial Port Ready "));
        ticks = 0;
    }
    m_host.setReadyTicks(ticks);
    m_host.startScanTimer();
}
