#pragma once

#include "rangepanelmodel.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class SurfaceChart;
struct DataExtent;

// The "3D Plot" frame of the main window: gives the controls the main window created their
// behaviour (digit-only boxes of 3 characters, select-all on focus, the running point count,
// "Auto Range" following the map's scroll bars) and opens the 3-D plot.
class RangePanel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RangePanel)

public:
    RangePanel(QCheckBox *chkAutoRange, QLineEdit *txtMinHz, QLineEdit *txtMaxHz, QLineEdit *txtMinVt,
               QLineEdit *txtMaxVt, QLabel *lblPoints, QPushButton *cmdPlot3D, QScrollBar *HScroll1,
               QScrollBar *VScroll1, QObject *parent = nullptr);
    ~RangePanel() override;

    // Recounts the range into lblPoints and enables PLOT only for a good range. Runs on every
    // change of a box's text, and on every text the program puts in a box.
    void CheckPlotRange();

    // The auto-range rule; runs by itself when the tick changes.
    void chkAutoRange_Click();

    // Refill the boxes from the map window while "Auto Range" is ticked; connected to the
    // scroll bars' valueChanged by the constructor.
    void HScroll1_Change();
    void VScroll1_Change();

    // After a survey has been read: the auto-range rule when ticked, else the data extent.
    void surveyLoaded(const DataExtent &extent);

    // Opens the 3-D plot for the range, with the colour scale (0 grey, 1 spectrum, 2 red to
    // yellow; see plotColorScale) and the "MAGNETOMETER" inversion of the main window.
    void cmdPlot3D_Click(short colorScale, bool invertColors);

    // Gets the 3-D chart ready (OpenGL set up, one frame drawn off screen) ahead of the first
    // PLOT. Optional: the program makes the chart on the first PLOT, so that a run without a
    // plot never holds the software renderer and its memory.
    void prepareChart();

    // Puts a text into a box the way the program does: it always recounts.
    void setBoxText(QLineEdit *box, const QString &text);

    RangeBoxes boxes() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *boxOf(QObject *watched) const;

    QPointer<QCheckBox> m_chkAutoRange;
    QPointer<QLineEdit> m_txtMinHz;
    QPointer<QLineEdit> m_txtMaxHz;
    QPointer<QLineEdit> m_txtMinVt;
    QPointer<QLineEdit> m_txtMaxVt;
    QPointer<QLabel> m_lblPoints;
    QPointer<QPushButton> m_cmdPlot3D;
    QPointer<QScrollBar> m_HScroll1;
    QPointer<QScrollBar> m_VScroll1;
    // The four boxes as the objects the event filter sees.
    std::array<const QObject *, 4> m_boxObjects;
    // Kept for the whole run and lent to each plot window.
    std::unique_ptr<SurfaceChart> m_chart;
};
