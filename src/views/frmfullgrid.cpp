/*
 * Builds and runs the zoom window. The constructor places every control at twip positions
 * converted to pixels, then connects click and change signals to the handlers. Handlers that
 * change the picture end in PlotIt_Click, which reads the widgets through controls(), has
 * computeZoom turn the session's survey grid into a picture, paints it onto the canvas and narrows
 * the centre sliders to its rows and columns. The session state also carries the zoom factor, the
 * scale option, the colour table and the zoomResetInProgress flag that resetForDownload raises to
 * hold off redraws. Closing hides the window, emits unloaded and lets Qt delete it.
 */
#include "frmfullgrid.h"

#include "designfont.h"
#include "windowfont.h"
#include "global.h"
#include "sessionstate.h"
#include "zoomcanvas.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>

namespace {
// The window's fixed size in twips; px converts it for setFixedSize, and Slider3's height is
// derived from the height.
constexpr int kWindowWidth = 11880;
constexpr int kWindowHeight = 7545;

const QString kSameAsMain = QStringLiteral("As on main page");
const QString kCorrectionTip = QStringLiteral(
    "Subtracts this value before implementing slider correction values. Press Enter to activate new value");

int px(int twips)
{
    // Rounds to the nearest pixel, so every place() call and the fixed size go through one
    // conversion.
    return qRound(twips / kTwipsPerPixel);
}

// Names the widget and sets its geometry from twips, returning the same pointer so creation,
// placement and assignment fit in one statement.
template <typename W> W *place(W *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(px(left), px(top), px(width), px(height));
    return widget;
}

// Changes one colour role on a copy of the widget's palette and sets the copy back, leaving the
// other roles unchanged.
void setBackground(QWidget *widget, const QColor &colour, QPalette::ColorRole role)
{
    QPalette pal = widget->palette();
    pal.setColor(role, colour);
    widget->setPalette(pal);
}

// Bold design sans serif, 8.25 points by default and larger for the one-character grid buttons.
QFont boldFont(qreal points = 8.25)
{
    return sansSerifFont(points, true);
}

// Vertical sliders run from their minimum at the top, like the map's rows.
QSlider *verticalSlider(QWidget *parent, int minimum, int maximum, int value)
{
    auto *s = new QSlider(Qt::Vertical, parent);
    // Inverting both the drawing and the controls keeps arrow keys and the wheel moving the thumb
    // in the direction it is drawn.
    s->setInvertedAppearance(true);
    s->setInvertedControls(true);
    s->setRange(minimum, maximum);
    s->setSingleStep(1);
    s->setPageStep(5);
    s->setValue(value);
    return s;
}

// The hourglass for the length of a redraw.
class WaitCursor
{
public:
    // Qt keeps a stack of override cursors; the destructor pops this one when the scope ends, even
    // if it ends by an exception.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
} // namespace

frmFullGrid::frmFullGrid(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmFullGrid"));
    // Qt deletes the window after it is closed, so any pointer to it dangles once control returns
    // to the event loop after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("Quorvane- Map zoom display"));
    useDesignFont(*this);
    // Fixed at the design size, because every control sits at absolute coordinates.
    setFixedSize(px(kWindowWidth), px(kWindowHeight));
    // Controls first: connectControls dereferences the pointers that createControls fills in.
    createControls();
    connectControls();
}

void frmFullGrid::createControls()
{
    const QFont bold = boldFont();

    Shape1 = place(new ZoomCanvas(this), "Shape1", 1500, 780, 10110, 6615);

    RefreshIt = place(new QPushButton(QStringLiteral("RESET"), this), "RefreshIt", 120, 0, 1095, 495);
    RefreshIt->setFont(bold);
    RefreshIt->setToolTip(QStringLiteral("Refresh grid screen"));
    setBackground(RefreshIt, QColor(255, 192, 128), QPalette::Button);
    // As the default button it is pressed by Enter anywhere in the dialog, so a correction typed
    // into Text1 is applied with RESET.
    RefreshIt->setDefault(true);

    Inverter = place(new QCheckBox(QStringLiteral("MAGNETOMETER"), this), "Inverter", 1440, 35, 1755, 255);
    Inverter->setToolTip(QStringLiteral("Gives a negative result to field map"));

    Label6 = place(new QLabel(QStringLiteral("CORRECTION"), this), "Label6", 3180, 45, 1215, 255);
    Label6->setFont(bold);
    Label6->setToolTip(kCorrectionTip);

    // The range captions come before the text box, which overlaps the first of them.
    Label1 = place(new QLabel(QStringLiteral("Orig Value"), this), "Label1", 5040, 45, 3255, 255);
    Label2 = place(new QLabel(QStringLiteral("New Value"), this), "Label2", 8400, 45, 3255, 255);
    // Text1 covers the left end of Label1: keep its caption clear of the box.
    Label1->setContentsMargins(px(4440 + 735 - 5040), 0, 0, 0);
    for (QLabel *l : {Label1, Label2}) {
        l->setAlignment(Qt::AlignCenter);
        l->setAutoFillBackground(true);
        setBackground(l, QColor(192, 192, 192), QPalette::Window);
    }

    Text1 = place(new QLineEdit(QStringLiteral("0"), this), "Text1", 4440, 0, 735, 285);
    Text1->setToolTip(kCorrectionTip);

    Slider2 = place(new QSlider(Qt::Horizontal, this), "Slider2", 1800, 360, 10005, 375);
    // The column slider starts over the whole survey, 0 to kLastShownIndex; each redraw narrows it
    // to the picture's columns.
    Slider2->setRange(0, kLastShownIndex);
    Slider2->setPageStep(5);
    Slider2->setTickPosition(QSlider::NoTicks);
    Slider2->setToolTip(QStringLiteral("Column coordinate & sets centre origin for zoom"));

    static constexpr int optionLeft[3] = {120, 360, 600};
    for (int k = 0; k < 3; ++k) {
        // Each is placed as "Option1" and then renamed with its index, giving Option1[0] to
        // Option1[2].
        Option1[size_t(k)] = place(new QRadioButton(this), "Option1", optionLeft[k], 600, 255, 255);
        Option1[size_t(k)]->setObjectName(QStringLiteral("Option1[%1]").arg(k));
        Option1[size_t(k)]->setToolTip(kSameAsMain);
    }
    // The remembered scale is the one shown, so the first redraw matches the buttons.
    const int scale = std::clamp<int>(Global::state().zoomScaleOption, 0, 2);
    // The clamp keeps a stored value outside 0..2 from indexing past the array: 5 selects the
    // third button, -1 the first.
    Option1[size_t(scale)]->setChecked(true);

    Label3 = place(new QLabel(QStringLiteral("Tones"), this), "Label3", 0, 840, 855, 255);
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setToolTip(kSameAsMain);

    Zoomer =
        place(verticalSlider(this, kZoomerMin, kZoomerMax, kZoomerStart), "Zoomer", 360, 1080, 495, 1215);
    // A page step of 1 makes each click on the groove move one magnification level, matching the
    // ticks at every value.
    Zoomer->setPageStep(1);
    Zoomer->setTickPosition(QSlider::TicksBothSides);
    Zoomer->setTickInterval(1);
    // Like the old control's Change event: after the thumb is let go, or when set in code.
    Zoomer->setTracking(false);
    Zoomer->setToolTip(
        QStringLiteral("The level of magnification for the field map, click RESET after any change"));

    // Held inside the window, a few pixels shorter than its nominal 6540 twips.
    Slider3 =
        place(verticalSlider(this, 0, kLastShownIndex, 0), "Slider3", 1080, 1080, 375, kWindowHeight - 1080);
    // A top of 1080 plus a height of 7545 minus 1080 puts the slider's end on the window's bottom
    // edge, 75 twips short of the nominal 6540.
    Slider3->setTickPosition(QSlider::NoTicks);
    Slider3->setToolTip(QStringLiteral("Row coordinate & sets centre origin for zoom"));

    Label4 = place(new QLabel(QStringLiteral("ZOOM"), this), "Label4", 360, 2280, 615, 255);
    Label4->setFont(bold);

    // The captions of these two buttons are their state: controls() reads them through ValueChain,
    // and the Click handlers toggle them between "/" and "X", and between "-" and "+".
    MultiplyGrid = place(new QPushButton(QStringLiteral("/"), this), "MultiplyGrid", 120, 2580, 315, 315);
    MultiplyGrid->setFont(boldFont(9.75));
    AddGrid = place(new QPushButton(QStringLiteral("-"), this), "AddGrid", 660, 2580, 315, 315);
    AddGrid->setFont(boldFont(13.5));

    // Slider1 is the factor, 1 to 20, and Slider4 is the offset, 0 to 250, as controls() reads
    // them.
    Slider1 = place(verticalSlider(this, 1, 20, 1), "Slider1", 0, 2940, 390, 3075);
    Slider1->setTickPosition(QSlider::TicksRight);
    Slider1->setTickInterval(2);
    Slider1->setToolTip(kSameAsMain);

    Slider4 = place(verticalSlider(this, 0, 250, 0), "Slider4", 540, 2940, 390, 3075);
    Slider4->setTickPosition(QSlider::TicksRight);
    Slider4->setTickInterval(25);
    Slider4->setToolTip(kSameAsMain);

    // Created after the sliders so that it lies over them when shown.
    List1 = place(new QListWidget(this), "List1", 60, 4620, 1215, 2010);
    // Hidden until Sync_Click toggles it.
    List1->hide();

    Sync = place(new QPushButton(QStringLiteral("Sync ?"), this), "Sync", 60, 6720, 975, 375);
    Sync->setToolTip(QStringLiteral("Shows col/row last download sync corrections - click on/off"));
    setBackground(Sync, QColor(0, 255, 255), QPalette::Button);
    // Starts hidden; resetForDownload hides it again before a download.
    Sync->hide();

    Label5 = place(new QLabel(QStringLiteral("Wait"), this), "Label5", 60, 7080, 975, 375);
    Label5->setFont(bold);
    Label5->setAlignment(Qt::AlignCenter);
    Label5->setFrameShape(QFrame::Box);
    Label5->setAutoFillBackground(true);
    setBackground(Label5, QColor(255, 0, 0), QPalette::Window);
    setBackground(Label5, QColor(255, 255, 255), QPalette::WindowText);
    // Shown only while PlotIt_Click computes a picture.
    Label5->hide();

    // Tab order as the controls stand, starting where Enter redraws with a new correction.
    QWidget::setTabOrder(Text1, RefreshIt);
    QWidget::setTabOrder(RefreshIt, Inverter);
}

void frmFullGrid::connectControls()
{
    connect(RefreshIt, &QPushButton::clicked, this, &frmFullGrid::RefreshIt_Click);
    connect(Inverter, &QCheckBox::toggled, this, &frmFullGrid::Inverter_Click);
    // With tracking off, this fires when the thumb is released or the value is set in code,
    // including by resetForDownload.
    connect(Zoomer, &QSlider::valueChanged, this, &frmFullGrid::Zoomer_Change);
    // A click runs the handler even on the button already selected: it redraws, and so
    // applies a correction typed meanwhile.
    for (int k = 0; k < 3; ++k)
        connect(Option1[size_t(k)], &QRadioButton::clicked, this, [this, k] { Option1_Click(k); });
    // These three only toggle their own state; a new sign takes effect at the next redraw.
    connect(MultiplyGrid, &QPushButton::clicked, this, &frmFullGrid::MultiplyGrid_Click);
    connect(AddGrid, &QPushButton::clicked, this, &frmFullGrid::AddGrid_Click);
    connect(Sync, &QPushButton::clicked, this, &frmFullGrid::Sync_Click);
}

// A snapshot of the widget values, so computeZoom works on plain data rather than widgets.
ZoomControls frmFullGrid::controls() const
{
    ZoomControls c;
    c.zoomerPosition = Zoomer->value();
    c.centreColumn = Slider2->value();
    c.centreRow = Slider3->value();
    c.correctionText = Text1->text();
    c.multiply = ValueChain::multiplies(MultiplyGrid->text());
    c.factor = Slider1->value();
    c.subtract = ValueChain::subtracts(AddGrid->text());
    c.offset = Slider4->value();
    c.magnetometer = Inverter->isChecked();
    return c;
}

void frmFullGrid::PlotIt_Click()
{
    SessionState &state = Global::state();
    // Set by resetForDownload while it moves the sliders, so their change signals start no redraw
    // with half-reset values.
    if (state.zoomResetInProgress != 0)
        return;

    // Kept in the session state to match the Zoomer position used for this picture.
    state.zoomFactor = zoomFactorForPosition(Zoomer->value());
    Shape1->clear();
    // repaint, not update: painting happens now, so the blank canvas and the Wait label are on
    // screen before the computation blocks the event loop.
    Shape1->repaint();
    Label5->show();
    Label5->repaint();
    {
        const WaitCursor hourglass;
        // The hourglass stays up until the closing brace, covering both the computation and the
        // painting.
        const ZoomPicture picture = computeZoom(state.surveyGrid, controls());

        // Maximum first: the minimum may lie above the old maximum.
        Slider2->setMaximum(picture.columns.last);
        Slider2->setMinimum(picture.columns.first);
        Slider3->setMaximum(picture.rows.last);
        Slider3->setMinimum(picture.rows.first);

        // Clamped again, as in createControls, so paintZoom receives a scale of 0, 1 or 2.
        const int scale = std::clamp<int>(state.zoomScaleOption, 0, 2);
        paintZoom(Shape1->image(), picture, state.colourTable, scale);
        Shape1->update();

        // Kept for statistics() until the next redraw.
        m_statistics = picture.statistics;
        Label1->setText(picture.label1);
        Label2->setText(picture.label2);
        Label5->hide();
    }
    // Focus goes back to the correction box, so typing a new value and pressing Enter redraws
    // again.
    Text1->setFocus();
}

void frmFullGrid::RefreshIt_Click()
{
    PlotIt_Click();
}

void frmFullGrid::Inverter_Click()
{
    PlotIt_Click();
}

void frmFullGrid::Zoomer_Change()
{
    Global::state().zoomFactor = zoomFactorForPosition(Zoomer->value());
    PlotIt_Click();
}

void frmFullGrid::Option1_Click(int index)
{
    // Cleared and repainted first, so the picture at the old scale is gone before the new one is
    // computed.
    Shape1->clear();
    Shape1->repaint();
    Global::state().zoomScaleOption = short(index);
    PlotIt_Click();
}

void frmFullGrid::MultiplyGrid_Click()
{
    // Only the caption changes; the next redraw reads it through controls().
    MultiplyGrid->setText(MultiplyGrid->text() == QLatin1String("X") ? QStringLiteral("/")
                                                                     : QStringLiteral("X"));
}

void frmFullGrid::AddGrid_Click()
{
    AddGrid->setText(AddGrid->text() == QLatin1String("-") ? QStringLiteral("+") : QStringLiteral("-"));
}

void frmFullGrid::Sync_Click()
{
    // isHidden, not isVisible: the list may be toggled while the window itself is hidden.
    List1->setHidden(!List1->isHidden());
}

// Brackets its changes with zoomResetInProgress: Zoomer->setValue reaches Zoomer_Change, and the
// flag makes the PlotIt_Click that follows return at once.
void frmFullGrid::resetForDownload()
{
    SessionState &state = Global::state();
    state.zoomResetInProgress = 1;
    Sync->hide();
    List1->hide();
    // Full ranges first, so the zero values below are not clamped into the last picture's block.
    for (QSlider *s : {Slider2, Slider3}) {
        s->setMaximum(kLastShownIndex);
        s->setMinimum(0);
    }
    Slider1->setValue(1);
    Slider2->setValue(0);
    Slider3->setValue(0);
    Slider4->setValue(0);
    // Emits valueChanged, and so reaches Zoomer_Change, only when the value actually changes.
    Zoomer->setValue(kZoomerStart);
    state.zoomResetInProgress = 0;
}

void frmFullGrid::closeEvent(QCloseEvent *event)
{
    // Hidden before unloaded is emitted, so whatever receives the signal finds this window already
    // gone.
    hide();
    emit unloaded();
    QDialog::closeEvent(event); // hidden already, so the close goes ahead and deletes us
    event->accept();
}

void frmFullGrid::keyPressEvent(QKeyEvent *event)
{
    // No cancel button: Escape leaves the window open.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    // Other keys go to QDialog, which turns Enter and Return into a press of the default RESET
    // button.
    QDialog::keyPressEvent(event);
}
