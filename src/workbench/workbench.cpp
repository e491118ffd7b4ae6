/*
 * Opens the Tools windows, each made on first use with the host window as parent. Each is held in
 * a QPointer, so a window deleted elsewhere reads as null and is made again on the next open.
 * Opening refreshes the window and then presents it. mapChanged refreshes only the windows now
 * visible. Hidden ones catch up when they are next opened. One ShownSurvey and one forwarding URL
 * opener are shared with the windows that take them.
 */
#include "workbench.h"

#include "exportwindow.h"
#include "processwindow.h"
#include "reportwindow.h"
#include "sitemosaicwindow.h"
#include "statisticswindow.h"
#include "viewswindow.h"
#include "windowkeys.h"
#include "workbenchhost.h"

namespace {
// Shows the one window of its kind, made on first use, with the survey read again.
template <typename Window> void present(Window *window)
{
    // The refresh comes before the show, so the window first appears with the current survey.
    window->refresh();
    presentWindow(*window);
}
} // namespace

Workbench::Workbench(WorkbenchHost &host) : m_host(host) {}

Workbench::~Workbench()
{
    // A QPointer whose window is already gone reads as null, and deleting null does nothing.
    delete m_statistics;
    delete m_process;
    delete m_export;
    delete m_report;
    delete m_siteMosaic;
    delete m_views;
}

void Workbench::openStatistics()
{
    if (!m_statistics) {
        m_statistics = new StatisticsWindow(m_host, m_host.hostWindow());
        installWindowKeys(*m_statistics);
    }
    present(m_statistics.data());
}

void Workbench::openProcess()
{
    if (!m_process)
        m_process = new ProcessWindow(m_host, m_host.hostWindow(), &m_shown);
    present(m_process.data());
}

void Workbench::openExport()
{
    if (!m_export)
        m_export = new ExportWindow(m_host, m_host.hostWindow(), &m_shown);
    present(m_export.data());
}

void Workbench::openReport()
{
    // The report window gets the forwarder, not m_opener, so a later setUrlOpener still reaches
    // it.
    if (!m_report)
        m_report = new ReportWindow(m_host, m_forwarder, m_host.hostWindow(), &m_shown);
    present(m_report.data());
}

// Windows that are not visible are skipped; present refreshes them when they are opened.
void Workbench::mapChanged()
{
    if (m_statistics && m_statistics->isVisible())
        m_statistics->refresh();
    if (m_process && m_process->isVisible())
        m_process->refresh();
    if (m_export && m_export->isVisible())
        m_export->refresh();
    if (m_report && m_report->isVisible())
        m_report->refresh();
    if (m_views && m_views->isVisible())
        m_views->refresh();
}

StatisticsWindow *Workbench::statisticsWindow() const
{
    return m_statistics;
}

ProcessWindow *Workbench::processWindow() const
{
    return m_process;
}

ExportWindow *Workbench::exportWindow() const
{
    return m_export;
}

ReportWindow *Workbench::reportWindow() const
{
    return m_report;
}

void Workbench::openSiteMosaic()
{
    if (!m_siteMosaic) {
        m_siteMosaic = new SiteMosaicWindow(m_host.hostWindow(), &m_forwarder);
        installWindowKeys(*m_siteMosaic);
    }
    // The site mosaic window is only presented, not refreshed, since it is not made from the host
    // or the shown survey.
    presentWindow(*m_siteMosaic);
}

SiteMosaicWindow *Workbench::siteMosaicWindow() const
{
    return m_siteMosaic;
}

void Workbench::openViews()
{
    if (!m_views)
        m_views = new ViewsWindow(m_host, m_shown, m_host.hostWindow());
    present(m_views.data());
}

ViewsWindow *Workbench::viewsWindow() const
{
    return m_views;
}
