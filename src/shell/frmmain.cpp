/*
 * Builds and runs the main window: a fixed-size client area laid out from twip coordinates,
 * holding scale radios with three 37-block legends, two sliders with operation toggles, the map
 * cells with their axes and scroll bars, a column of check boxes, the 3D plot range panel and a
 * status bar. Most control changes end in PlotIt_Click. That function gathers the controls into
 * MainMapInputs, has MainMapModel compute the map, pushes the result to the cells and labels, then
 * tells the Workbench. The window also serves as host for the file selection window, which is
 * created on demand; for the download poller, which reads port bytes through PortBytes; and for
 * the range panel. All of these share Global::state().
 */
#include "frmmain.h"

#include "appicons.h"
#include "clock.h"
#include "designfont.h"
#include "windowfont.h"
#include "downloadpoller.h"
#include "frmfileselect.h"
#include "frmfullgrid.h"
#include "frmshowerror.h"
#include "global.h"
#include "mainloadsequence.h"
#include "mainmapwidget.h"
#include "mainworkbenchhost.h"
#include "numberconv.h"
#include "panelstatusbar.h"
#include "plotrange.h"
#include "processwindow.h"
#include "programoptions.h"
#include "rangepanel.h"
#include "serialglobal.h"
#include "serialport.h"
#include "sessionstate.h"
#include "settingsfiles.h"
#include "shapewidget.h"
#include "sitemosaicwindow.h"
#include "surveyload.h"
#include "userdialogs.h"
#include "workbench.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QUrl>

namespace {
// The designs are measured in twips, 15 to a pixel.
constexpr int tw(int twips)
{
    // Rounds to the nearest pixel: tw(7) is 0, tw(8) is 1, and tw(255) is 17.
    return (twips + 7) / 15;
}

void place(QWidget *w, int left, int top, int width, int height)
{
    // Left, top, width and height are each rounded on their own, so a right edge can differ by a
    // pixel from rounding left plus width.
    w->setGeometry(tw(left), tw(top), tw(width), tw(height));
}

void setBackColour(QWidget *w, const QColor &colour)
{
    // Without auto-fill, a widget such as a label does not paint its palette's Window colour.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QCheckBox *makeCheckBox(QWidget *parent, const char *name, const QString &text)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLineEdit *makeTextBox(QWidget *parent, const char *name, const QString &text, int maxLength = 0)
{
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(QLatin1String(name));
    // Zero leaves the line edit's default length limit in place.
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

const QString kCorrectionTip = QStringLiteral(
    "Subtracts this value before implementing slider correction values. Press Enter to activate new value");
} // namespace

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quorvane V2.0"));

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setFixedSize(ClientWidth, ClientHeight);
    useDesignFont(*m_client);
    setCentralWidget(m_client);

    createMenu();
    createScaleChoice();
    createSliders();
    createMap();
    createRightColumn();
    createRangePanel();
    createStatusBar();
    // The poller keeps a reference to m_portBytes, which is a member and lives as long as the
    // window.
    m_poller = std::make_unique<DownloadPoller>(*this, m_portBytes);
    m_workbenchHost = std::make_unique<MainWorkbenchHost>(*this);
    m_workbench = std::make_unique<Workbench>(*m_workbenchHost);
    connectHandlers();
    // After the map's own handlers: a scroll bar's change redraws the map first, and only
    // then does the range panel refill its boxes from it.
    m_rangePanel = new RangePanel(chkAutoRange, txtMinHz, txtMaxHz, txtMinVt, txtMaxVt, lblPoints, cmdPlot3D,
                                  HScroll1, VScroll1, this);

    // The menu bar sits above the client area; the window is exactly both, and fixed.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Fills the date and time at once instead of after the clock timer's first one-second tick.
    updateDateTime();
}

frmMain::~frmMain()
{
    // Pops the wait cursor if a load left it pushed, so the application cursor is restored.
    setBusy(false);
}

void frmMain::createMenu()
{
    QMenuBar *bar = menuBar();
    // The menu bar is drawn inside the window rather than natively, so the fixed window size
    // covers both the bar and the client area.
    bar->setNativeMenuBar(false);
    mnuFile = bar->addMenu(QStringLiteral("File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuOpen = mnuFile->addAction(QStringLiteral("Open"));
    mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
    mnuPortReady = mnuFile->addAction(QStringLiteral("Enable Serial Port"));
    mnuPortReady->setObjectName(QStringLiteral("mnuPortReady"));
    mnuSep1 = mnuFile->addSeparator();
    mnuSep1->setObjectName(QStringLiteral("mnuSep1"));
    mnuExit = mnuFile->addAction(QStringLiteral("Exit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    mnuOptions = bar->addMenu(QStringLiteral("Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuSelectPort = mnuOptions->addAction(QStringLiteral("Select Port"));
    mnuSelectPort->setObjectName(QStringLiteral("mnuSelectPort"));
    mnuTools = bar->addMenu(QStringLiteral("&Tools"));
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    mnuStatistics = mnuTools->addAction(QStringLiteral("&Statistics..."));
    mnuStatistics->setObjectName(QStringLiteral("mnuStatistics"));
    mnuProcess = mnuTools->addAction(QStringLiteral("&Process..."));
    mnuProcess->setObjectName(QStringLiteral("mnuProcess"));
    mnuExport = mnuTools->addAction(QStringLiteral("&Export..."));
    mnuExport->setObjectName(QStringLiteral("mnuExport"));
    mnuReport = mnuTools->addAction(QStringLiteral("&Report..."));
    mnuReport->setObjectName(QStringLiteral("mnuReport"));
    QAction *views = mnuTools->addAction(QStringLiteral("&Views..."));
    views->setObjectName(QStringLiteral("mnuViews"));
    connect(views, &QAction::triggered, this, [this] { m_workbench->openViews(); });
    mnuTools->addSeparator();
    QAction *siteMosaic = mnuTools->addAction(QStringLiteral("Site &mosaic..."));
    siteMosaic->setObjectName(QStringLiteral("mnuSiteMosaic"));
    connect(siteMosaic, &QAction::triggered, this, [this] { m_workbench->openSiteMosaic(); });
    mnuHelp = bar->addMenu(QStringLiteral("Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuUserGuide = mnuHelp->addAction(QStringLiteral("User guide"));
    mnuUserGuide->setObjectName(QStringLiteral("mnuUserGuide"));
    mnuAbout = mnuHelp->addAction(QStringLiteral("About"));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
}

void frmMain::createScaleChoice()
{
    Label2 = makeLabel(m_client, "Label2", QStringLiteral("Scale selection"));
    Label2->setToolTip(QStringLiteral("Your choice for the map colour scaling"));
    place(Label2, 240, 120, 1095, 255);

    m_scaleGroup = new QButtonGroup(this);
    const int lefts[3] = {180, 540, 900};
    for (int k = 0; k < 3; ++k) {
        auto *option = new QRadioButton(m_client);
        // All three radios share one object name. Their group ids 0 to 2 are the scale option
        // index.
        option->setObjectName(QStringLiteral("Option1"));
        place(option, lefts[k], 360, 255, 255);
        m_scaleGroup->addButton(option, k);
        Option1[k] = option;
    }
    // Checked before handlers are connected, so no plot runs during construction.
    Option1[0]->setChecked(true);

    // Placed where the legend build will put them; coloured by it.
    auto makeStrip = [this](std::array<QLabel *, 37> &strip, const char *name, int left) {
        for (int k = 0; k < 37; ++k) {
            QLabel *block = makeLabel(m_client, name);
            // Blocks stand 150 twips apart and 135 high, leaving a gap. The last, k = 36, has its
            // top at 6080 twips.
            place(block, left, 680 + 150 * k, 300, 135);
            strip[k] = block;
        }
    };
    makeStrip(GreyBlock, "GreyBlock", 180);
    makeStrip(ColBlock32, "ColBlock32", 520);
    makeStrip(ColShade, "ColShade", 880);
}

void frmMain::createSliders()
{
    // The button texts are read back by ValueChain::multiplies and subtracts. MultiplyGrid toggles
    // between "/" and "X", AddGrid between "-" and "+".
    MultiplyGrid = makeButton(m_client, "MultiplyGrid", QStringLiteral("/"));
    MultiplyGrid->setFont(sansSerifFont(9.75, true));
    place(MultiplyGrid, 1440, 180, 315, 315);

    AddGrid = makeButton(m_client, "AddGrid", QStringLiteral("-"));
    AddGrid->setFont(sansSerifFont(13.5, true));
    place(AddGrid, 1980, 180, 315, 315);

    Slider4 = new QSlider(Qt::Vertical, m_client);
    Slider4->setObjectName(QStringLiteral("Slider4"));
    Slider4->setRange(0, 250);
    Slider4->setSingleStep(1);
    Slider4->setPageStep(25);
    Slider4->setTickInterval(25);
    Slider4->setTickPosition(QSlider::TicksRight);
    Slider4->setToolTip(QStringLiteral("Add/Subtract from value after multiplying or dividing"));
    place(Slider4, 1320, 480, 375, 4935);

    Slider1 = new QSlider(Qt::Vertical, m_client);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    // The factor starts at 1, so Slider1 never yields zero.
    Slider1->setRange(1, 20);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(2);
    Slider1->setTickInterval(2);
    Slider1->setTickPosition(QSlider::TicksRight);
    Slider1->setToolTip(QStringLiteral("Value multiply/divide"));
    place(Slider1, 1860, 480, 390, 4935);
}

void frmMain::createMap()
{
    lblGraphValue = makeLabel(m_client, "lblGraphValue");
    lblGraphValue->setFont(sansSerifFont(8.25, true));
    lblGraphValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(lblGraphValue, 3000, 0, 1335, 240);

    // Made before the cells, so that it lies under them.
    Shape1 = new ShapeWidget(m_client);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setBorderWidth(2);
    Shape1->setBorderColour(QColor(192, 192, 192));
    // 15 twips wide, that is one pixel.
    place(Shape1, 7080, 600, 15, 4335);

    mapCells = new MainMapWidget(m_client);
    mapCells->setObjectName(QStringLiteral("Label5"));
    mapCells->move(tw(3000), tw(240));
    for (int i = 0; i < MapCells::Count; ++i)
        Label5[i] = mapCells->cell(i);

    const QColor axisGrey(192, 192, 192);
    for (int i = 0; i < 40; ++i) {
        QLabel *axis = makeLabel(m_client, "Label8", QString::number(i % 20));
        axis->setAlignment(Qt::AlignCenter);
        setBackColour(axis, axisGrey);
        // Labels 0 to 19 run along the bottom and 20 to 39 up the left side. i % 20 numbers both
        // axes 0 to 19.
        if (i < 20)
            place(axis, 3000 + 240 * i, 5160, 255, 255);
        else
            place(axis, 2640, 240 + 240 * (i - 20), 255, 255);
        Label8[i] = axis;
    }
    // Label8[40] is the "+" at the corner where the two axes meet.
    Label8[40] = makeLabel(m_client, "Label8", QStringLiteral("+"));
    Label8[40]->setFont(arialFont(12));
    Label8[40]->setAlignment(Qt::AlignCenter);
    setBackColour(Label8[40], axisGrey);
    place(Label8[40], 2640, 4995, 255, 300);

    VScroll1 = new QScrollBar(Qt::Vertical, m_client);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    HScroll1 = new QScrollBar(Qt::Horizontal, m_client);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    for (QScrollBar *bar : {VScroll1, HScroll1}) {
        // Both bars share the model's ScrollMax, so a scroll value is always a position the model
        // accepts.
        bar->setRange(0, MainMapModel::ScrollMax);
        bar->setSingleStep(1);
        bar->setPageStep(10);
    }
    place(VScroll1, 2400, 240, 255, 5175);
    place(HScroll1, 2640, 5400, 5295, 255);

    lblCalculating = makeLabel(m_client, "lblCalculating", QStringLiteral("Calculating..."));
    lblCalculating->setFont(arialFont(13.5, true));
    lblCalculating->setAlignment(Qt::AlignCenter);
    QPalette pal = lblCalculating->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    lblCalculating->setPalette(pal);
    // An opaque background in the window's colour hides the map cells under the label while it
    // shows.
    setBackColour(lblCalculating, palette().color(QPalette::Window));
    place(lblCalculating, 4140, 2100, 2535, 555);
    lblCalculating->hide();

    Label6 = makeLabel(m_client, "Label6");
    Label6->setFont(arialFont(9.75, true));
    Label6->setWordWrap(true);
    Label6->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(Label6, 2400, 5760, 5655, 495);
}

void frmMain::createRightColumn()
{
    const QFont bold = arialFont(8.25, true);

    RefreshIt = makeButton(m_client, "RefreshIt", QStringLiteral("RESET"));
    RefreshIt->setFont(bold);
    RefreshIt->setToolTip(QStringLiteral("Updates the data map after any change"));
    place(RefreshIt, 7920, 240, 1335, 375);

    FullGrid = makeButton(m_client, "FullGrid", QStringLiteral("ZOOM"));
    FullGrid->setFont(bold);
    FullGrid->setToolTip(QStringLiteral("Displays in magnification the current survey data"));
    place(FullGrid, 7920, 660, 1335, 375);

    chkGrid = makeCheckBox(m_client, "chkGrid", QStringLiteral("GRID"));
    chkGrid->setFont(bold);
    place(chkGrid, 7920, 1140, 1335, 255);

    chkData = makeCheckBox(m_client, "chkData", QStringLiteral("DATA"));
    chkData->setFont(bold);
    chkData->setToolTip(QStringLiteral("Gives a numerical value to map for every survey block"));
    place(chkData, 7920, 1440, 1365, 255);

    chkInverter = makeCheckBox(m_client, "chkInverter", QStringLiteral("MAGNETOMETER"));
    chkInverter->setFont(bold);
    chkInverter->setToolTip(QStringLiteral("Gives a negative result to map"));
    place(chkInverter, 7920, 1740, 1755, 255);

    Label15 = makeLabel(m_client, "Label15", QStringLiteral("CORRECTION"));
    Label15->setFont(bold);
    Label15->setToolTip(kCorrectionTip);
    place(Label15, 7920, 2130, 1215, 255);

    txtCorrection = makeTextBox(m_client, "txtCorrection", QStringLiteral("0"));
    txtCorrection->setToolTip(kCorrectionTip);
    place(txtCorrection, 7920, 2400, 1095, 285);

    Label7 = makeLabel(m_client, "Label7");
    place(Label7, 7920, 3360, 3735, 255);
    Label13 = makeLabel(m_client, "Label13");
    setBackColour(Label13, QColor(255, 192, 192));
    place(Label13, 7920, 3960, 3735, 255);
    Label12 = makeLabel(m_client, "Label12");
    place(Label12, 7920, 4560, 3735, 255);
}

void frmMain::createRangePanel()
{
    Frame2 = new QGroupBox(QStringLiteral("3D Plot"), m_client);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFont(sansSerifFont(8.25, true));
    place(Frame2, 9600, 180, 2235, 2895);

    // A frame's font is its caption's only; its controls keep the window's font.
    const QFont normal = sansSerifFont(8.25);
    chkAutoRange = makeCheckBox(Frame2, "chkAutoRange", QStringLiteral("Auto Range"));
    place(chkAutoRange, 120, 300, 1395, 255);
    lblColRange = makeLabel(Frame2, "lblColRange", QStringLiteral("Plot horizontal range..."));
    place(lblColRange, 120, 660, 1935, 195);
    txtMinHz = makeTextBox(Frame2, "txtMinHz", QStringLiteral("0"), 3);
    place(txtMinHz, 120, 900, 615, 285);
    txtMaxHz = makeTextBox(Frame2, "txtMaxHz", QStringLiteral("88"), 3);
    place(txtMaxHz, 840, 900, 615, 285);
    lblRowRange = makeLabel(Frame2, "lblRowRange", QStringLiteral("Plot vertical range..."));
    place(lblRowRange, 120, 1200, 1935, 195);
    txtMinVt = makeTextBox(Frame2, "txtMinVt", QStringLiteral("0"), 3);
    place(txtMinVt, 120, 1440, 615, 285);
    txtMaxVt = makeTextBox(Frame2, "txtMaxVt", QStringLiteral("88"), 3);
    place(txtMaxVt, 840, 1440, 615, 285);
    lblPnts = makeLabel(Frame2, "lblPnts", QStringLiteral("Points (8000 max)"));
    place(lblPnts, 120, 1740, 1335, 195);
    lblPoints = makeLabel(Frame2, "lblPoints", QStringLiteral("7225"));
    lblPoints->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(lblPoints, 120, 1980, 1995, 315);
    // A group box's font reaches its children, so the plain font is set on each control after they
    // are made.
    for (QWidget *w : std::initializer_list<QWidget *>{chkAutoRange, lblColRange, txtMinHz, txtMaxHz,
                                                       lblRowRange, txtMinVt, txtMaxVt, lblPnts, lblPoints})
        w->setFont(normal);

    cmdPlot3D = makeButton(Frame2, "cmdPlot3D", QStringLiteral("PLOT"));
    cmdPlot3D->setFont(arialFont(8.25, true));
    place(cmdPlot3D, 120, 2400, 1995, 375);
}

void frmMain::createStatusBar()
{
    StatusBar = new PanelStatusBar(m_client);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    place(StatusBar, 0, 6330, 11940, 300);
    StatusBar->addPanel(QStringLiteral("COM"), tw(1440));
    StatusBar->addPanel(QStringLiteral("Status"), tw(7545));
    StatusBar->addPanel(QStringLiteral("Date"), tw(1440));
    StatusBar->addPanel(QStringLiteral("Time"), tw(1440));

    picUnconnected = makeLabel(m_client, "picUnconnected");
    picUnconnected->setPixmap(AppIcons::unconnected());
    place(picUnconnected, 240, 5760, 540, 540);
    picUnconnected->hide();
    picConnected = makeLabel(m_client, "picConnected");
    picConnected->setPixmap(AppIcons::connected());
    place(picConnected, 600, 5760, 540, 540);
    picConnected->hide();

    tmrScanForData = new QTimer(this);
    tmrScanForData->setObjectName(QStringLiteral("tmrScanForData"));
    // The 100 ms poll is started and stopped only through startScanTimer and stopScanTimer.
    tmrScanForData->setInterval(100);

    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &frmMain::updateDateTime);
    m_clockTimer->start();
}

void frmMain::connectHandlers()
{
    // A click runs the handler even on the button already selected (it applies a pending
    // correction); selecting a button in code goes through selectOption1, which does the same.
    for (int k = 0; k < 3; ++k)
        connect(Option1[k], &QRadioButton::clicked, this, [this, k] { Option1_Click(k); });
    connect(MultiplyGrid, &QPushButton::clicked, this, &frmMain::MultiplyGrid_Click);
    connect(AddGrid, &QPushButton::clicked, this, &frmMain::AddGrid_Click);
    connect(Slider1, &QSlider::valueChanged, this, &frmMain::Slider1_Change);
    connect(Slider4, &QSlider::valueChanged, this, &frmMain::Slider4_Change);
    // toggled also fires for setChecked in code, so setChkData and similar setters redraw the map
    // as well.
    connect(chkInverter, &QCheckBox::toggled, this, &frmMain::chkInverter_Click);
    connect(chkData, &QCheckBox::toggled, this, &frmMain::chkData_Click);
    connect(chkGrid, &QCheckBox::toggled, this, &frmMain::chkGrid_Click);
    // valueChanged also fires on setValue in code. InputSamples resetting a scroll bar to 0 runs
    // mapMoved when the value changes.
    connect(VScroll1, &QScrollBar::valueChanged, this, &frmMain::VScroll1_Change);
    connect(HScroll1, &QScrollBar::valueChanged, this, &frmMain::HScroll1_Change);
    connect(RefreshIt, &QPushButton::clicked, this, &frmMain::RefreshIt_Click);
    connect(mapCells, &MainMapWidget::cellMouseMove, this, &frmMain::Label5_MouseMove);
    connect(cmdPlot3D, &QPushButton::clicked, this, &frmMain::cmdPlot3D_Click);
    connect(tmrScanForData, &QTimer::timeout, this, &frmMain::tmrScanForData_Timer);
    connect(mnuAbout, &QAction::triggered, this, &frmMain::mnuAbout_Click);
    connect(mnuUserGuide, &QAction::triggered, this, &frmMain::mnuUserGuide_Click);
    connect(mnuStatistics, &QAction::triggered, this, [this] { m_workbench->openStatistics(); });
    connect(mnuProcess, &QAction::triggered, this, [this] { m_workbench->openProcess(); });
    connect(mnuExport, &QAction::triggered, this, [this] { m_workbench->openExport(); });
    connect(mnuReport, &QAction::triggered, this, [this] { m_workbench->openReport(); });
    // The status bar's signal is forwarded as this window's own signal, which the lambda below
    // passes to the port handler.
    connect(StatusBar, &PanelStatusBar::panelDoubleClicked, this, &frmMain::panelDoubleClicked);

    connect(mnuOpen, &QAction::triggered, this, &frmMain::mnuOpen_Click);
    connect(mnuExit, &QAction::triggered, this, &frmMain::mnuExit_Click);
    connect(mnuPortReady, &QAction::triggered, this, [this] { m_port.mnuPortReady_Click(); });
    connect(mnuSelectPort, &QAction::triggered, this, [this] { m_port.mnuSelectPort_Click(); });
    connect(this, &frmMain::panelDoubleClicked, this,
            [this](const QString &key) { m_port.StatusBar_PanelDblClick(key); });
    connect(FullGrid, &QPushButton::clicked, this, [this] { m_zoom.FullGrid_Click(); });
}

void frmMain::showEvent(QShowEvent *e)
{
    if (!m_centred) {
        m_centred = true;
        // Centres only on the first showing; later showings keep wherever the window was moved to.
        if (const QScreen *sc = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(sc->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QMainWindow::showEvent(e);
}

void frmMain::updateDateTime()
{
    // The time comes from Global::clock(), formatted in the locale's short date and time forms.
    const QDateTime now = Global::clock().now();
    const QLocale locale;
    StatusBar->setPanelText(QStringLiteral("Date"), locale.toString(now.date(), QLocale::ShortFormat));
    StatusBar->setPanelText(QStringLiteral("Time"), locale.toString(now.time(), QLocale::ShortFormat));
}

void frmMain::setBusy(bool busy)
{
    // Calls are not counted: two setBusy(true) calls followed by one setBusy(false) restore the
    // cursor, because only changes of state push or pop it.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void frmMain::setPanelText(const QString &key, const QString &text)
{
    StatusBar->setPanelText(key, text);
}

QString frmMain::panelText(const QString &key) const
{
    return StatusBar->panelText(key);
}

void frmMain::setPanelPicture(const QString &key, const QPixmap &picture)
{
    StatusBar->setPanelPicture(key, picture);
}

void frmMain::buildLegends()
{
    ColourTable &table = Global::state().colourTable;
    const QRgb greyText = palette().color(QPalette::Disabled, QPalette::WindowText).rgb();
    // The disabled text colour is passed to toQRgb together with each table entry.
    auto colourOf = [greyText](quint32 entry) {
        return QColor::fromRgb(ColourTable::toQRgb(entry, greyText));
    };
    auto build = [&](QLabel *block, int left, int k, quint32 colour) {
        // Each block is hidden while recoloured and moved, then shown. Its height stays as built.
        block->hide();
        setBackColour(block, colourOf(colour));
        block->setGeometry(tw(left), tw(680 + 150 * k), tw(300), block->height());
        block->setToolTip(legendToolTip(k));
    };
    for (int k = 0; k < 37; ++k) {
        const quint32 grey = ColourTable::greyRampColour(k);
        build(GreyBlock[k], 180, k, grey);
        // The grey and shade ramps are computed and written into the colour table. The colour-band
        // column is only read from it.
        table.set(k, ColourTable::GreyRamp, grey);
        GreyBlock[k]->show();
    }
    for (int k = 0; k < 37; ++k) {
        build(ColBlock32[k], 520, k, table.at(k, ColourTable::ColourBands));
        ColBlock32[k]->show();
    }
    for (int k = 0; k < 37; ++k) {
        const quint32 shade = ColourTable::shadeRampColour(k);
        build(ColShade[k], 880, k, shade);
        table.set(k, ColourTable::ShadeRamp, shade);
        ColShade[k]->show();
    }
}

void frmMain::setAxisToolTips()
{
    for (int i = 0; i < 40; ++i)
        setAxisToolTip(i, axisToolTip(i));
}

ValueChain frmMain::valueChain() const
{
    ValueChain c;
    c.correctionText = txtCorrection->text();
    c.multiply = ValueChain::multiplies(MultiplyGrid->text());
    c.factor = Slider1->value();
    c.subtract = ValueChain::subtracts(AddGrid->text());
    c.offset = Slider4->value();
    c.magnetometer = chkInverter->isChecked();
    return c;
}

void frmMain::PlotIt_Click()
{
    const SessionState &s = Global::state();
    MainMapInputs in;
    in.grid = &s.surveyGrid;
    in.colours = &s.colourTable;
    // The scroll values give the map's offsets, h0 from the horizontal bar and v0 from the
    // vertical.
    in.h0 = HScroll1->value();
    in.v0 = VScroll1->value();
    in.chain() = valueChain();
    in.data = chkData->isChecked();
    in.scale = s.mainScaleOption;
    in.greyText = palette().color(QPalette::Disabled, QPalette::WindowText).rgb();
    // The computed map is kept in m_map, and the cells and labels are filled from it.
    MainMapModel::compute(in, m_map);
    mapCells->setCells(m_map);
    Label7->setText(m_map.label7);
    Label12->setText(m_map.label12);
    // The Tools windows follow the survey and the controls.
    if (m_workbench)
        m_workbench->mapChanged();
}

void frmMain::RefreshIt_Click()
{
    Shape1->repaint();
    PlotIt_Click();
    // Focus goes back to the correction box so a new value can be typed at once.
    txtCorrection->setFocus();
}

void frmMain::Option1_Click(int index)
{
    lblCalculating->hide();
    // Repaints the area the hidden label covered straight away, before the plot is computed.
    m_client->repaint(lblCalculating->geometry());
    Shape1->repaint();
    // The chosen radio's index, 0 to 2, is stored as the scale option that PlotIt_Click passes to
    // the model.
    Global::state().mainScaleOption = short(index);
    PlotIt_Click();
}

void frmMain::MultiplyGrid_Click()
{
    // Any text other than "X" becomes "X", and "X" becomes "/".
    MultiplyGrid->setText(MultiplyGrid->text() == QLatin1String("X") ? QStringLiteral("/")
                                                                     : QStringLiteral("X"));
    PlotIt_Click();
}

void frmMain::AddGrid_Click()
{
    AddGrid->setText(AddGrid->text() == QLatin1String("-") ? QStringLiteral("+") : QStringLiteral("-"));
    PlotIt_Click();
}

void frmMain::Slider1_Change()
{
    Shape1->repaint();
    PlotIt_Click();
}

void frmMain::Slider4_Change()
{
    Shape1->repaint();
    PlotIt_Click();
}

void frmMain::chkInverter_Click()
{
    Shape1->repaint();
    PlotIt_Click();
}

void frmMain::chkData_Click()
{
    Shape1->repaint();
    PlotIt_Click();
}

void frmMain::chkGrid_Click()
{
    // The grid box only switches cell borders and does not recompute the map.
    mapCells->setBorders(chkGrid->isChecked());
}

void frmMain::mapMoved()
{
    Shape1->repaint();
    PlotIt_Click();
    // The location caption is set after the map has been redrawn for the new offsets.
    Label13->setText(MainMapModel::locationCaption(HScroll1->value(), VScroll1->value()));
    // The range panel, connected after this handler, refills its boxes while ticked.
}

void frmMain::VScroll1_Change()
{
    mapMoved();
}

void frmMain::HScroll1_Change()
{
    mapMoved();
}

void frmMain::Label5_MouseMove(int index)
{
    // The caption is worked out from the scroll offsets and the index of the cell under the mouse.
    lblGraphValue->setText(MainMapModel::graphValueCaption(HScroll1->value(), VScroll1->value(), index));
}

void frmMain::chkAutoRange_Click()
{
    m_rangePanel->chkAutoRange_Click();
}

void frmMain::cmdPlot3D_Click()
{
    // Only the first and third radios are passed; the second is the case where neither is set.
    m_rangePanel->cmdPlot3D_Click(plotColorScale(Option1[0]->isChecked(), Option1[2]->isChecked()),
                                  chkInverter->isChecked());
}

void frmMain::InputSamples()
{
    SessionState &s = Global::state();
    lblCalculating->show();
    // repaint draws at once, so the label is visible before the load occupies the event loop.
    lblCalculating->repaint();
    setBusy(true);
    SurveyLoadHooks hooks;
    hooks.parent = this;
    // Before a failure prompt, the wait cursor and the label are cleared so the prompt is not
    // shown under them.
    hooks.beforeFailurePrompt = [this] {
        setBusy(false);
        lblCalculating->hide();
    };
    hooks.showErrorWindow = [this] { frmShowError::showModal(this); };
    if (!loadActiveSurvey(s, Global::dialogs(), hooks))
        return;

    const DataExtent extent = s.dataExtent;
    m_rangePanel->surveyLoaded(extent);
    // Resetting both bars to zero may redraw through mapMoved when they were elsewhere.
    VScroll1->setValue(0);
    HScroll1->setValue(0);

    lblCalculating->hide();
    m_client->repaint(lblCalculating->geometry());
    setBusy(false);
    Shape1->repaint();
    // A load that comes from a download is not plotted here.
    if (s.loadingFromDownload == 0)
        PlotIt_Click();
    Label13->setText(MainMapModel::locationCaption(HScroll1->value(), VScroll1->value()));
}

AppError frmMain::SaveDefaults()
{
    // Before the file selection window exists, the history text saved is empty.
    return SettingsFiles::SaveDefaults(Global::state(),
                                       m_fileSelect ? m_fileSelect->historyText() : QString());
}

void frmMain::mnuOpen_Click()
{
    // Creates the file selection window on first use.
    fileWindow();
    if (m_fileSelect)
        m_fileSelect->openCommand();
}

void frmMain::openGivenFile(const QString &path)
{
    // Site files open in the site mosaic and recipe files in the process window. Anything else is
    // opened as a survey.
    if (ProgramOptions::isSiteFile(path)) {
        m_workbench->openSiteMosaic();
        if (SiteMosaicWindow *site = m_workbench->siteMosaicWindow())
            site->openSiteFile(path);
        return;
    }
    if (ProgramOptions::isRecipeFile(path)) {
        m_workbench->openProcess();
        if (ProcessWindow *process = m_workbench->processWindow())
            process->loadRecipeFile(path);
        return;
    }
    m_workbenchHost->openSurvey(path);
}

void frmMain::mnuExit_Click()
{
    close();
}

frmFileSelect *frmMain::fileSelect() const
{
    return m_fileSelect.data();
}

FileWindow *frmMain::fileWindow()
{
    // Loaded hidden at start-up and kept; a close by its frame only resets it.
    if (!m_fileSelect)
        m_fileSelect = new frmFileSelect(this, this);
    return m_fileSelect.data();
}

void frmMain::portToggle()
{
    m_port.mnuPortReady_Click();
}

void frmMain::closeSerialPort()
{
    Global::CloseSerialPort();
}

void frmMain::mnuAbout_Click()
{
    frmAbout::mnuAbout_Click(this, *this);
}

void frmMain::mnuUserGuide_Click()
{
    // Installed beside the program (bin/../share/...), or, run from its build, the build's.
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .absoluteFilePath(QStringLiteral("../" QUORVANE_GUIDE_INSTALLED));
    QString guide;
    // The installed guide is tried first, then the build's. The first path that is an existing
    // file wins.
    for (const QString &path : {installed, QStringLiteral(QUORVANE_GUIDE_BUILD)})
        if (guide.isEmpty() && QFileInfo(path).isFile())
            guide = QDir::cleanPath(path);
    if (guide.isEmpty()) {
        // The message names only the installed location.
        Global::dialogs().message(this, kProgramTitle,
                                  QStringLiteral("The user guide is not installed (looked for %1).")
                                      .arg(QDir::cleanPath(installed)),
                                  UserDialogs::Icon::Warning, UserDialogs::Ok);
        return;
    }
    // A failure to open the guide is reported to the user rather than ignored.
    if (!m_workbench->urlOpener().open(QUrl::fromLocalFile(guide)))
        Global::dialogs().message(
            this, kProgramTitle,
            QStringLiteral("No viewer could be started for the user guide %1.").arg(guide),
            UserDialogs::Icon::Warning, UserDialogs::Ok);
}

void frmMain::tmrScanForData_Timer()
{
    m_poller->tmrScanForData_Timer();
}

QString frmMain::statusText() const
{
    return panelText(kStatusPanel);
}

void frmMain::setStatusText(const QString &text)
{
    setPanelText(kStatusPanel, text);
}

void frmMain::focusCorrection()
{
    txtCorrection->setFocus();
}

void frmMain::showErrorWindow()
{
    frmShowError::showModal(this);
}

ZoomDownloadControls frmMain::zoomControls()
{
    frmFullGrid &zoom = m_zoom.window();
    ZoomDownloadControls c;
    c.Slider1 = zoom.Slider1;
    c.Slider2 = zoom.Slider2;
    c.Slider3 = zoom.Slider3;
    c.Slider4 = zoom.Slider4;
    c.Zoomer = zoom.Zoomer;
    c.Sync = zoom.Sync;
    c.List1 = zoom.List1;
    return c;
}

bool frmMain::PortBytes::LookForData()
{
    SerialPort *port = Global::state().theSerialPort;
    // On finding data, the port's current close count is remembered.
    if (!port || !port->LookForData())
        return false;
    m_closeCount = port->closeCount();
    return true;
}

bool frmMain::PortBytes::ReadBytes(QByteArray &rxbuf, qint32 &numbytesread)
{
    // Zeroed first, so callers see no bytes on every early return.
    numbytesread = 0;
    SerialPort *port = Global::state().theSerialPort;
    // A port closed and reopened since data was found has a different close count, and reading is
    // refused.
    if (!port || port->closeCount() != m_closeCount)
        return false;
    return port->ReadBytes(rxbuf, numbytesread);
}

void frmMain::setAxisToolTip(int index, const QString &toolTip)
{
    // The index is not checked. Valid values run from 0 to 40.
    Label8[std::size_t(index)]->setToolTip(toolTip);
}

void frmMain::refreshShape1()
{
    Shape1->repaint();
}

void frmMain::setChkGrid(short value)
{
    chkGrid->setChecked(value != 0);
}

void frmMain::setChkData(short value)
{
    chkData->setChecked(value != 0);
}

void frmMain::selectOption1(int index)
{
    // Out-of-range indexes are ignored. setChecked emits no clicked, so the handler is called
    // directly.
    if (index < 0 || index >= int(Option1.size()))
        return;
    Option1[std::size_t(index)]->setChecked(true);
    Option1_Click(index);
}

QLineEdit *frmMain::rangeBox(RangeBox box) const
{
    switch (box) {
    case RangeBox::MinVt:
        return txtMinVt;
    case RangeBox::MaxVt:
        return txtMaxVt;
    case RangeBox::MinHz:
        return txtMinHz;
    case RangeBox::MaxHz:
        return txtMaxHz;
    }
    // Reached only for a value outside the enum, which falls back to txtMinHz.
    return txtMinHz;
}

void frmMain::setRangeBoxText(RangeBox box, const QString &text)
{
    m_rangePanel->setBoxText(rangeBox(box), text);
}

void frmMain::setChkAutoRange(short value)
{
    chkAutoRange->setChecked(value != 0);
}

MainControlStates frmMain::controlStates() const
{
    MainControlStates c;
    c.chkGrid = chkGrid->isChecked() ? 1 : 0;
    c.chkData = chkData->isChecked() ? 1 : 0;
    // Stays -1 when no radio is checked.
    c.option1 = -1;
    for (int k = 0; k < int(Option1.size()); ++k) {
        if (Option1[std::size_t(k)]->isChecked()) {
            c.option1 = short(k);
            break;
        }
    }
    c.txtMinVt = txtMinVt->text();
    c.txtMaxVt = txtMaxVt->text();
    c.txtMinHz = txtMinHz->text();
    c.txtMaxHz = txtMaxHz->text();
    c.autoRange = chkAutoRange->isChecked() ? 1 : 0;
    return c;
}

void frmMain::setLabel6Caption(const QString &caption)
{
    Label6->setText(caption);
}

void frmMain::setPortMenuCaption(const QString &caption)
{
    mnuPortReady->setText(caption);
}

void frmMain::setPanelToolTip(const QString &key, const QString &toolTip)
{
    StatusBar->setPanelToolTip(key, toolTip);
}

void frmMain::setPanelPicture(const QString &key, bool connected)
{
    // The picture comes from the hidden label built with the matching icon.
    const QLabel *picture = connected ? picConnected : picUnconnected;
    StatusBar->setPanelPicture(key, picture->pixmap());
}

void frmMain::startScanTimer()
{
    tmrScanForData->start();
}

void frmMain::stopScanTimer()
{
    tmrScanForData->stop();
}
