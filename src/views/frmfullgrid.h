#pragma once

#include "zoommodel.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class ZoomCanvas;

// The zoom window: a magnified block of the survey around a centre picked with two sliders,
// with its own copies of the map's value controls. Not modal; discarded when closed.
//
// On opening, the scale button of the remembered zoomScaleOption is shown selected, so the
// first redraw uses the scale the window shows.
class frmFullGrid final : public QDialog
{
    Q_OBJECT

public:
    explicit frmFullGrid(QWidget *parent = nullptr);

    // The redraw: the block around Slider2/Slider3 at the Zoomer's magnification, the two
    // range captions, and the centre sliders' ranges shrunk to the block. Does nothing while
    // zoomResetInProgress is set.
    void PlotIt_Click();

    void RefreshIt_Click();
    void Inverter_Click();
    void Zoomer_Change();
    void Option1_Click(int index);
    void MultiplyGrid_Click();
    void AddGrid_Click();
    void Sync_Click();

    // Puts the controls back to their start values before a download, with redraws held off.
    void resetForDownload();

    // The controls as the redraw reads them.
    ZoomControls controls() const;
    // soilMin, soilMax, filterMin and filterMax of the last redraw.
    const ZoomStatistics &statistics() const { return m_statistics; }

    ZoomCanvas *Shape1 = nullptr;
    QPushButton *RefreshIt = nullptr;
    QCheckBox *Inverter = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QSlider *Slider2 = nullptr;
    std::array<QRadioButton *, 3> Option1{};
    QLabel *Label3 = nullptr;
    QSlider *Zoomer = nullptr;
    QSlider *Slider3 = nullptr;
    QLabel *Label4 = nullptr;
    QPushButton *MultiplyGrid = nullptr;
    QPushButton *AddGrid = nullptr;
    QSlider *Slider1 = nullptr;
    QSlider *Slider4 = nullptr;
    QListWidget *List1 = nullptr; // synchronisation report of the last download
    QPushButton *Sync = nullptr;
    QLabel *Label5 = nullptr; // "Wait"

signals:
    // The window has been closed and hidden; it is deleted once control returns to the
    // event loop. The main window shows itself and redraws its map.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createControls();
    void connectControls();

    ZoomStatistics m_statistics;
};
