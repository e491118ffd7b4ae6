#pragma once

#include "bytesource.h"
#include "downloadhost.h"
#include "errorcodes.h"
#include "frmabout.h"
#include "fileselecthost.h"
#include "mainmapmodel.h"
#include "mainwindowhost.h"
#include "portstate.h"
#include "portstateview.h"
#include "zoomwindowholder.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class MainMapWidget;
class MapCell;
class PanelStatusBar;
class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;
class QTimer;
class DownloadPoller;
class MainWorkbenchHost;
class Workbench;
class RangePanel;
class ShapeWidget;
class frmFileSelect;

// The program's home screen: the 20 by 20 survey map with its value controls, the scale
// legends, the 3-D range panel, the status bar and the menu.
class frmMain final : public QMainWindow,
                      public MainWindowHost,
                      public FileSelectHost,
                      public PortStateView,
                      public DownloadHost,
                      public AboutPortHost
{
    Q_OBJECT

public:
    static constexpr int ClientWidth = 796;  // 11940 twips
    static constexpr int ClientHeight = 442; // 6630 twips

    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // Reads the active slot's survey file into the grid and shows it.
    void InputSamples() override;
    // Redraws the 400 cells and the two range captions from the controls.
    void PlotIt_Click() override;
    // "RESET": redraws and gives the correction box the focus.
    void RefreshIt_Click() override;
    // Colours, places and gives tool tips to the three legend strips, storing the grey and
    // shade scales in the colour table as it goes.
    void buildLegends() override;
    // The axis numbers' tool tips, given when the window loads.
    void setAxisToolTips();
    // What the value controls say now, as the map, the pictures and the Tools windows read it.
    ValueChain valueChain() const;

    // Handlers of the map's controls; the controls call them, and so may other windows.
    void Option1_Click(int index);
    void MultiplyGrid_Click();
    void AddGrid_Click();
    void Slider1_Change();
    void Slider4_Change();
    void chkInverter_Click();
    void chkData_Click();
    void chkGrid_Click();
    void VScroll1_Change();
    void HScroll1_Change();
    void Label5_MouseMove(int index);
    // "Auto Range" and "PLOT" of the 3-D range panel.
    void chkAutoRange_Click();
    void cmdPlot3D_Click();
    RangePanel &rangePanel() { return *m_rangePanel; }

    // The status bar's panels, keyed "COM", "Status", "Date" and "Time".
    void setPanelText(const QString &key, const QString &text) override;
    QString panelText(const QString &key) const override;
    void setPanelPicture(const QString &key, const QPixmap &picture);

    // Writes the settings file, line 3 from the file window's history box.
    AppError SaveDefaults() override;

    // Menu commands.
    void mnuOpen_Click();
    void mnuExit_Click();
    void mnuAbout_Click();
    void mnuUserGuide_Click();

    // The Timer event of tmrScanForData: polls the port and runs a download.
    void tmrScanForData_Timer();
    DownloadPoller &poller() { return *m_poller; }

    // The serial port's state (enabled or disabled) and its commands.
    PortState &portState() { return m_port; }
    // The zoom window, if the user or a download has created one.
    ZoomWindowHolder &zoom() { return m_zoom; }
    Workbench &workbench() { return *m_workbench; }
    frmFileSelect *fileSelect() const;

    // MainWindowHost
    QWidget *mainWidget() override { return this; }
    FileWindow *fileWindow() override;
    void portToggle() override;
    void closeSerialPort() override;
    void setAxisToolTip(int index, const QString &toolTip) override;
    void refreshShape1() override;
    void hideMainWindow() override { hide(); }
    void setChkGrid(short value) override;
    void setChkData(short value) override;
    void selectOption1(int index) override;
    void setRangeBoxText(RangeBox box, const QString &text) override;
    void setChkAutoRange(short value) override;
    MainControlStates controlStates() const override;
    void openGivenFile(const QString &path) override;

    // FileSelectHost
    void setLabel6Caption(const QString &caption) override;
    void repaintMainWindow() override { repaint(); }

    // PortStateView
    void setPortMenuCaption(const QString &caption) override;
    void setPanelToolTip(const QString &key, const QString &toolTip) override;
    void setPanelPicture(const QString &key, bool connected) override;
    void startScanTimer() override;
    void stopScanTimer() override;
    QWidget *dialogOwner() override { return this; }

    // DownloadHost (timers as above)
    QWidget *mainWindow() override { return this; }
    bool portEnabled() const override { return m_port.portEnabled() != 0; }
    QString statusText() const override;
    void setStatusText(const QString &text) override;
    int readyTicks() const override { return m_port.readyTicks(); }
    void setReadyTicks(int ticks) override { m_port.setReadyTicks(qint16(ticks)); }
    void repaintShape1() override { refreshShape1(); }
    void focusCorrection() override;
    void setLabel6(const QString &caption) override { setLabel6Caption(caption); }
    void showErrorWindow() override;
    ZoomDownloadControls zoomControls() override;

    // AboutPortHost
    void clearPortEnabled() override { m_port.clearPortEnabled(); }
    void CloseSerialPort() override { closeSerialPort(); }
    void ShowPortDisabled() override { m_port.ShowPortDisabled(); }
    void mnuPortReady_Click() override { m_port.mnuPortReady_Click(); }

    // The result of the last redraw (statistics and captions included).
    const MainMapOutput &lastMap() const { return m_map; }

    // Menu
    QMenu *mnuFile = nullptr;
    QAction *mnuOpen = nullptr;
    QAction *mnuPortReady = nullptr;
    QAction *mnuSep1 = nullptr;
    QAction *mnuExit = nullptr;
    QMenu *mnuOptions = nullptr;
    QAction *mnuSelectPort = nullptr;
    QMenu *mnuTools = nullptr;
    QAction *mnuStatistics = nullptr;
    QAction *mnuProcess = nullptr;
    QAction *mnuExport = nullptr;
    QAction *mnuReport = nullptr;
    QMenu *mnuHelp = nullptr;
    QAction *mnuAbout = nullptr;
    QAction *mnuUserGuide = nullptr;

    // Scale choice and legends
    QLabel *Label2 = nullptr;
    std::array<QRadioButton *, 3> Option1{};
    std::array<QLabel *, 37> GreyBlock{};
    std::array<QLabel *, 37> ColBlock32{};
    std::array<QLabel *, 37> ColShade{};

    // Value sliders
    QPushButton *MultiplyGrid = nullptr;
    QPushButton *AddGrid = nullptr;
    QSlider *Slider4 = nullptr;
    QSlider *Slider1 = nullptr;

    // Map area; Label5[i] are the cells painted by mapCells
    QLabel *lblGraphValue = nullptr;
    MainMapWidget *mapCells = nullptr;
    std::array<const MapCell *, 400> Label5{};
    std::array<QLabel *, 41> Label8{};
    QScrollBar *VScroll1 = nullptr;
    QScrollBar *HScroll1 = nullptr;
    ShapeWidget *Shape1 = nullptr;
    QLabel *lblCalculating = nullptr;
    QLabel *Label6 = nullptr;

    // Right-hand column
    QPushButton *RefreshIt = nullptr;
    QPushButton *FullGrid = nullptr;
    QCheckBox *chkGrid = nullptr;
    QCheckBox *chkData = nullptr;
    QCheckBox *chkInverter = nullptr;
    QLabel *Label15 = nullptr;
    QLineEdit *txtCorrection = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label13 = nullptr;
    QLabel *Label12 = nullptr;

    // 3-D range panel
    QGroupBox *Frame2 = nullptr;
    QCheckBox *chkAutoRange = nullptr;
    QLabel *lblColRange = nullptr;
    QLineEdit *txtMinHz = nullptr;
    QLineEdit *txtMaxHz = nullptr;
    QLabel *lblRowRange = nullptr;
    QLineEdit *txtMinVt = nullptr;
    QLineEdit *txtMaxVt = nullptr;
    QLabel *lblPnts = nullptr;
    QLabel *lblPoints = nullptr;
    QPushButton *cmdPlot3D = nullptr;

    // Status bar, port pictures and the port poll timer
    PanelStatusBar *StatusBar = nullptr;
    QLabel *picUnconnected = nullptr;
    QLabel *picConnected = nullptr;
    QTimer *tmrScanForData = nullptr;

signals:
    void panelDoubleClicked(const QString &key);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void createMenu();
    void createScaleChoice();
    void createSliders();
    void createMap();
    void createRightColumn();
    void createRangePanel();
    void createStatusBar();
    void connectHandlers();
    void updateDateTime();
    void setBusy(bool busy);
    void mapMoved();

    QLineEdit *rangeBox(RangeBox box) const;

    // The download reads theSerialPort through this; a read after the port was closed
    // under a running download ends it like a gap.
    class PortBytes final : public ByteSource
    {
    public:
        bool LookForData() override;
        bool ReadBytes(QByteArray &rxbuf, qint32 &numbytesread) override;

    private:
        quint32 m_closeCount = 0;
    };

    QWidget *m_client = nullptr;
    PortState m_port{*this};
    ZoomWindowHolder m_zoom{this, [this] { PlotIt_Click(); }};
    QPointer<frmFileSelect> m_fileSelect;
    RangePanel *m_rangePanel = nullptr;
    PortBytes m_portBytes;
    std::unique_ptr<DownloadPoller> m_poller;
    QButtonGroup *m_scaleGroup = nullptr;
    QTimer *m_clockTimer = nullptr;
    MainMapOutput m_map;
    std::unique_ptr<MainWorkbenchHost> m_workbenchHost;
    std::unique_ptr<Workbench> m_workbench;
    bool m_busy = false;
    bool m_centred = false;
};
