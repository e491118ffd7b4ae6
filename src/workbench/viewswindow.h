#pragma once

#include "toolwindow.h"
#include "viewscontroller.h"
#include "workbenchhost.h"

#include <QWidget>

class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineSeries;
class QPushButton;
class QSpinBox;
class QValueAxis;
class ShownSurvey;

// The survey drawn by a ViewsController: the wheel zooms about the cursor, a drag pans, a
// click picks the position whose row and column the profiles show.
class ViewCanvas final : public QWidget
{
    Q_OBJECT

public:
    ViewCanvas(ViewsController &controller, QWidget *parent);

signals:
    void picked(const QPoint &hv);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ViewsController &m_controller;
    QPointF m_pressAt;
    QPointF m_lastAt;
    bool m_dragged = false;
    bool m_fitted = false;
};

// Tools > Views: the shown survey as colour, relief, colour + relief, traces or contours over
// colour, with the profiles of the row and column through a picked position.
class ViewsWindow final : public ToolWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewsWindow)

public:
    ViewsWindow(WorkbenchHost &host, ShownSurvey &shown, QWidget *parent = nullptr);

    // Reads the survey (when its revision changed) and the map's controls again.
    void refresh();
    void saveView();

    ViewsController &controller() { return m_controller; }
    ViewCanvas *canvas() const { return m_canvas; }
    QChart *profileChart() const { return m_chart; }
    QLabel *readout() const { return m_readout; }

private:
    void readControls();
    void showControls();
    void showProfiles();

    WorkbenchHost &m_host;
    ShownSurvey &m_shown;
    quint64 m_revision = 0;
    MapControls m_controls;
    ViewsController m_controller;
    bool m_showing = false; // controls being set from the settings

    QComboBox *m_mode = nullptr;
    QGroupBox *m_reliefBox = nullptr;
    QDoubleSpinBox *m_azimuth = nullptr;
    QDoubleSpinBox *m_altitude = nullptr;
    QDoubleSpinBox *m_exaggeration = nullptr;
    QGroupBox *m_tracesBox = nullptr;
    QComboBox *m_direction = nullptr;
    QSpinBox *m_every = nullptr;
    QDoubleSpinBox *m_units = nullptr;
    QDoubleSpinBox *m_low = nullptr;
    QDoubleSpinBox *m_high = nullptr;
    QCheckBox *m_hidden = nullptr;
    QGroupBox *m_contoursBox = nullptr;
    QDoubleSpinBox *m_interval = nullptr;
    QDoubleSpinBox *m_base = nullptr;
    QPushButton *m_save = nullptr;
    ViewCanvas *m_canvas = nullptr;
    QChart *m_chart = nullptr;
    QChartView *m_chartView = nullptr;
    QLineSeries *m_row = nullptr;
    QLineSeries *m_column = nullptr;
    QValueAxis *m_axisX = nullptr;
    QValueAxis *m_axisY = nullptr;
    QLabel *m_readout = nullptr;
};
