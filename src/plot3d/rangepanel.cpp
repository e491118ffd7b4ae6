/*
 * Attaches behaviour to controls the main window owns and opens the 3-D plot from them. The
 * constructor caps each of the four boxes' length, filters their events and recounts on every text
 * change. The auto-range tick and the two scroll bars refill the boxes through setBoxText, which
 * always leads to a recount. cmdPlot3D_Click turns the boxes into a PlotRange, fills a modal frm3D
 * with it and lends that window the panel's single SurfaceChart. Controls are held through
 * QPointer, and the event filter recognises boxes by object address, so events from boxes that are
 * being destroyed are ignored.
 */
#include "rangepanel.h"

#include "frm3d.h"
#include "global.h"
#include "plotrange.h"
#include "sessionstate.h"
#include "surfacechart.h"
#include "userdialogs.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

RangePanel::RangePanel(QCheckBox *chkAutoRange, QLineEdit *txtMinHz, QLineEdit *txtMaxHz, QLineEdit *txtMinVt,
                       QLineEdit *txtMaxVt, QLabel *lblPoints, QPushButton *cmdPlot3D, QScrollBar *HScroll1,
                       QScrollBar *VScroll1, QObject *parent)
    : QObject(parent), m_chkAutoRange(chkAutoRange), m_txtMinHz(txtMinHz), m_txtMaxHz(txtMaxHz),
      m_txtMinVt(txtMinVt), m_txtMaxVt(txtMaxVt), m_lblPoints(lblPoints), m_cmdPlot3D(cmdPlot3D),
      m_HScroll1(HScroll1), m_VScroll1(VScroll1), m_boxObjects{txtMinHz, txtMaxHz, txtMinVt, txtMaxVt},
      m_chart(std::make_unique<SurfaceChart>())
{
    // Every box gets the same three hooks; the filter is what turns away non-digit keys and
    // selects the text on focus.
    for (QLineEdit *box : {txtMinHz, txtMaxHz, txtMinVt, txtMaxVt}) {
        box->setMaxLength(RangePanelModel::BoxLength);
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, &RangePanel::CheckPlotRange);
    }
    connect(chkAutoRange, &QCheckBox::toggled, this, &RangePanel::chkAutoRange_Click);
    connect(HScroll1, &QScrollBar::valueChanged, this, &RangePanel::HScroll1_Change);
    connect(VScroll1, &QScrollBar::valueChanged, this, &RangePanel::VScroll1_Change);
}

RangePanel::~RangePanel() = default;

void RangePanel::prepareChart()
{
    m_chart->warmUp();
}

RangeBoxes RangePanel::boxes() const
{
    return RangeBoxes{m_txtMinVt->text(), m_txtMaxVt->text(), m_txtMinHz->text(), m_txtMaxHz->text()};
}

void RangePanel::CheckPlotRange()
{
    const RangeCount count = RangePanelModel::countRange(boxes());
    m_lblPoints->setText(count.caption);
    // PLOT is enabled only while the model judges the range good.
    m_cmdPlot3D->setEnabled(count.good);
}

void RangePanel::setBoxText(QLineEdit *box, const QString &text)
{
    // textChanged stays silent for the same text, but the program's assignments always recount.
    if (box->text() == text)
        CheckPlotRange();
    else
        box->setText(text);
}

void RangePanel::chkAutoRange_Click()
{
    const bool ticked = m_chkAutoRange->isChecked();
    // Ticking locks the boxes against typing; unticking frees them and leaves their text as it
    // was.
    for (QLineEdit *box : {m_txtMinHz.data(), m_txtMaxHz.data(), m_txtMinVt.data(), m_txtMaxVt.data()})
        box->setEnabled(!ticked);
    if (!ticked)
        return;
    // Each scroll bar's position gives a min/max text pair for its axis.
    const auto h = RangePanelModel::autoRangePair(m_HScroll1->value());
    const auto v = RangePanelModel::autoRangePair(m_VScroll1->value());
    // Each of the four assignments recounts, so the label passes through mixed counts until the
    // last assignment settles it.
    setBoxText(m_txtMinHz, h.first);
    setBoxText(m_txtMaxHz, h.second);
    setBoxText(m_txtMinVt, v.first);
    setBoxText(m_txtMaxVt, v.second);
}

void RangePanel::HScroll1_Change()
{
    // While unticked, the typed boxes are left alone when the map scrolls.
    if (!m_chkAutoRange->isChecked())
        return;
    const auto h = RangePanelModel::autoRangePair(m_HScroll1->value());
    setBoxText(m_txtMinHz, h.first);
    setBoxText(m_txtMaxHz, h.second);
}

void RangePanel::VScroll1_Change()
{
    if (!m_chkAutoRange->isChecked())
        return;
    const auto v = RangePanelModel::autoRangePair(m_VScroll1->value());
    setBoxText(m_txtMinVt, v.first);
    setBoxText(m_txtMaxVt, v.second);
}

void RangePanel::surveyLoaded(const DataExtent &extent)
{
    if (m_chkAutoRange->isChecked()) {
        // Reuses the tick handler, which refills the boxes from the scroll bars.
        chkAutoRange_Click();
        return;
    }
    // While unticked, the boxes are set to the whole data extent.
    setBoxText(m_txtMinHz, QString::number(extent.dataMinHz));
    setBoxText(m_txtMaxHz, QString::number(extent.dataMaxHz));
    setBoxText(m_txtMinVt, QString::number(extent.dataMinVt));
    setBoxText(m_txtMaxVt, QString::number(extent.dataMaxVt));
}

void RangePanel::cmdPlot3D_Click(short colorScale, bool invertColors)
{
    const SessionState &state = Global::state();
    QWidget *owner = m_cmdPlot3D->window();
    // Auto range scans the grid inside the boxes, and typed range checks them against the extent;
    // either way, no value means the warning below and no window.
    const std::optional<PlotRange> range = m_chkAutoRange->isChecked()
                                               ? autoPlotRange(state.surveyGrid, boxes())
                                               : typedPlotRange(state.dataExtent, boxes());
    if (!range) {
        Global::dialogs().message(owner, kProgramTitle, kNoDataInRange, UserDialogs::Icon::Warning,
                                  UserDialogs::Ok);
        return;
    }

    // The window lives on the stack for the modal run and borrows m_chart, which outlives it, so
    // one chart serves every plot.
    frm3D window(owner, m_chart.get());
    window.minrow = range->minrow;
    window.maxrow = range->maxrow;
    window.mincol = range->mincol;
    window.maxcol = range->maxcol;
    window.ViewMinRow = range->ViewMinRow;
    window.ViewMaxRow = range->ViewMaxRow;
    window.ViewMinCol = range->ViewMinCol;
    window.ViewMaxCol = range->ViewMaxCol;
    window.ColorScale = colorScale;
    window.InvertColors = invertColors;
    // A refused refresh has already shown its message, so the window is then never shown.
    if (window.RefreshPlot())
        Global::dialogs().exec(window);
}

QLineEdit *RangePanel::boxOf(QObject *watched) const
{
    // The main window destroys the boxes before the panel, and a box still sends events while
    // it goes; by then it is no longer a line edit. So it is found as a plain object, and
    // qobject_cast, which asks the object what it is now, leaves such a box alone.
    if (std::find(m_boxObjects.begin(), m_boxObjects.end(), watched) == m_boxObjects.end())
        return nullptr;
    return qobject_cast<QLineEdit *>(watched);
}

bool RangePanel::eventFilter(QObject *watched, QEvent *event)
{
    QLineEdit *box = boxOf(watched);
    if (!box)
        return QObject::eventFilter(watched, event);

    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Focus keys, Delete and keys without a character (arrows, Home) go through.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Delete ||
            key->text().isEmpty())
            return false;
        // Any other key with text is swallowed unless IsDigitKey accepts its first character;
        // returning true keeps the box from seeing the key.
        return !RangePanelModel::IsDigitKey(key->text().at(0).unicode());
    }
    // The selection is deferred with a zero timer; because the box is the timer's context, the
    // call is dropped if the box goes first.
    if (event->type() == QEvent::FocusIn) {
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    }
    // All other events, and a focus-in once its selection is scheduled, pass on to the box.
    return false;
}
