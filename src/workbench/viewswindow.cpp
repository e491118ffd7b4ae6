/*
 * Draws the shown survey in one of five modes and plots the reading profiles through a picked
 * position. ViewCanvas paints what the ViewsController holds and turns wheel, drag and click into
 * zoom, pan and picks. ViewsWindow puts the controls, the canvas and a profile chart around that
 * single controller. Any control change runs readControls, which copies every widget into a
 * ViewSettings and hands it to the controller. showControls then writes the kept settings back
 * into the widgets, showProfiles redraws the chart and readout, and the canvas repaints. refresh
 * loads the survey again only when ShownSurvey's revision moves; otherwise it passes on new
 * colours when the map controls differ.
 */
#include "viewswindow.h"

#include "busycursor.h"
#include "filechooser.h"
#include "georeferencefile.h"
#include "processpreview.h"
#include "shownsurvey.h"
#include "writeguard.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>

#include <cmath>

namespace {
// readControls turns combo index i into ViewMode(i), and showControls turns the mode back with
// int(mode), so this order must follow ViewMode's order.
const char *const kModes[] = {"Colour", "Relief", "Colour + relief", "Traces", "Contours over colour"};
// Handed to the controller's save, not taken from the canvas zoom.
constexpr int SavedPixels = 4; // pixels a position in a saved view

// Keyboard tracking is off so valueChanged comes on Enter, focus loss or the arrows, not on every
// keystroke; each change re-renders the view under a busy cursor.
QDoubleSpinBox *numberBox(const char *name, double low, double high, int decimals, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(low, high);
    box->setDecimals(decimals);
    box->setKeyboardTracking(false);
    return box;
}
} // namespace

// Mouse tracking is off, so move events arrive only while a button is held, which is all the drag
// code needs.
ViewCanvas::ViewCanvas(ViewsController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("viewCanvas"));
    setMinimumSize(400, 400);
    setMouseTracking(false);
    setCursor(Qt::CrossCursor);
}

// Without a survey only the base colour shows. The dashed cross is drawn last so it lies over
// every mode's drawing.
void ViewCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    if (!m_controller.hasSurvey())
        return;
    const QRectF target = m_controller.target();
    if (m_controller.layers().picture.isNull())
        p.fillRect(target, Qt::white);
    SurveyView::paint(p, m_controller.layers(), target);
    if (const std::optional<QPoint> at = m_controller.selected()) {
        // The row and column of the profiles.
        p.setPen(QPen(QColor(0, 90, 220), 1, Qt::DashLine));
        // A position's centre is half a cell in from its edge: with scale 3, target left 10 and
        // column 4, the line falls at 10 + 4.5 * 3 = 23.5.
        const double s = m_controller.scale();
        const double y = target.top() + (at->y() + 0.5) * s;
        const double x = target.left() + (at->x() + 0.5) * s;
        p.drawLine(QPointF(target.left(), y), QPointF(target.right(), y));
        p.drawLine(QPointF(x, target.top()), QPointF(x, target.bottom()));
    }
}

void ViewCanvas::wheelEvent(QWheelEvent *event)
{
    // A wheel notch is 120 units, so one notch zooms by 1.25 and one back by 0.8; a half-step from
    // a trackpad (60) gives 1.25^0.5, about 1.118. Horizontal-only scrolling gives zero steps and
    // is not accepted, so it passes on to the parent.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    m_controller.zoomAt(event->position(), std::pow(1.25, steps));
    update();
    event->accept();
}

void ViewCanvas::mousePressEvent(QMouseEvent *event)
{
    // Both points start at the press, so a drag pans from where the button went down.
    m_pressAt = m_lastAt = event->position();
    m_dragged = false;
}

void ViewCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Up to 3 pixels of movement still counts as a click. Once past that the press stays a drag
    // until the next press, and the first pan takes in the movement made before the threshold.
    if ((event->position() - m_pressAt).manhattanLength() > 3)
        m_dragged = true;
    if (m_dragged) {
        m_controller.pan(event->position() - m_lastAt);
        m_lastAt = event->position();
        update();
    }
}

void ViewCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    // A release that ends a drag, or a release of another button, picks nothing. Nothing is
    // emitted when positionAt finds no survey position under the point.
    if (m_dragged || event->button() != Qt::LeftButton)
        return;
    if (const std::optional<QPoint> hv = m_controller.positionAt(event->position()))
        emit picked(*hv);
}

void ViewCanvas::resizeEvent(QResizeEvent *)
{
    // The first size fits the survey; later ones keep the user's zoom.
    if (!m_fitted && m_controller.hasSurvey()) {
        m_controller.fit(size());
        m_fitted = true;
    }
}

ViewsWindow::ViewsWindow(WorkbenchHost &host, ShownSurvey &shown, QWidget *parent)
    : ToolWindow(QStringLiteral("ViewsWindow"), QStringLiteral("Views"),
                 QStringLiteral("No survey is shown. Open one with File > Open and its views appear here."),
                 QString(), parent),
      m_host(host), m_shown(shown)
{
    // The controls form a left column; the canvas, chart and readout share a right column that
    // takes all the extra width.
    auto *row = new QHBoxLayout(content());
    row->setContentsMargins(0, 0, 0, 0);

    auto *controls = new QVBoxLayout;
    auto *modeRow = new QFormLayout;
    m_mode = new QComboBox(content());
    m_mode->setObjectName(QStringLiteral("viewMode"));
    for (const char *name : kModes)
        m_mode->addItem(QLatin1String(name));
    modeRow->addRow(QStringLiteral("View:"), m_mode);
    controls->addLayout(modeRow);

    m_reliefBox = new QGroupBox(QStringLiteral("Relief"), content());
    m_reliefBox->setObjectName(QStringLiteral("reliefBox"));
    auto *relief = new QFormLayout(m_reliefBox);
    m_azimuth = numberBox("azimuth", 0, 360, 0, m_reliefBox);
    m_altitude = numberBox("altitude", 0, 90, 0, m_reliefBox);
    // The lowest exaggeration is 0.01, so the relief is never flattened to zero.
    m_exaggeration = numberBox("exaggeration", 0.01, 1000, 2, m_reliefBox);
    relief->addRow(QStringLiteral("Sun from (degrees):"), m_azimuth);
    relief->addRow(QStringLiteral("Sun height (degrees):"), m_altitude);
    relief->addRow(QStringLiteral("Exaggeration:"), m_exaggeration);
    controls->addWidget(m_reliefBox);

    m_tracesBox = new QGroupBox(QStringLiteral("Traces"), content());
    m_tracesBox->setObjectName(QStringLiteral("tracesBox"));
    auto *traces = new QFormLayout(m_tracesBox);
    m_direction = new QComboBox(m_tracesBox);
    m_direction->setObjectName(QStringLiteral("direction"));
    m_direction->addItems({QStringLiteral("Rows"), QStringLiteral("Columns")});
    m_every = new QSpinBox(m_tracesBox);
    m_every->setObjectName(QStringLiteral("every"));
    m_every->setRange(1, 128);
    m_every->setKeyboardTracking(false);
    // Readings per spacing and the contour interval both have 1e-6 as their lowest value, so
    // neither can be zero.
    m_units = numberBox("unitsPerTrace", 1e-6, 1e9, 3, m_tracesBox);
    m_low = numberBox("clipLow", -1e9, 1e9, 3, m_tracesBox);
    m_high = numberBox("clipHigh", -1e9, 1e9, 3, m_tracesBox);
    m_hidden = new QCheckBox(QStringLiteral("Hide lines behind"), m_tracesBox);
    m_hidden->setObjectName(QStringLiteral("hidden"));
    traces->addRow(QStringLiteral("Along:"), m_direction);
    traces->addRow(QStringLiteral("Every Nth line:"), m_every);
    traces->addRow(QStringLiteral("Readings per spacing:"), m_units);
    traces->addRow(QStringLiteral("Clip low:"), m_low);
    traces->addRow(QStringLiteral("Clip high:"), m_high);
    traces->addRow(m_hidden);
    controls->addWidget(m_tracesBox);

    m_contoursBox = new QGroupBox(QStringLiteral("Contours"), content());
    m_contoursBox->setObjectName(QStringLiteral("contoursBox"));
    auto *contours = new QFormLayout(m_contoursBox);
    m_interval = numberBox("interval", 1e-6, 1e9, 3, m_contoursBox);
    m_base = numberBox("base", -1e9, 1e9, 3, m_contoursBox);
    contours->addRow(QStringLiteral("Interval:"), m_interval);
    contours->addRow(QStringLiteral("Base level:"), m_base);
    controls->addWidget(m_contoursBox);

    m_save = new QPushButton(QStringLiteral("Save view..."), content());
    m_save->setObjectName(QStringLiteral("saveView"));
    m_save->setToolTip(QStringLiteral("Write the view as a PNG picture, an SVG drawing or a PDF page"));
    controls->addWidget(m_save);
    controls->addStretch(1);
    row->addLayout(controls);

    auto *right = new QVBoxLayout;
    m_canvas = new ViewCanvas(m_controller, content());
    right->addWidget(m_canvas, 1);

    // The chart gets no parent here; the QChartView built below takes ownership of it.
    m_chart = new QChart;
    m_chart->setFont(font());
    m_chart->legend()->setFont(font());
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_row = new QLineSeries(m_chart);
    m_row->setPen(QPen(QColor(200, 60, 0), 1.5));
    m_column = new QLineSeries(m_chart);
    // The column profile uses the same blue as the canvas's dashed cross.
    m_column->setPen(QPen(QColor(0, 90, 220), 1.5));
    m_chart->addSeries(m_row);
    m_chart->addSeries(m_column);
    m_axisX = new QValueAxis;
    m_axisY = new QValueAxis;
    m_axisX->setTitleText(QStringLiteral("Position"));
    m_axisY->setTitleText(QStringLiteral("Reading"));
    // Positions are whole numbers, so the x labels are integers, while readings use %g.
    m_axisX->setLabelFormat(QStringLiteral("%d"));
    m_axisY->setLabelFormat(QStringLiteral("%g"));
    for (QValueAxis *axis : {m_axisX, m_axisY}) {
        axis->setLabelsFont(font());
        axis->setTitleFont(font());
        // Both series are attached to both axes, so the row and column profiles share one scale.
        m_chart->addAxis(axis, axis == m_axisX ? Qt::AlignBottom : Qt::AlignLeft);
        m_row->attachAxis(axis);
        m_column->attachAxis(axis);
    }
    m_chartView = new QChartView(m_chart, content());
    m_chartView->setObjectName(QStringLiteral("profileChart"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    // The chart's height is fixed, so the canvas takes all the spare height.
    m_chartView->setFixedHeight(220);
    right->addWidget(m_chartView);
    m_readout = new QLabel(content());
    m_readout->setObjectName(QStringLiteral("readout"));
    m_readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    right->addWidget(m_readout);
    row->addLayout(right, 1);

    // Every control goes to readControls. The m_showing flag stops that slot when showControls
    // sets the same widgets.
    connect(m_mode, qOverload<int>(&QComboBox::currentIndexChanged), this, &ViewsWindow::readControls);
    connect(m_direction, qOverload<int>(&QComboBox::currentIndexChanged), this, &ViewsWindow::readControls);
    connect(m_every, qOverload<int>(&QSpinBox::valueChanged), this, &ViewsWindow::readControls);
    for (QDoubleSpinBox *box :
         {m_azimuth, m_altitude, m_exaggeration, m_units, m_low, m_high, m_interval, m_base})
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &ViewsWindow::readControls);
    connect(m_hidden, &QCheckBox::toggled, this, &ViewsWindow::readControls);
    connect(m_save, &QPushButton::clicked, this, &ViewsWindow::saveView);
    // A pick moves the selection, redraws the profiles and repaints the canvas so the dashed cross
    // follows.
    connect(m_canvas, &ViewCanvas::picked, this, [this](const QPoint &hv) {
        m_controller.select(hv);
        showProfiles();
        m_canvas->update();
    });

    resize(980, 760);
    // The window starts empty, and its controls show the controller's default settings until
    // refresh brings a survey.
    showEmpty(true);
    showControls();
    showProfiles();
}

void ViewsWindow::refresh()
{
    // m_revision starts at 0, so the first comparison below differs from any later revision value.
    m_shown.follow(m_host);
    const MapControls controls = m_host.mapControls();
    const PictureSettings colours =
        pictureSettings(controls, 1, palette().color(QPalette::Disabled, QPalette::WindowText).rgb());
    // A new revision reloads the whole survey and resets the zoom. With the same revision, only
    // changed map controls are applied, through setColours.
    if (m_revision != m_shown.revision()) {
        m_revision = m_shown.revision();
        m_controls = controls;
        if (m_shown.isEmpty()) {
            m_controller.clear();
        } else {
            BusyCursor busy;
            // A damaged side file leaves the default 1 m cells; the Export window says why.
            Georeference geo;
            GeoreferenceFile side;
            side.read(GeoreferenceFile::pathFor(m_shown.path()), geo);
            m_controller.setSurvey(m_shown.grid(), geo, colours);
            // The new survey is fitted to the canvas's current size, so the previous zoom and pan
            // are dropped.
            m_controller.fit(m_canvas->size());
        }
        // After a new survey the widgets are set again from the controller's settings.
        showControls();
    } else if (controls != m_controls) {
        m_controls = controls;
        m_controller.setColours(colours);
    }
    showEmpty(!m_controller.hasSurvey(), QFileInfo(m_shown.path()).fileName());
    showProfiles();
    m_canvas->update();
}

void ViewsWindow::showControls()
{
    // Each setValue below sends valueChanged to readControls. Without this flag the first one
    // would read the half-updated widgets and push mixed settings back.
    m_showing = true;
    const ViewSettings &s = m_controller.settings();
    m_mode->setCurrentIndex(int(s.mode));
    m_azimuth->setValue(s.relief.azimuth);
    m_altitude->setValue(s.relief.altitude);
    m_exaggeration->setValue(s.relief.exaggeration);
    m_direction->setCurrentIndex(s.traces.columns ? 1 : 0);
    m_every->setValue(s.traces.every);
    m_units->setValue(s.traces.unitsPerTrace);
    m_low->setValue(s.traces.clipLow);
    m_high->setValue(s.traces.clipHigh);
    m_hidden->setChecked(s.traces.hidden);
    m_interval->setValue(s.contours.interval);
    m_base->setValue(s.contours.base);
    // All stay in sight, so the window keeps its shape; only the mode's own take input.
    m_reliefBox->setEnabled(s.mode == ViewMode::Relief || s.mode == ViewMode::ColourRelief);
    m_tracesBox->setEnabled(s.mode == ViewMode::Traces);
    m_contoursBox->setEnabled(s.mode == ViewMode::Contours);
    m_showing = false;
}

void ViewsWindow::readControls()
{
    if (m_showing)
        return;
    // Starting from the current settings keeps any field that no widget sets.
    ViewSettings s = m_controller.settings();
    s.mode = ViewMode(m_mode->currentIndex());
    s.relief = {m_azimuth->value(), m_altitude->value(), m_exaggeration->value()};
    s.traces.columns = m_direction->currentIndex() == 1;
    s.traces.every = m_every->value();
    s.traces.unitsPerTrace = m_units->value();
    s.traces.clipLow = m_low->value();
    s.traces.clipHigh = m_high->value();
    s.traces.hidden = m_hidden->isChecked();
    s.contours.interval = m_interval->value();
    s.contours.base = m_base->value();
    {
        BusyCursor busy;
        // The busy cursor covers only the render; the widget updates after it run without it.
        m_controller.setSettings(s);
    }
    // The widgets are written back from the settings the controller now holds, which also enables
    // the boxes for the new mode.
    showControls();
    showProfiles();
    m_canvas->update();
}

void ViewsWindow::showProfiles()
{
    // When the controller reports an error, only the error text is shown and the chart keeps its
    // last curves.
    if (!m_controller.error().isEmpty()) {
        m_readout->setText(m_controller.error());
        return;
    }
    m_readout->setText(m_controller.readout());
    QList<QPointF> row, column;
    double low = HUGE_VAL, high = -HUGE_VAL;
    // Zero readings are left out of both series and out of the y range.
    auto fill = [&](const std::vector<double> &readings, QList<QPointF> &points) {
        for (std::size_t p = 0; p < readings.size(); ++p)
            if (readings[p] != 0) {
                points.append(QPointF(double(p), readings[p]));
                low = std::min(low, readings[p]);
                high = std::max(high, readings[p]);
            }
    };
    fill(m_controller.rowProfile(), row);
    fill(m_controller.columnProfile(), column);
    m_row->replace(row);
    m_column->replace(column);
    const std::optional<QPoint> at = m_controller.selected();
    m_row->setName(at ? QStringLiteral("Row V %1").arg(at->y()) : QStringLiteral("Row"));
    m_column->setName(at ? QStringLiteral("Column H %1").arg(at->x()) : QStringLiteral("Column"));
    // The x axis spans the longer side of the raster, so both profiles fit: a 40 by 25 raster
    // gives 0 to 39.
    m_axisX->setRange(0, std::max(m_controller.raster().width(), m_controller.raster().height()) - 1);
    // low <= high only when at least one nonzero reading was found; otherwise the y axis keeps its
    // last range. The 5% margin plus 0.5 gives a flat line room: readings all at 20 give 19.5 to
    // 20.5, and 10 to 30 give 8.5 to 31.5.
    if (low <= high)
        m_axisY->setRange(low - (high - low) * 0.05 - 0.5, high + (high - low) * 0.05 + 0.5);
}

void ViewsWindow::saveView()
{
    if (!m_controller.hasSurvey())
        return;
    const QString title = QStringLiteral("Views");
    const QFileInfo survey(m_shown.path());
    // The suggested name joins the survey's base name, a hyphen and the mode's name, with .png, in
    // the survey's own folder.
    const QString suggested =
        survey.dir().filePath(survey.completeBaseName() + QLatin1Char('-') +
                              SurveyView::modeName(m_controller.settings().mode) + QStringLiteral(".png"));
    QString path = FileChooser::choose(this, FileChooser::Mode::Save, QStringLiteral("Save view"), suggested,
                                       QStringLiteral("Views (*.png *.svg *.pdf)"));
    if (path.isEmpty())
        return;
    // The name as chosen is checked first, so that the survey itself is refused by name.
    auto refused = [&] {
        return FileChooser::refused(this, title,
                                    WriteGuard::refusal(path, WriteGuard::Writes::Export, {m_shown.path()}));
    };
    if (refused())
        return;
    // When the extension is not one formatFor knows, .png is appended. The longer name is a
    // different file, so it is checked again.
    if (SurveyView::formatFor(path).isEmpty()) {
        path += QStringLiteral(".png");
        if (refused())
            return;
    }
    // Replacing an existing file is confirmed only once the name is final.
    if (!FileChooser::confirmReplace(this, title, path))
        return;
    QString error;
    bool written = false;
    {
        BusyCursor busy;
        written = m_controller.save(path, SavedPixels, error);
    }
    // The path is shown with the platform's separators, and the controller's error text goes with
    // it.
    if (!written)
        fail(QStringLiteral("The view could not be saved as %1.").arg(QDir::toNativeSeparators(path)), error);
}
