#include "workbench.h"

#include "sitemosaicwindow.h"
#include "statisticswindow.h"
#include "workbenchhost.h"

Workbench::Workbench(WorkbenchHost &host) : m_host(host) {}

Workbench::~Workbench()
{
    delete m_statistics;
    delete m_siteMosaic;
}

void Workbench::openStatistics()
{
    if (!m_statistics)
        m_statistics = new StatisticsWindow(m_host, m_host.hostWindow());
    m_statistics->refresh();
    m_statistics->show();
    m_statistics->raise();
    m_statistics->activateWindow();
}

void Workbench::mapChanged()
{
    if (m_statistics && m_statistics->isVisible())
        m_statistics->refresh();
}

StatisticsWindow *Workbench::statisticsWindow() const
{
    return m_statistics;
}

void Workbench::openSiteMosaic()
{
    if (!m_siteMosaic)
        m_siteMosaic = new SiteMosaicWindow(m_host.hostWindow());
    m_siteMosaic->show();
    m_siteMosaic->raise();
    m_siteMosaic->activateWindow();
}

SiteMosaicWindow *Workbench::siteMosaicWindow() const
{
    return m_siteMosaic;
}
