#pragma once

#include "georeference.h"
#include "reportheader.h"
#include "surveygrid.h"

#include <QWidget>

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
class ReportWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportWindow)

public:
    ReportWindow(WorkbenchHost &host, UrlOpener &opener, QWidget *parent = nullptr);

    void refresh();
    void writeReport();
    void browse();

    QLineEdit *fileName() const { return m_fileName; }
    QCheckBox *openWhenWritten() const { return m_open; }
    // What the page shows beside the map: nothing, the relief or the traces.
    QComboBox *secondView() const { return m_secondView; }
    QLabel *summary() const { return m_summary; }
    QLabel *statusNote() const { return m_status; }
    QLabel *emptyNote() const { return m_empty; }
    ReportHeaderFields *headerFields() const { return m_header; }

private:
    void setSurvey(const SurveyGrid &grid, const QString &path);
    void showSummary();
    // Keeps the header fields in the side file once the report is written; false after a
    // box said why not.
    bool saveHeader(const ReportHeader &header, const QString &target);
    QString targetPath() const;

    WorkbenchHost &m_host;
    UrlOpener &m_opener;
    SurveyGrid m_grid;
    QString m_path;
    bool m_haveSurvey = false;
    Georeference m_geo;
    QString m_geoText;
    QString m_recipe;
    ReportHeader m_savedHeader; // as the side file holds it

    QLabel *m_empty = nullptr;
    QWidget *m_body = nullptr;
    QLineEdit *m_fileName = nullptr;
    QLabel *m_summary = nullptr;
    ReportHeaderFields *m_header = nullptr;
    QComboBox *m_secondView = nullptr;
    QCheckBox *m_open = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_write = nullptr;
};
