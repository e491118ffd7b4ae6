#pragma once

#include "shownsurvey.h"
#include "surveygrid.h"
#include "surveystatistics.h"

#include <QWidget>

#include <optional>

class QAreaSeries;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QPushButton;
class QValueAxis;
class WorkbenchHost;

// Tools > Statistics: the shown survey's figures, its histogram with the readings that the
// main map's controls put at the ends of the colour scale, and a suggestion for controls
// that spread the 2nd to 98th percentile over the scale.
class StatisticsWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatisticsWindow)

public:
    explicit StatisticsWindow(WorkbenchHost &host, QWidget *parent = nullptr);

    // Reads the survey and the controls again; the figures are recomputed only when the
    // survey changed.
    void refresh();

    QChart *chart() const { return m_chart; }
    // The x of the two marks; nothing when no survey is shown.
    std::optional<double> lowerMark() const;
    std::optional<double> upperMark() const;
    QPushButton *suggestButton() const { return m_suggest; }
    QLabel *emptyNote() const { return m_empty; }
    // What the histogram leaves out beyond its ends.
    QLabel *beyondNote() const { return m_beyond; }
    const Histogram &histogram() const { return m_histogram; }
    QString figureText(const QString &name) const;

    void suggestControls();

private:
    void buildFigures();
    void showSurvey();
    void showLimits();

    WorkbenchHost &m_host;
    ShownSurvey m_shown;
    bool m_haveSurvey = false;
    SurveyStatistics m_stats;
    FigureText m_figure{0};
    QString m_unit; // of the readings, from the side file; empty when none is given
    Histogram m_histogram;

    QLabel *m_empty = nullptr;
    QLabel *m_beyond = nullptr;
    QWidget *m_figures = nullptr;
    QChart *m_chart = nullptr;
    QChartView *m_chartView = nullptr;
    QAreaSeries *m_bars = nullptr;
    QLineSeries *m_barLine = nullptr;
    QLineSeries *m_lowerMark = nullptr;
    QLineSeries *m_upperMark = nullptr;
    QValueAxis *m_axisX = nullptr;
    QValueAxis *m_axisY = nullptr;
    QPushButton *m_suggest = nullptr;
    int m_topCount = 1;
};
