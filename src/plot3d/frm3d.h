#pragma once

#include "surfaceplot.h"

#include <QDialog>

class ChartView;
class QCheckBox;
class QGroupBox;
class QPrinter;
class QPushButton;
class SurfaceChart;

// The 3-D plot window. The main window sets the public values, calls RefreshPlot and runs the
// window modally through the dialog seam; closing it stores its two settings.
class frm3D final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frm3D)

public:
    // The chart, when given, is borrowed for the life of the window.
    explicit frm3D(QWidget *owner = nullptr, SurfaceChart *chart = nullptr);
    ~frm3D() override;

    // H ("row") and V ("col") cells plotted, and the ranges of the H and V axes.
    short minrow = 0;
    short maxrow = 0;
    short mincol = 0;
    short maxcol = 0;
    short ViewMinRow = 0;
    short ViewMaxRow = 0;
    short ViewMinCol = 0;
    short ViewMaxCol = 0;
    short ColorScale = 1; // 0 grey, 1 spectrum, 2 red to yellow
    bool InvertColors = false;

    // Rebuilds the chart from the public values and the survey grid. A range holding readings
    // too large for the chart is refused with a message, and the chart keeps what it showed;
    // false then.
    bool RefreshPlot();
    void cmdRefresh_Click();
    void cmdPrint_Click();

    // Draws the chart onto a printer that is ready to print (a page of its own).
    bool printChart(QPrinter &printer) const;

    const SurfacePlot &lastPlot() const { return m_plot; }

    QGroupBox *frmOptions;
    QPushButton *cmdRefresh;
    QCheckBox *optSurfacePolyBorders;
    QPushButton *cmdPrint;
    ChartView *Pe3do1;

protected:
    void resizeEvent(QResizeEvent *event) override;

public slots:
    void done(int result) override;

private:
    void Form_Load();
    void Form_Unload();

    SurfacePlot m_plot;
    bool m_unloaded = false;
};
