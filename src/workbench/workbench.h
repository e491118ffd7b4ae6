#pragma once

#include "shownsurvey.h"
#include "urlopener.h"

#include <QPointer>

class ExportWindow;
class ProcessWindow;
class ReportWindow;
class SiteMosaicWindow;
class StatisticsWindow;
class ViewsWindow;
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
    void openProcess();
    void openExport();
    void openReport();
    void openSiteMosaic();
    void openViews();
    // The survey or the map's controls may have changed.
    void mapChanged();

    StatisticsWindow *statisticsWindow() const;
    ProcessWindow *processWindow() const;
    ExportWindow *exportWindow() const;
    ReportWindow *reportWindow() const;
    SiteMosaicWindow *siteMosaicWindow() const;
    ViewsWindow *viewsWindow() const;

    // What hands a written report to the desktop's viewer; tests put their own here.
    void setUrlOpener(UrlOpener *opener) { m_opener = opener ? opener : &m_desktop; }
    UrlOpener &urlOpener() { return m_forwarder; }

private:
    WorkbenchHost &m_host;
    QPointer<StatisticsWindow> m_statistics;
    QPointer<ProcessWindow> m_process;
    QPointer<ExportWindow> m_export;
    QPointer<ReportWindow> m_report;
    QPointer<SiteMosaicWindow> m_siteMosaic;
    ShownSurvey m_shown;
    QPointer<ViewsWindow> m_views;
    DesktopUrlOpener m_desktop;
    UrlOpener *m_opener = &m_desktop;
    // Hands every report window the opener in place now, even one set later.
    class Forwarder final : public UrlOpener
    {
    public:
        explicit Forwarder(Workbench &w) : m_w(w) {}
        bool open(const QUrl &url) override { return m_w.m_opener->open(url); }

    private:
        Workbench &m_w;
    } m_forwarder{*this};
};
