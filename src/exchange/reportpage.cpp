/*
 * Lays out a single A4 portrait report page as PDF from a ReportContent. The page holds a title
 * and header fields, the picture at ground scale with cell axes and a scale bar, an optional
 * second view beside it, and a colour bar. Below these come statistics with a histogram, the
 * georeference, a closing list and a footer. pdf() refuses on the content's own problem or a
 * failing georeference check, keeps the check's system name and unit for the georeference table,
 * then paints into an in-memory buffer; write() adds a path guard and saves the bytes.
 * headerHeight() feeds pictureArea() and viewArea(), so more header fields or notes move the
 * picture down and shrink it.
 */
#include "reportpage.h"

#include "georeferencecheck.h"
#include "raster.h"
#include "numberconv.h"
#include "safefile.h"
#include "writeguard.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace {
// Units are tenths of a millimetre: the writer runs at 254 dots per inch.
constexpr int Resolution = 254;
// 15 mm of white on every side of the page.
constexpr double Margin = 150;
constexpr double ContentWidth = ReportPage::PageWidth - 2 * Margin;
// The least height of a table row; a wrapping value makes its row taller.
constexpr double RowHeight = 54;
// Passed to computeTrimmedHistogram for the bars beside the statistics.
constexpr int HistogramBins = 24;
// The square the picture is fitted into, below the title; header fields take their room
// from its top.
constexpr double PictureLeft = Margin + 100;
// The title block ends at 375 (150 + 55 + 100 + 70), so the 130 units above the picture hold the H
// axis numbers and its caption, drawn up to 115 above the picture's top.
constexpr double PictureTop = 505;
// The header's height comes off this height in pictureArea(), so a longer header shrinks the
// picture rather than pushing it down the page.
constexpr double PictureBox = 1060;
// Between the picture and a second view beside it, which has no axes of its own.
constexpr double ViewGap = 60;
// Height of one row of two header fields, and of one line of notes.
constexpr double HeaderRow = 48;
constexpr double NotesLine = 42;
// The notes are cut to this many lines; the characters per line are an estimate used only to count
// lines.
constexpr int NotesLines = 3;
constexpr int NotesLineChars = 95;

const QColor Ink(0x20, 0x20, 0x20);
const QColor Muted(0x60, 0x60, 0x60);
const QColor Accent(0x1f, 0x4e, 0x79);
const QColor Hairline(0xb8, 0xb8, 0xb8);
const QColor Stripe(0xf1, 0xf3, 0xf6);

// Every text on the page goes through this, so the page keeps one sans-serif family at the given
// point size.
QFont font(double points, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Digits are grouped from the right: "1234567" gets a space inserted at 4 and then at 1, giving "1
// 234 567".
QString grouped(int n)
{
    QString text = QString::number(n);
    for (int i = text.size() - 3; i > 0; i -= 3)
        text.insert(i, QChar(0x2009)); // thin space between thousands
    return text;
}



// A length for the scale bar near a quarter of the survey's width: 1, 2 or 5 times a power of ten.
double roundLength(double metres)
{
    // Tries 5, 2 and then 1 times the power of ten below the target. For 230 m the target is 57.5
    // and the power 10, so 50 is returned. For 80 m the target is 20, so 5 × 10 is too long and 2
    // × 10 is returned.
    const double target = metres / 4;
    const double power = std::pow(10.0, std::floor(std::log10(target)));
    for (double step : {5.0, 2.0, 1.0})
        if (step * power <= target)
            return step * power;
    return power;
}

// The title sits in a 60-unit band with a 3-unit rule 8 below it. The returned y, 90 below the
// start, is where the section's content begins.
double sectionHeading(QPainter &p, double x, double y, double width, const QString &title)
{
    p.setFont(font(11, true));
    p.setPen(Accent);
    p.drawText(QRectF(x, y, width, 60), Qt::AlignLeft | Qt::AlignBottom, title);
    p.fillRect(QRectF(x, y + 68, width, 3), Accent);
    return y + 90;
}

// Label and value rows with alternate stripes; a value may wrap. Returns the bottom.
double table(QPainter &p, double x, double y, double width, double labelWidth,
             const QList<std::pair<QString, QString>> &rows)
{
    p.setFont(font(9.5));
    // Measured against the page device so that heights come out in the same tenths of a millimetre
    // as the drawing.
    const QFontMetricsF metrics(p.font(), p.device());
    for (int i = 0; i < rows.size(); ++i) {
        // The 1000-unit height leaves the wrap unconstrained, so the measured height is the full
        // text's. A two-line value measuring 70 makes the row 86 high, and a single line stays at
        // RowHeight.
        const QRectF valueBox(x + labelWidth, y, width - labelWidth - 16, 1000);
        const double textHeight =
            metrics.boundingRect(valueBox, Qt::TextWordWrap | Qt::AlignRight, rows[i].second).height();
        const double h = std::max(RowHeight, textHeight + 16);
        // The first row and every second one after it are striped.
        if (i % 2 == 0)
            p.fillRect(QRectF(x, y, width, h), Stripe);
        p.setPen(Muted);
        p.drawText(QRectF(x + 16, y, labelWidth, h), Qt::AlignLeft | Qt::AlignVCenter, rows[i].first);
        p.setPen(Ink);
        p.drawText(QRectF(x + labelWidth, y, width - labelWidth - 16, h),
                   Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap, rows[i].second);
        y += h;
    }
    return y;
}

// The positions an axis marks: 0, every step (a power of two giving at most 9 marks) and
// the last one.
std::vector<int> axisMarks(int n)
{
    // The step doubles until 8 steps cover n. For n = 100 the step is 16, giving marks 0, 16 … 96.
    // Since 99 − 96 = 3 is less than half a step, 96 is dropped for the last position, giving 0,
    // 16, 32, 48, 64, 80, 99. For n of 0 or 1 the only mark is 0.
    int step = 1;
    while (step * 8 < n)
        step *= 2;
    std::vector<int> marks;
    for (int k = 0; k < n - 1; k += step)
        marks.push_back(k);
    if (marks.size() > 1 && n - 1 - marks.back() < step / 2)
        marks.pop_back();
    marks.push_back(std::max(0, n - 1));
    return marks;
}

// The header's label and value pairs, two to a row, without the notes.
QList<std::pair<QString, QString>> headerPairs(const ReportContent &c)
{
    QList<std::pair<QString, QString>> pairs;
    // The site is left out when it only repeats the page title.
    if (!c.header.siteName.isEmpty() && c.header.siteName != c.title)
        pairs.append({QStringLiteral("Site"), c.header.siteName});
    if (!c.header.client.isEmpty())
        pairs.append({QStringLiteral("Client"), c.header.client});
    if (!c.header.surveyor.isEmpty())
        pairs.append({QStringLiteral("Surveyor"), c.header.surveyor});
    if (c.header.surveyed.isValid())
        pairs.append({QStringLiteral("Surveyed"), ReportPage::dateText(c.header.surveyed)});
    return pairs;
}

// The lines the notes take on the page, at most NotesLines.
int notesLines(const QString &notes)
{
    // Each paragraph takes at least one line, even when empty, and longer ones round up. A
    // 200-character paragraph counts as 3 lines, and the total stops at NotesLines.
    if (notes.isEmpty())
        return 0;
    int lines = 0;
    for (const QString &paragraph : notes.split(QLatin1Char('\n')))
        lines += std::max<int>(1, int((paragraph.size() + NotesLineChars - 1) / NotesLineChars));
    return std::min(lines, NotesLines);
}
} // namespace

QString ReportPage::ordinal(double n)
{
    // Non-whole numbers always take "th". Whole ones go by their last two digits, so 112 gives
    // "112th" and 22 gives "22nd". llabs lets negatives follow the same rule.
    const QString text = numberText(n);
    if (n != std::floor(n))
        return text + QStringLiteral("th");
    const long long whole = std::llabs(static_cast<long long>(n));
    const int lastTwo = int(whole % 100), last = int(whole % 10);
    if (lastTwo >= 11 && lastTwo <= 13)
        return text + QStringLiteral("th");
    return text + (last == 1   ? QStringLiteral("st")
                   : last == 2 ? QStringLiteral("nd")
                   : last == 3 ? QStringLiteral("rd")
                               : QStringLiteral("th"));
}

QString ReportPage::dateText(const QDate &date)
{
    // The C locale keeps month names in English whatever the system's locale is.
    return QLocale::c().toString(date, QStringLiteral("d MMMM yyyy"));
}

QString ReportPage::readingsText(int n)
{
    return grouped(n) + (n == 1 ? QStringLiteral(" reading") : QStringLiteral(" readings"));
}

QString ReportPage::scaleName(int scale)
{
    // Scale 0 and 1 have their own names; any other value, negatives included, is a shade ramp.
    switch (scale) {
    case 0:
        return QStringLiteral("Grey ramp");
    case 1:
        return QStringLiteral("Colour bands");
    default:
        return QStringLiteral("Shade ramp");
    }
}

ReportPage::ReportPage(ReportContent content) : m_content(std::move(content)) {}

QByteArray ReportPage::pdf()
{
    // A problem already recorded in the content stops the page before any georeference check or
    // drawing.
    m_error = m_content.problem;
    if (!m_error.isEmpty())
        return QByteArray();
    {
        Georeference geo;
        geo.originEasting = m_content.originEasting;
        geo.originNorthing = m_content.originNorthing;
        geo.cellH = m_content.cellH;
        geo.cellV = m_content.cellV;
        geo.bearing = m_content.bearing;
        geo.epsg = m_content.epsg;
        const GeoreferenceCheck check(geo);
        m_error = check.problem();
        if (!m_error.isEmpty())
            return QByteArray();
        // Kept for paint(), which writes them in the georeference table.
        m_coordinateSystem = check.systemName();
        m_lengthUnit = check.unit();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(Resolution);
        // Zero margins put the painter's origin at the page's corner, and at 254 dots per inch one
        // unit is a tenth of a millimetre.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        // "SURVEY REPORT" becomes "Survey report" in the document's title.
        QString kind = m_content.kind.toLower();
        if (!kind.isEmpty())
            kind[0] = kind[0].toUpper();
        writer.setTitle(kind + QStringLiteral(": ") + m_content.title);
        writer.setCreator(QStringLiteral("Quorvane"));
        QPainter painter(&writer);
        paint(painter);
    }
    return bytes;
}

bool ReportPage::write(const QString &path)
{
    // The path is checked before anything is rendered. pdf() sets m_error itself when it returns
    // nothing.
    m_error = WriteGuard::refusal(path, WriteGuard::Writes::Report);
    if (!m_error.isEmpty())
        return false;
    const QByteArray bytes = pdf();
    if (bytes.isEmpty())
        return false;
    const AppError failure = SafeFile::write(path, bytes);
    if (failure.isError())
        m_error = QStringLiteral("%1: %2").arg(path, failure.description);
    return !failure.isError();
}

double ReportPage::headerHeight() const
{
    // Pairs fill rows two at a time. With 3 pairs and 2 lines of notes the header is 2 × 48 + 2 ×
    // 42 + 20 = 200 high, and it is 0 when there is neither.
    const int pairs = int(headerPairs(m_content).size());
    const int lines = notesLines(m_content.header.notes);
    if (pairs == 0 && lines == 0)
        return 0;
    return (pairs + 1) / 2 * HeaderRow + lines * NotesLine + 20;
}

QRectF ReportPage::pictureArea() const
{
    // The ground size is fitted with its proportions kept. With no header or view, 200 columns of
    // 0.5 and 50 rows of 1 give 100 × 50, and the scale is min(1060/100, 1060/50) = 10.6. The area
    // is then 1060 × 530, or at most 500 wide when a view shares the box.
    const double boxHeight = PictureBox - headerHeight();
    // A second view shares the square with the picture, each in half its width.
    const double boxWidth = m_content.view.width > 0 ? (PictureBox - ViewGap) / 2 : boxHeight;
    // At least one column and one row, so an empty grid still gives a width and height to fit.
    const double width = std::max(1, m_content.columns) * m_content.cellH;
    const double height = std::max(1, m_content.rows) * m_content.cellV;
    const double scale = std::min(boxWidth / width, boxHeight / height);
    return QRectF(PictureLeft, PictureTop + headerHeight(), width * scale, height * scale);
}

QRectF ReportPage::viewArea() const
{
    // The second view exists only when its layers have a width. It takes the picture's own size,
    // shifted right past the picture and the gap.
    if (m_content.view.width <= 0)
        return QRectF();
    const QRectF picture = pictureArea();
    return picture.translated(picture.width() + ViewGap, 0);
}

bool ReportPage::addView(ReportContent &content, const Raster &raster, ViewMode mode)
{
    // The view starts from the raster's defaults, with only the mode and the trace spacing
    // changed. For 300 rows the spacing is 9, and under 64 rows it falls to 1.
    ViewSettings settings = SurveyView::defaults(raster);
    settings.mode = mode;
    // About 32 traces: every line of a survey would run together at the page's size.
    settings.traces.every = std::max(1, raster.height() / 32);
    QString error;
    if (!SurveyView::compute(raster, QImage(), settings, content.view, error)) {
        // The view is cleared and the problem recorded, so viewArea() is empty and a later pdf()
        // refuses the page.
        content.view = ViewLayers();
        content.problem = QStringLiteral("The relief could not be drawn: ") + error;
        return false;
    }
    const FigureText number(content.stats.sorted);
    switch (mode) {
    case ViewMode::Traces:
        content.viewTitle = QStringLiteral("Traces");
        // A spacing of 3 reads "every 3rd row", followed by the units per trace and the clip
        // range.
        content.viewNote = QStringLiteral("%1; %2 a trace spacing, clipped to %3 to %4")
                               .arg(settings.traces.every == 1
                                        ? QStringLiteral("every row")
                                        : QStringLiteral("every %1 row").arg(ordinal(settings.traces.every)),
                                    numberText(settings.traces.unitsPerTrace), number(settings.traces.clipLow),
                                    number(settings.traces.clipHigh));
        break;
    default:
        content.viewTitle = QStringLiteral("Relief");
        content.viewNote = QStringLiteral("sun from %1\u00b0, %2\u00b0 high")
                               .arg(numberText(settings.relief.azimuth), numberText(settings.relief.altitude));
        break;
    }
    return true;
}

void ReportPage::paint(QPainter &p) const
{
    // The page is drawn top to bottom, with y tracking the next free height down the left side.
    const ReportContent &in = m_content;
    const SurveyStatistics &stats = in.stats;
    const FigureText number(stats.sorted);
    p.setRenderHint(QPainter::Antialiasing, true);

    // Title: what, which survey or site, when.
    double y = Margin;
    p.setFont(font(9, true));
    p.setPen(Accent);
    // The kind and the date share one 50-unit line, one at each end.
    p.drawText(QRectF(Margin, y, ContentWidth, 50), Qt::AlignLeft | Qt::AlignVCenter, in.kind);
    p.setFont(font(10));
    p.setPen(Ink);
    p.drawText(QRectF(Margin, y, ContentWidth, 50), Qt::AlignRight | Qt::AlignVCenter, dateText(in.date));
    y += 55;
    p.setFont(font(18, true));
    // The middle of a long title is dropped so that both its start and end stay readable.
    const QString title =
        QFontMetricsF(p.font(), p.device()).elidedText(in.title, Qt::ElideMiddle, ContentWidth);
    p.drawText(QRectF(Margin, y, ContentWidth, 100), Qt::AlignLeft | Qt::AlignVCenter, title);
    y += 100;
    p.setFont(font(9));
    p.setPen(Muted);
    p.drawText(QRectF(Margin, y, ContentWidth, 50), Qt::AlignLeft | Qt::AlignVCenter, in.subtitle);
    y += 70;

    // The header fields, two to a row, and the notes under them.
    {
        const auto pairs = headerPairs(in);
        const double half = ContentWidth / 2, labelWidth = 200;
        p.setFont(font(9));
        for (int i = 0; i < pairs.size(); ++i) {
            // Even pairs go in the left half and odd ones in the right, with i / 2 choosing the
            // row.
            const double x = Margin + (i % 2) * half, rowY = y + (i / 2) * HeaderRow;
            p.setPen(Muted);
            p.drawText(QRectF(x, rowY, labelWidth, HeaderRow), Qt::AlignLeft | Qt::AlignVCenter,
                       pairs[i].first);
            p.setPen(Ink);
            const QString value = QFontMetricsF(p.font(), p.device())
                                      .elidedText(pairs[i].second, Qt::ElideRight, half - labelWidth - 20);
            p.drawText(QRectF(x + labelWidth, rowY, half - labelWidth - 20, HeaderRow),
                       Qt::AlignLeft | Qt::AlignVCenter, value);
        }
        // Notes begin under the last row of pairs, counting a half-filled row as full.
        double notesY = y + (pairs.size() + 1) / 2 * HeaderRow;
        if (const int lines = notesLines(in.header.notes); lines > 0) {
            p.setPen(Muted);
            p.drawText(QRectF(Margin, notesY, labelWidth, NotesLine + 6), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Notes"));
            p.setPen(Ink);
            const QRectF box(Margin + labelWidth, notesY + 3, ContentWidth - labelWidth, lines * NotesLine);
            // The clip cuts any text beyond the counted lines, since the line count is only an
            // estimate of the real wrapping.
            p.save();
            p.setClipRect(box);
            p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, in.header.notes);
            p.restore();
        }
        // The same height that pictureArea() subtracts, so the rule and the picture stay in step
        // with the header.
        y += headerHeight();
    }
    p.fillRect(QRectF(Margin, y, ContentWidth, 4), Ink);

    // The picture to ground scale, with H along the top and V down the left side.
    const QRectF picture = pictureArea();
    const double groundWidth = std::max(1, in.columns) * in.cellH;
    // Page units per ground unit, reused for the scale bar's length.
    const double scale = picture.width() / groundWidth;
    if (!in.picture.isNull()) {
        // Transparent cells are first laid on white, so positions with no reading look like the
        // white "no reading" swatch beside the colour bar.
        QImage onWhite(in.picture.size(), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        QPainter blend(&onWhite);
        blend.drawImage(0, 0, in.picture);
        blend.end();
        // Sharp cells in their exact colours: no smoothing, and no JPEG, which the writer
        // would otherwise choose.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.setRenderHint(QPainter::LosslessImageRendering, true);
        p.drawImage(picture, onWhite);
    }
    p.setPen(QPen(Ink, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(picture);

    // The second view on white, with its caption where the map has its H axis and the
    // settings where the map has its scale bar.
    if (const QRectF view = viewArea(); !view.isEmpty()) {
        // The view's background is filled white before its layers are drawn, clipped to its own
        // rectangle.
        p.fillRect(view, Qt::white);
        p.save();
        p.setClipRect(view);
        p.setRenderHint(QPainter::LosslessImageRendering, true);
        SurveyView::paint(p, in.view, view);
        p.restore();
        p.setPen(QPen(Ink, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(view);
        p.setFont(font(9, true));
        p.setPen(Ink);
        // The caption sits 115 above the view, at the same height as the picture's H axis title.
        p.drawText(QRectF(view.left(), view.top() - 115, view.width(), 95), Qt::AlignHCenter | Qt::AlignBottom,
                   in.viewTitle);
        p.setFont(font(8));
        p.setPen(Muted);
        p.drawText(QRectF(view.left(), view.bottom() + 40, view.width(), 90),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, in.viewNote);
    }

    p.setFont(font(8));
    // Marks fall on cell centres, so mark k is at (k + 0.5) cell widths from the picture's edge.
    const double cellW = picture.width() / std::max(1, in.columns),
                 cellH = picture.height() / std::max(1, in.rows);
    for (int k : axisMarks(in.columns)) {
        const double x = picture.left() + (k + 0.5) * cellW;
        p.setPen(QPen(Ink, 3));
        p.drawLine(QPointF(x, picture.top()), QPointF(x, picture.top() - 15));
        p.setPen(Ink);
        p.drawText(QRectF(x - 60, picture.top() - 65, 120, 45), Qt::AlignHCenter | Qt::AlignBottom,
                   QString::number(k));
    }
    for (int k : axisMarks(in.rows)) {
        const double yy = picture.top() + (k + 0.5) * cellH;
        p.setPen(QPen(Ink, 3));
        p.drawLine(QPointF(picture.left(), yy), QPointF(picture.left() - 15, yy));
        p.setPen(Ink);
        p.drawText(QRectF(picture.left() - 100, yy - 25, 78, 50), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(k));
    }
    p.setFont(font(9, true));
    p.drawText(QRectF(picture.left(), picture.top() - 115, picture.width(), 45),
               Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("H  \u2192  east"));
    p.save();
    // Turning by −90° makes the V title read from bottom to top, centred on the picture's middle
    // and 105 to its left.
    p.translate(picture.left() - 105, picture.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-300, -50, 600, 45), Qt::AlignHCenter | Qt::AlignBottom,
               QStringLiteral("V  \u2192  south"));
    p.restore();

    // The scale bar under the picture, in four alternating parts.
    {
        // For a ground width of 100 the bar is 20 long. At a scale of 10.6 each of the four parts
        // is 53 units wide, with "0" under the start and the length under the end.
        const double length = roundLength(groundWidth);
        const double barTop = picture.bottom() + 50, part = length * scale / 4;
        for (int i = 0; i < 4; ++i)
            p.fillRect(QRectF(picture.left() + i * part, barTop, part, 18), i % 2 ? Qt::white : Ink);
        p.setPen(QPen(Ink, 2));
        p.drawRect(QRectF(picture.left(), barTop, 4 * part, 18));
        p.setFont(font(8));
        p.drawText(QRectF(picture.left() - 50, barTop + 20, 100, 40), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("0"));
        p.drawText(QRectF(picture.left() + 4 * part - 150, barTop + 20, 300, 40),
                   Qt::AlignHCenter | Qt::AlignTop, numberText(length) + QStringLiteral(" m"));
    }

    // The colour bar: low readings at the bottom, each band in the colour the map gives it.
    const double barLeft = PictureLeft + PictureBox + 110, barWidth = 70;
    // The bar, and the note under it, end above the statistics.
    const double sectionTop = std::max(picture.bottom() + 150, PictureTop + PictureBox + 60);
    // Room for the swatch and its gaps (130), 36 per line of the colour note, and 20 spare. A note
    // with one line break needs 222.
    const double noteHeight = 130 + 36 * (in.colourNote.count(QLatin1Char('\n')) + 1) + 20;
    const double barTop = picture.top(),
                 barHeight = std::min(std::clamp(picture.height(), 400.0, 900.0), sectionTop - barTop - noteHeight);
    {
        p.setFont(font(9, true));
        p.setPen(Ink);
        p.drawText(QRectF(barLeft, barTop - 70, 400, 50), Qt::AlignLeft | Qt::AlignBottom,
                   in.unit.isEmpty() ? QStringLiteral("Reading") : QStringLiteral("Reading (%1)").arg(in.unit));
        // Bands are stacked from the bottom, each overlapping the next by half a unit so that no
        // gap shows. The max keeps the band height finite for an empty bar.
        const int bands = std::max(1, int(in.bar.size()));
        const double band = barHeight / bands;
        for (int k = 0; k < int(in.bar.size()); ++k)
            p.fillRect(QRectF(barLeft, barTop + barHeight - (k + 1) * band, barWidth, band + 0.5),
                       QColor(in.bar[std::size_t(k)]));
        p.setPen(QPen(Ink, 3));
        p.drawRect(QRectF(barLeft, barTop, barWidth, barHeight));
        p.setFont(font(8.5));
        // Bottom, middle and top marks are labelled with the first three barReadings, low to high.
        const double markY[] = {barTop + barHeight, barTop + barHeight / 2, barTop};
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(Ink, 3));
            p.drawLine(QPointF(barLeft + barWidth, markY[i]), QPointF(barLeft + barWidth + 18, markY[i]));
            p.setPen(Ink);
            p.drawText(QRectF(barLeft + barWidth + 28, markY[i] - 25, 300, 50),
                       Qt::AlignLeft | Qt::AlignVCenter, number(in.barReadings[std::size_t(i)]));
        }
        // What the colours were made with, and the look of an empty position.
        double ny = barTop + barHeight + 60;
        p.setPen(QPen(Ink, 2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(barLeft, ny, 40, 40));
        p.setBrush(Qt::NoBrush);
        p.setFont(font(8));
        p.setPen(Muted);
        p.drawText(QRectF(barLeft + 55, ny - 5, 300, 50), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("no reading"));
        ny += 70;
        p.drawText(QRectF(barLeft, ny, ReportPage::PageWidth - Margin - barLeft, 300),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, in.colourNote);
    }

    // Statistics and histogram side by side.
    // The left column is the wider one: the names of coordinate systems are long.
    const double columnGap = 90, leftWidth = 1000, rightWidth = ContentWidth - leftWidth - columnGap;
    const double leftX = Margin, rightX = Margin + leftWidth + columnGap;
    y = sectionTop;
    double leftY = sectionHeading(p, leftX, y, leftWidth,
                                  in.unit.isEmpty() ? QStringLiteral("Statistics")
                                                    : QStringLiteral("Statistics (%1)").arg(in.unit));
    double rightY = sectionHeading(p, rightX, y, rightWidth, QStringLiteral("Histogram"));
    // With no readings, a single "none" row takes the place of the figures, and no histogram is
    // drawn.
    if (stats.count == 0) {
        leftY =
            table(p, leftX, leftY, leftWidth, 500, {{QStringLiteral("Readings"), QStringLiteral("none")}});
    } else {
        leftY = table(p, leftX, leftY, leftWidth, 480,
                      {{QStringLiteral("Readings"),
                        QStringLiteral("%1 of %2").arg(grouped(stats.count), grouped(in.columns * in.rows))},
                       {QStringLiteral("Minimum"), number.reading(stats.minimum)},
                       {QStringLiteral("Maximum"), number.reading(stats.maximum)},
                       {QStringLiteral("Mean"), number(stats.mean)},
                       // One reading has no spread to speak of.
                       {QStringLiteral("Standard deviation"),
                        stats.count < 2 ? QStringLiteral("-") : number(stats.standardDeviation)},
                       {QStringLiteral("Median"), number(stats.median)},
                       {ordinal(5) + QStringLiteral(" percentile"), number(stats.percentile(5))},
                       {ordinal(95) + QStringLiteral(" percentile"), number(stats.percentile(95))}});

        const Histogram histogram = computeTrimmedHistogram(stats, HistogramBins);
        const int binCount = int(histogram.counts.size());
        // Whole readings have whole-number edges: write them as readings.
        auto edge = [&](double x) { return number.decimals() == 0 ? number.reading(x) : number(x); };
        // The tallest bin sets the plot's full height; the others are scaled against it.
        const int most = *std::max_element(histogram.counts.begin(), histogram.counts.end());
        const double plotLeft = rightX + 90, plotTop = rightY + 20, plotWidth = rightWidth - 100,
                     plotHeight = 300;
        std::vector<double> centres;
        for (int i = 0; i < binCount; ++i)
            centres.push_back((histogram.binLow(i) + histogram.binHigh(i)) / 2);
        const std::vector<QRgb> colours =
            in.colours ? in.colours(centres) : std::vector<QRgb>(centres.size(), 0);
        const double binWidth = plotWidth / binCount;
        // A hairline keeps the bars of the palest colours visible on the page.
        p.setPen(QPen(Muted, 1.5));
        for (int i = 0; i < binCount; ++i) {
            // A bin holding 0 readings is not drawn at all.
            const double h = most > 0 ? plotHeight * histogram.counts[i] / most : 0;
            const QRgb colour = std::size_t(i) < colours.size() ? colours[std::size_t(i)] : 0;
            p.setBrush(qAlpha(colour) ? QColor(colour) : Hairline);
            if (histogram.counts[i] > 0)
                p.drawRect(QRectF(plotLeft + i * binWidth + 2, plotTop + plotHeight - h, binWidth - 4, h));
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Ink, 3));
        p.drawLine(QPointF(plotLeft, plotTop + plotHeight),
                   QPointF(plotLeft + plotWidth, plotTop + plotHeight));
        p.drawLine(QPointF(plotLeft, plotTop), QPointF(plotLeft, plotTop + plotHeight));
        p.setFont(font(8));
        p.setPen(Ink);
        p.drawText(QRectF(rightX, plotTop - 25, 75, 50), Qt::AlignRight | Qt::AlignVCenter, grouped(most));
        p.drawText(QRectF(rightX, plotTop + plotHeight - 25, 75, 50), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("0"));
        const double labelTop = plotTop + plotHeight + 10;
        p.drawText(QRectF(plotLeft - 150, labelTop, 300, 45), Qt::AlignHCenter | Qt::AlignTop,
                   edge(histogram.low));
        p.drawText(QRectF(plotLeft + plotWidth / 2 - 150, labelTop, 300, 45), Qt::AlignHCenter | Qt::AlignTop,
                   edge((histogram.low + histogram.high) / 2));
        p.drawText(QRectF(plotLeft + plotWidth - 150, labelTop, 300, 45), Qt::AlignHCenter | Qt::AlignTop,
                   edge(histogram.high));
        p.setPen(Muted);
        // The bin width is taken from the first bin.
        p.drawText(QRectF(rightX, labelTop + 50, rightWidth, 45), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("readings in %1 bins of %2")
                       .arg(binCount)
                       .arg(edge(histogram.binHigh(0) - histogram.binLow(0))));
        rightY = labelTop + 100;
        if (histogram.below > 0 || histogram.above > 0) {
            // The bars run from the 1st to the 99th percentile; a spike is counted, not drawn.
            p.drawText(QRectF(rightX, rightY - 5, rightWidth, 45), Qt::AlignHCenter | Qt::AlignTop,
                       QStringLiteral("not drawn: %1 below, %2 above")
                           .arg(grouped(histogram.below), grouped(histogram.above)));
            rightY += 50;
        }
    }

    // Where the readings lie, and the closing list.
    y = std::max(leftY, rightY) + 60;
    leftY = sectionHeading(p, leftX, y, leftWidth, QStringLiteral("Georeference"));
    // A positive EPSG code is written with the system's name on the next line; any other value
    // means a local grid.
    const QString crs = in.epsg > 0 ? QStringLiteral("EPSG:%1\n%2").arg(in.epsg).arg(m_coordinateSystem)
                                    : QStringLiteral("local grid, none");
    // The extent over the four corners, which a bearing turns about the origin.
    const Raster::GeoTransform t =
        Raster::placed(in.originEasting, in.originNorthing, in.cellH, in.cellV, in.bearing);
    double minE = t[0], maxE = t[0], minN = t[3], maxN = t[3];
    for (const auto &[h, v] : {std::pair<double, double>{double(in.columns), 0.0},
                               {0.0, double(in.rows)}, {double(in.columns), double(in.rows)}}) {
        const double e = t[0] + h * t[1] + v * t[2], n = t[3] + h * t[4] + v * t[5];
        minE = std::min(minE, e);
        maxE = std::max(maxE, e);
        minN = std::min(minN, n);
        maxN = std::max(maxN, n);
    }
    // "m" is used when the check reported no unit.
    const QString unit = m_lengthUnit.isEmpty() ? QStringLiteral("m") : m_lengthUnit;
    // With no bearing the cell lies square to east and south; otherwise it is given along H and V
    // together with the bearing.
    const QString cell =
        in.bearing == 0
            ? QStringLiteral("%1 %3 east \u00d7 %2 %3 south").arg(numberText(in.cellH), numberText(in.cellV), unit)
            : QStringLiteral("%1 %3 along H \u00d7 %2 %3 along V,\nbearing %4\u00b0")
                  .arg(numberText(in.cellH), numberText(in.cellV), unit, numberText(in.bearing));
    table(p, leftX, leftY, leftWidth, 350,
          {{QStringLiteral("Corner V 0, H 0"),
            QStringLiteral("E %1  N %2").arg(numberText(in.originEasting), numberText(in.originNorthing))},
           {QStringLiteral("Cell size"), cell},
           {QStringLiteral("Extent"), QStringLiteral("E %1 to %2\nN %3 to %4")
                                          .arg(numberText(minE), numberText(maxE), numberText(minN), numberText(maxN))},
           {QStringLiteral("Coordinate system"), crs}});

    rightY = sectionHeading(p, rightX, y, rightWidth, in.listTitle);
    p.setFont(font(9.5));
    p.setPen(Ink);
    if (in.list.isEmpty()) {
        p.drawText(QRectF(rightX + 16, rightY + 10, rightWidth - 32, 200),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, in.listEmpty);
    } else {
        QFont lineFont = font(9.5);
        if (in.listMonospace) {
            lineFont.setFamily(QStringLiteral("DejaVu Sans Mono"));
            lineFont.setStyleHint(QFont::Monospace);
        }
        // The list stops 90 above the bottom margin, clear of the footer.
        const double bottom = ReportPage::PageHeight - Margin - 90;
        double sy = rightY + 10;
        for (int i = 0; i < in.list.size(); ++i) {
            // Reset on each row because the item text may have switched to the monospace font.
            p.setFont(font(9.5));
            // When a row would pass the bottom and more than one item is left, a count replaces
            // the rest. With 10 items and room for 6, "… and 4 more" is written at the seventh
            // place. The final item itself is always drawn once it is reached.
            if (sy + RowHeight > bottom && i < in.list.size() - 1) {
                p.setPen(Muted);
                p.drawText(QRectF(rightX + 16, sy, rightWidth - 32, RowHeight),
                           Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("\u2026 and %1 more %2").arg(in.list.size() - i).arg(in.listNoun));
                break;
            }
            p.setPen(Muted);
            p.drawText(QRectF(rightX + 16, sy, 70, RowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("%1.").arg(i + 1));
            p.setPen(Ink);
            p.setFont(lineFont);
            const QString line = QFontMetricsF(p.font(), p.device())
                                     .elidedText(in.list[i].trimmed(), Qt::ElideMiddle, rightWidth - 106);
            p.drawText(QRectF(rightX + 90, sy, rightWidth - 106, RowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       line);
            sy += RowHeight;
        }
    }

    // Footer.
    const double footer = ReportPage::PageHeight - Margin + 20;
    p.fillRect(QRectF(Margin, footer - 20, ContentWidth, 2), Hairline);
    p.setFont(font(7.5));
    p.setPen(Muted);
    p.drawText(QRectF(Margin, footer, ContentWidth, 40), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Quorvane ") + in.footer);
    // Everything is painted on a single page, so this label never changes.
    p.drawText(QRectF(Margin, footer, ContentWidth, 40), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Page 1 of 1"));
}
