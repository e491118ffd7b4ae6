#pragma once

#include <QPointer>

class SiteMosaicWindow;
class StatisticsWindow;
class WorkbenchHost;

// The main window's one door to the Tools windows: it opens them and tells them when the
// main map was redrawn.
class Workbench final
{
    Q_DISABLE_COPY_MOVE(Workbench)

public:
    explicit Workbench(WorkbenchHost &host);
    ~Workbench();

    void openStatistics();
    void openSiteMosaic();
    // The survey or the map's controls may have changed.
    void mapChanged();

    StatisticsWindow *statisticsWindow() const;
    SiteMosaicWindow *siteMosaicWindow() const;

private:
    WorkbenchHost &m_host;
    QPointer<StatisticsWindow> m_statistics;
    QPointer<SiteMosaicWindow> m_siteMosaic;
};
