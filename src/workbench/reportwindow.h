#pragma once

#include "reportcontroller.h"
#include "shownsurvey.h"
#include "toolwindow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ReportHeaderFields;
class UrlOpener;
class WorkbenchHost;

// Tools > Report: the one-page PDF report of the shown survey, coloured as the main map
// shows it, opened in the desktop's viewer once written.
class ReportWindow final : public ToolWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportWindow)

public:
    // shown: the survey the Tools windows share; without one the window follows the host alone.
    ReportWindow(WorkbenchHost &host, UrlOpener &opener, QWidget *parent = nullptr,
                 ShownSurvey *shown = nullptr);

    void refresh();
    void writeReport();
    void browse();

    QLineEdit *fileName() const { return m_fileName; }
    QCheckBox *openWhenWritten() const { return m_open; }
    // What the page shows beside the map: nothing, the relief or the traces.
    QComboBox *secondView() const { return m_secondView; }
    QLabel *summary() const { return m_summary; }
    QLabel *statusNote() const { return m_status; }
    ReportHeaderFields *headerFields() const { return m_header; }

private:
    void setSurvey();
    void showSummary();
    QString targetPath() const;

    WorkbenchHost &m_host;
    UrlOpener &m_opener;
    ShownSurvey m_ownShown;
    ShownSurvey &m_shown;
    quint64 m_revision = 0; // of the shown survey this window last took
    ReportController m_controller;

    QLineEdit *m_fileName = nullptr;
    QLabel *m_summary = nullptr;
    ReportHeaderFields *m_header = nullptr;
    QComboBox *m_secondView = nullptr;
    QCheckBox *m_open = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_write = nullptr;
};
