/*
 * Shows the figures and histogram of the survey the host shows, and marks where the main map's
 * controls put the ends of the colour scale. refresh lets ShownSurvey follow the host, and its
 * result picks between two paths. One is showSurvey, which recomputes the statistics, unit,
 * figures and bars and then calls showLimits. The other reruns only showLimits, which rereads the
 * host's controls to place the two marks and set the x range. The statistics and histogram are
 * kept as members so that showLimits, suggestControls and the accessors can use them between
 * surveys. suggestControls fits new controls to the 2nd and 98th percentile and applies them
 * through the host only on Yes.
 */
#include "statisticswindow.h"

#include "appicons.h"
#include "designfont.h"
#include "georeferencefile.h"
#include "global.h"
#include "numberconv.h"
#include "scalelimits.h"
#include "userdialogs.h"
#include "workbenchhost.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {
// The number of bars handed to computeTrimmedHistogram; the outline's reserve in showSurvey is
// sized from it as two points a bar plus two closing points.
constexpr int Bins = 40;
constexpr double LowPercentile = 2;
constexpr double HighPercentile = 98;

// The order here is what ties the window together: index i names the value label for
// figureCaption(i). The first eight names follow values[] in showSurvey, the last two are looked
// up by name in showLimits, and indices 8 and up sit below a spacer row.
const char *const kFigureNames[] = {"count",  "minimum",     "maximum",      "mean",       "deviation",
                                    "median", "percentile2", "percentile98", "scaleLower", "scaleUpper"};

QString figureCaption(int i)
{
    // Kept in step with kFigureNames; there is no bounds check, so i must be below its ten
    // entries.
    static const QString captions[] = {QStringLiteral("Readings"),
                                       QStringLiteral("Minimum"),
                                       QStringLiteral("Maximum"),
                                       QStringLiteral("Mean"),
                                       QStringLiteral("Standard deviation"),
                                       QStringLiteral("Median"),
                                       QStringLiteral("2nd percentile"),
                                       QStringLiteral("98th percentile"),
                                       QStringLiteral("First colour at"),
                                       QStringLiteral("Last colour at")};
    return captions[i];
}

// The readings the histogram leaves out, said under it.
QString beyondText(const Histogram &h, const SurveyStatistics &stats, const FigureText &figure)
{
    // Singular for one: 1 gives "1 reading" and 3 gives "3 readings".
    auto readings = [](int n) {
        return QString::number(n) + (n == 1 ? QStringLiteral(" reading") : QStringLiteral(" readings"));
    };
    QStringList parts;
    if (h.below > 0)
        parts << readings(h.below) + QStringLiteral(" below, down to ") + figure.reading(stats.minimum);
    if (h.above > 0)
        parts << readings(h.above) + QStringLiteral(" above, up to ") + figure.reading(stats.maximum);
    // When no reading falls outside the bars, one sentence replaces the list of what was left out.
    if (parts.isEmpty())
        return QStringLiteral("The bars hold every reading.");
    return QStringLiteral("The bars run from the 1st to the 99th percentile. Not drawn: ") +
           parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}

void setMark(QLineSeries *mark, double x, double top)
{
    // A vertical segment at x from 0 up to top; showLimits passes the y axis maximum, so the mark
    // spans the whole plot height.
    mark->replace(QList<QPointF>{{x, 0}, {x, top}});
}

QString controlsText(const MapControls &c)
{
    // Gives text such as "correction <correctionText>, divide by 2", which is used in the
    // suggestion's question.
    return QStringLiteral("correction ") + c.correctionText + QStringLiteral(", ") +
           (c.multiply ? QStringLiteral("multiply by ") : QStringLiteral("divide by ")) +
           QString::number(c.factor);
}
} // namespace

StatisticsWindow::StatisticsWindow(WorkbenchHost &host, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_host(host)
{
    setObjectName(QStringLiteral("StatisticsWindow"));
    setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    setWindowIcon(QIcon(AppIcons::program()));
    setWindowTitle(QStringLiteral("Statistics"));

    auto *layout = new QVBoxLayout(this);
    // SetFixedSize keeps the window at its layout's size hint, so it resizes itself when the note
    // and the figures swap visibility.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_empty = new QLabel(QStringLiteral("No survey is shown. Open one with File > Open and its "
                                        "statistics appear here."),
                         this);
    m_empty->setObjectName(QStringLiteral("emptyNote"));
    m_empty->setWordWrap(true);
    m_empty->setFixedWidth(520);
    layout->addWidget(m_empty);

    m_figures = new QWidget(this);
    auto *row = new QHBoxLayout(m_figures);
    row->setContentsMargins(0, 0, 0, 0);
    buildFigures();
    // buildFigures creates the table as a child of m_figures; it is found by object name so it can
    // be placed top-aligned to the left of the chart.
    row->addWidget(m_figures->findChild<QWidget *>(QStringLiteral("figureTable")), 0, Qt::AlignTop);

    m_chart = new QChart;
    m_chart->setFont(font());
    m_chart->setTitleFont(font());
    m_chart->legend()->setFont(font());
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_barLine = new QLineSeries(m_chart);
    // The area series takes its upper edge from m_barLine, so replacing that line's points in
    // showSurvey redraws the bars. The two marks are separate line series.
    m_bars = new QAreaSeries(m_barLine);
    m_bars->setName(QStringLiteral("Readings"));
    m_bars->setColor(QColor(120, 150, 200));
    m_bars->setBorderColor(QColor(60, 80, 120));
    m_lowerMark = new QLineSeries;
    m_lowerMark->setName(QStringLiteral("First colour"));
    m_lowerMark->setPen(QPen(QColor(0, 0, 200), 2));
    m_upperMark = new QLineSeries;
    m_upperMark->setName(QStringLiteral("Last colour"));
    m_upperMark->setPen(QPen(QColor(200, 0, 0), 2));
    m_chart->addSeries(m_bars);
    m_chart->addSeries(m_lowerMark);
    m_chart->addSeries(m_upperMark);
    m_axisX = new QValueAxis;
    m_axisY = new QValueAxis;
    m_axisX->setTitleText(QStringLiteral("Reading"));
    m_axisY->setTitleText(QStringLiteral("Count"));
    m_axisX->setLabelFormat(QStringLiteral("%g"));
    m_axisY->setLabelFormat(QStringLiteral("%d"));
    for (QValueAxis *axis : {m_axisX, m_axisY}) {
        axis->setLabelsFont(font());
        axis->setTitleFont(font());
    }
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    // Every series, the bars and both marks, is attached to the same two axes, so marks and bars
    // share one reading scale.
    for (QAbstractSeries *s : m_chart->series()) {
        s->attachAxis(m_axisX);
        s->attachAxis(m_axisY);
    }
    m_chartView = new QChartView(m_chart, m_figures);
    m_chartView->setObjectName(QStringLiteral("histogram"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setFixedSize(460, 300);
    auto *chartColumn = new QVBoxLayout;
    chartColumn->addWidget(m_chartView);
    m_beyond = new QLabel(m_figures);
    m_beyond->setObjectName(QStringLiteral("beyondNote"));
    m_beyond->setWordWrap(true);
    // The note takes the chart's fixed width of 460 so its wrapped text sits exactly under the
    // histogram.
    m_beyond->setFixedWidth(m_chartView->width());
    chartColumn->addWidget(m_beyond);
    row->addLayout(chartColumn);
    layout->addWidget(m_figures);

    m_suggest = new QPushButton(QStringLiteral("Suggest correction and multiply/divide..."), this);
    m_suggest->setObjectName(QStringLiteral("suggestButton"));
    m_suggest->setToolTip(QStringLiteral("Values that spread the 2nd to 98th percentile over the "
                                         "colour scale; applied to the main map only if you agree"));
    connect(m_suggest, &QPushButton::clicked, this, &StatisticsWindow::suggestControls);
    layout->addWidget(m_suggest, 0, Qt::AlignRight);

    // Fills the window at once, either with the empty note or with the figures, before any
    // refresh.
    showSurvey();
}

void StatisticsWindow::buildFigures()
{
    auto *table = new QWidget(m_figures);
    table->setObjectName(QStringLiteral("figureTable"));
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 8, 8, 0);
    grid->setHorizontalSpacing(12);
    for (int i = 0; i < int(std::size(kFigureNames)); ++i) {
        auto *caption = new QLabel(figureCaption(i), table);
        auto *value = new QLabel(table);
        value->setObjectName(QLatin1String(kFigureNames[i]));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The width of "-00000.00" in the label's font keeps the value column from shifting as its
        // texts change.
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-00000.00")));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The scale ends move with the main map's controls: set them apart from the survey.
        const int gridRow = i >= 8 ? i + 1 : i;
        grid->addWidget(caption, gridRow, 0);
        grid->addWidget(value, gridRow, 1);
    }
    grid->setRowMinimumHeight(8, 8);
    grid->setRowStretch(int(std::size(kFigureNames)) + 1, 1);
}

QString StatisticsWindow::figureText(const QString &name) const
{
    const auto *label = m_figures->findChild<QLabel *>(name);
    // An unknown name gives an empty string rather than failing.
    return label ? label->text() : QString();
}

void StatisticsWindow::refresh()
{
    // The result of follow decides between the full rebuild and the cheaper redraw of the marks
    // after a change to the controls.
    if (m_shown.follow(m_host))
        showSurvey();
    else
        showLimits();
}

void StatisticsWindow::showSurvey()
{
    // With no path the statistics are left default instead of being computed from the grid.
    m_stats = m_shown.path().isEmpty() ? SurveyStatistics{} : computeStatistics(m_shown.grid());
    // Every figure below is formatted through this FigureText, which is built from the sorted
    // readings.
    m_figure = FigureText(m_stats.sorted);
    // The unit is kept beside the survey with its georeference.
    Georeference geo;
    GeoreferenceFile side;
    // The georeference side file is read only for a real path and its result is not checked.
    // Whatever unit geo holds afterwards is used, and an empty unit drops the suffix from the axis
    // and the figures.
    if (!m_shown.path().isEmpty())
        side.read(GeoreferenceFile::pathFor(m_shown.path()), geo);
    m_unit = geo.unit;
    m_axisX->setTitleText(m_unit.isEmpty() ? QStringLiteral("Reading")
                                           : QStringLiteral("Reading (%1)").arg(m_unit));
    // A survey with no readings shows the note instead of the figures and turns off the suggestion
    // button.
    m_haveSurvey = m_stats.count > 0;
    m_empty->setVisible(!m_haveSurvey);
    m_figures->setVisible(m_haveSurvey);
    m_suggest->setEnabled(m_haveSurvey);
    setWindowTitle(m_haveSurvey ? QStringLiteral("Statistics - ") + QFileInfo(m_shown.path()).fileName()
                                : QStringLiteral("Statistics"));
    // The note's text depends on the case: no path at all, or a path whose survey holds no
    // readings. When the survey has readings the note is hidden and its text is left as it was.
    if (m_shown.path().isEmpty())
        m_empty->setText(QStringLiteral("No survey is shown. Open one with File > Open and its "
                                        "statistics appear here."));
    else if (!m_haveSurvey)
        m_empty->setText(QStringLiteral("The shown survey holds no readings."));
    if (!m_haveSurvey)
        return;

    // The order must match the first eight kFigureNames; the two scale figures are filled by
    // showLimits, not here.
    const double values[] = {double(m_stats.count),
                             m_stats.minimum,
                             m_stats.maximum,
                             m_stats.mean,
                             m_stats.standardDeviation,
                             m_stats.median,
                             m_stats.percentile(LowPercentile),
                             m_stats.percentile(HighPercentile)};
    for (int i = 0; i < int(std::size(values)); ++i) {
        // Most figures take the default format. The count is a plain integer, and the minimum and
        // maximum use reading(), the same format as the note under the histogram. The deviation
        // shows "-" for a single reading.
        QString text = m_figure(values[i]);
        if (i == 0)
            text = QString::number(m_stats.count);
        else if (i == 1 || i == 2)
            text = m_figure.reading(values[i]);
        else if (i == 4 && m_stats.count < 2)
            text = QStringLiteral("-"); // one reading has no spread
        // The unit goes after every figure except the count and the dash; with unit "m", a mean
        // text of 12.5 becomes "12.5 m".
        if (i > 0 && text != QLatin1String("-") && !m_unit.isEmpty())
            text += QLatin1Char(' ') + m_unit;
        // This relies on buildFigures having created a label for every name used here.
        m_figures->findChild<QLabel *>(QLatin1String(kFigureNames[i]))->setText(text);
    }

    m_histogram = computeTrimmedHistogram(m_stats, Bins);
    const Histogram &histogram = m_histogram;
    m_beyond->setText(beyondText(histogram, m_stats, m_figure));
    // The bars as one stepped outline: an area series draws faster than 40 bar sets.
    QList<QPointF> outline;
    // Each bin adds two points at its low and high edge, both at its count, which gives flat tops;
    // neighbouring bins share an edge x, so the steps rise vertically. For example, bins [0,1)
    // with 3 and [1,2) with 5 give (0,3), (1,3), (1,5), (2,5).
    outline.reserve(Bins * 2 + 2);
    // Starting at 1 keeps the y range from collapsing to zero when every bin is empty.
    m_topCount = 1;
    const int k = int(histogram.counts.size());
    for (int i = 0; i < k; ++i) {
        const int n = histogram.counts[std::size_t(i)];
        // When low equals high (every kept reading is one value), only the last bin is drawn. It
        // becomes a single bar one unit wide around that value: low 7 gives 6.5 to 7.5, at the
        // last bin's count.
        const double lo = histogram.low == histogram.high ? histogram.low - 0.5 : histogram.binLow(i);
        const double hi = histogram.low == histogram.high ? histogram.high + 0.5 : histogram.binHigh(i);
        if (histogram.low == histogram.high && i + 1 < k)
            continue;
        outline << QPointF(lo, n) << QPointF(hi, n);
        m_topCount = std::max(m_topCount, n);
    }
    // These grounding points at both ends close the area down to 0; at least one bin must have
    // been added for first() and last().
    outline.prepend(QPointF(outline.first().x(), 0));
    outline.append(QPointF(outline.last().x(), 0));
    m_barLine->replace(outline);
    // Leaves 5% headroom above the tallest bar: 40 gives 42, which applyNiceNumbers may then round
    // further.
    m_axisY->setRange(0, std::ceil(m_topCount * 1.05));
    m_axisY->applyNiceNumbers();
    showLimits();
}

void StatisticsWindow::showLimits()
{
    // Without a survey the marks and the scale figures keep whatever they last showed.
    if (!m_haveSurvey)
        return;
    const ScaleLimits limits = scaleLimits(m_host.mapControls());
    m_figures->findChild<QLabel *>(QStringLiteral("scaleLower"))->setText(numberText(limits.lower));
    m_figures->findChild<QLabel *>(QStringLiteral("scaleUpper"))->setText(numberText(limits.upper));

    // Show the marks with the bars, but keep a far-off limit from squeezing the bars away.
    const double span = std::max(m_histogram.high - m_histogram.low, 1.0);
    const double reachLow = m_histogram.low - span;
    const double reachHigh = m_histogram.high + span;
    // The marks are held within one span beyond either end of the bars. With bars from 10 to 20
    // the span is 10, so a limit of 500 is drawn at 30 while its label still reads 500.
    const double lower = std::clamp(limits.lower, reachLow, reachHigh);
    const double upper = std::clamp(limits.upper, reachLow, reachHigh);
    // This is read after showSurvey's applyNiceNumbers, so the marks reach the rounded top of the
    // axis.
    const double top = m_axisY->max();
    setMark(m_lowerMark, lower, top);
    setMark(m_upperMark, upper, top);
    // The x range covers the bars and both clamped marks, and is then rounded by applyNiceNumbers.
    const double from = std::min(m_histogram.low, lower);
    const double to = std::max(m_histogram.high, upper);
    m_axisX->setRange(from, to);
    m_axisX->applyNiceNumbers();
}

std::optional<double> StatisticsWindow::lowerMark() const
{
    // This returns the drawn x from the series' first point, which is the clamped position and not
    // necessarily the scale limit itself.
    if (!m_haveSurvey || m_lowerMark->count() == 0)
        return std::nullopt;
    return m_lowerMark->at(0).x();
}

std::optional<double> StatisticsWindow::upperMark() const
{
    if (!m_haveSurvey || m_upperMark->count() == 0)
        return std::nullopt;
    return m_upperMark->at(0).x();
}

void StatisticsWindow::suggestControls()
{
    if (!m_haveSurvey)
        return;
    // The same percentiles the figure table shows as the 2nd and 98th.
    const double low = m_stats.percentile(LowPercentile);
    const double high = m_stats.percentile(HighPercentile);
    const MapControls current = m_host.mapControls();
    // The global qualifier calls the free function rather than this member. A missing result is
    // reported to the user as equal percentiles.
    const std::optional<MapControls> next = ::suggestControls(current, low, high);
    const QString title = QStringLiteral("Statistics");
    if (!next) {
        Global::dialogs().message(this, title,
                                  QStringLiteral("The 2nd and 98th percentiles are equal (") + m_figure(low) +
                                      QStringLiteral("): there is no spread to fit to the colour scale."),
                                  UserDialogs::Icon::Information, UserDialogs::Ok);
        return;
    }
    // The limits the suggested controls would give are shown in the question, so the resulting
    // scale is seen before agreeing.
    const ScaleLimits fitted = scaleLimits(*next);
    const QString text =
        QStringLiteral("The 2nd to 98th percentile runs from ") + m_figure(low) + QStringLiteral(" to ") +
        m_figure(high) + QStringLiteral(".\n") + QStringLiteral("With ") + controlsText(*next) +
        QStringLiteral(" the colour scale runs from ") + m_figure(fitted.lower) + QStringLiteral(" to ") +
        m_figure(fitted.upper) + QStringLiteral(".\n\n") + QStringLiteral("Set these values on the main map?");
    // Any answer but Yes leaves the main map's controls as they were.
    if (Global::dialogs().message(this, title, text, UserDialogs::Icon::Question,
                                  UserDialogs::Yes | UserDialogs::No) == UserDialogs::Yes)
        m_host.applyMapControls(*next);
}
