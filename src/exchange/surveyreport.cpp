#include "surveyreport.h"

#include "atomicfile.h"
#include "coordinatesystem.h"
#include "georeferencecheck.h"
#include "numberconv.h"
#include "surveygrid.h"
#include "surveystatistics.h"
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
constexpr double Margin = 150;
constexpr double ContentWidth = SurveyReport::PageWidth - 2 * Margin;
constexpr double RowHeight = 54;
constexpr int HistogramBins = 24;
// The square the picture is fitted into, below the title.
constexpr double PictureLeft = Margin + 100;
constexpr double PictureTop = 505;
constexpr double PictureBox = 1060;

const QColor Ink(0x20, 0x20, 0x20);
const QColor Muted(0x60, 0x60, 0x60);
const QColor Accent(0x1f, 0x4e, 0x79);
const QColor Hairline(0xb8, 0xb8, 0xb8);
const QColor Stripe(0xf1, 0xf3, 0xf6);

QFont font(double points, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QString grouped(int n)
{
    QString text = QString::number(n);
    for (int i = text.size() - 3; i > 0; i -= 3)
        text.insert(i, QChar(0x2009)); // thin space between thousands
    return text;
}

QString readingsText(int n)
{
    return grouped(n) + (n == 1 ? QStringLiteral(" reading") : QStringLiteral(" readings"));
}

QString scaleName(int scale)
{
    switch (scale) {
    case 0:
        return QStringLiteral("Grey ramp");
    case 1:
        return QStringLiteral("Colour bands");
    default:
        return QStringLiteral("Shade ramp");
    }
}

// A length for the scale bar near a quarter of the survey's width: 1, 2 or 5 times a power of ten.
double roundLength(double metres)
{
    const double target = metres / 4;
    const double power = std::pow(10.0, std::floor(std::log10(target)));
    for (double step : {5.0, 2.0, 1.0})
        if (step * power <= target)
            return step * power;
    return power;
}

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
    const QFontMetricsF metrics(p.font(), p.device());
    for (int i = 0; i < rows.size(); ++i) {
        const QRectF valueBox(x + labelWidth, y, width - labelWidth - 16, 1000);
        const double textHeight =
            metrics.boundingRect(valueBox, Qt::TextWordWrap | Qt::AlignRight, rows[i].second).height();
        const double h = std::max(RowHeight, textHeight + 16);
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
// The cell size in the coordinate system's unit, and the grid bearing where there is one.
QString cellText(const Georeference &geo, const QString &unit)
{
    if (geo.bearing == 0)
        return QStringLiteral("%1 %3 east \u00d7 %2 %3 south")
            .arg(numberText(geo.cellH), numberText(geo.cellV), unit);
    return QStringLiteral("%1 %3 along H \u00d7 %2 %3 along V,\nbearing %4\u00b0")
        .arg(numberText(geo.cellH), numberText(geo.cellV), unit, numberText(geo.bearing));
}
} // namespace

SurveyReport::SurveyReport(const ReportInput &input) : m_input(input)
{
    Q_ASSERT(input.grid);
}

QByteArray SurveyReport::pdf()
{
    m_error.clear();
    {
        const GeoreferenceCheck check(m_input.geo);
        m_error = check.problem();
        if (!m_error.isEmpty())
            return QByteArray();
        m_coordinateSystem = check.systemName();
        m_lengthUnit = check.unit();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(Resolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        writer.setTitle(QStringLiteral("Survey report: ") + m_input.fileName);
        writer.setCreator(QStringLiteral("Quorvane"));
        QPainter painter(&writer);
        paint(painter);
    }
    return bytes;
}

bool SurveyReport::write(const QString &path)
{
    m_error = WriteGuard::refusal(path, WriteGuard::Writes::Report);
    if (!m_error.isEmpty())
        return false;
    const QByteArray bytes = pdf();
    if (bytes.isEmpty())
        return false;
    const AppError failure = AtomicFile::write(path, bytes);
    if (failure.isError())
        m_error = QStringLiteral("%1: %2").arg(path, failure.description);
    return !failure.isError();
}

QRectF SurveyReport::pictureArea() const
{
    const double width = Georeference::Positions * m_input.geo.cellH;
    const double height = Georeference::Positions * m_input.geo.cellV;
    const double scale = std::min(PictureBox / width, PictureBox / height);
    return QRectF(PictureLeft, PictureTop, width * scale, height * scale);
}

void SurveyReport::paint(QPainter &p) const
{
    const ReportInput &in = m_input;
    const Georeference &geo = in.geo;
    const SurveyStatistics stats = computeStatistics(*in.grid);
    const FigureText number(stats.sorted);
    const QLocale c = QLocale::c();
    p.setRenderHint(QPainter::Antialiasing, true);

    // Title: what, which survey, when.
    double y = Margin;
    p.setFont(font(9, true));
    p.setPen(Accent);
    p.drawText(QRectF(Margin, y, ContentWidth, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("SURVEY REPORT"));
    p.setFont(font(10));
    p.setPen(Ink);
    p.drawText(QRectF(Margin, y, ContentWidth, 50), Qt::AlignRight | Qt::AlignVCenter,
               c.toString(in.date, QStringLiteral("d MMMM yyyy")));
    y += 55;
    p.setFont(font(18, true));
    const QString title =
        QFontMetricsF(p.font(), p.device()).elidedText(in.fileName, Qt::ElideMiddle, ContentWidth);
    p.drawText(QRectF(Margin, y, ContentWidth, 100), Qt::AlignLeft | Qt::AlignVCenter, title);
    y += 100;
    p.setFont(font(9));
    p.setPen(Muted);
    QString subtitle = QStringLiteral("Slot %1  \u00b7  %2 in 128 \u00d7 128 positions")
                           .arg(in.slot)
                           .arg(readingsText(stats.count));
    if (!in.recipe.isEmpty())
        subtitle += QStringLiteral("  \u00b7  processed");
    p.drawText(QRectF(Margin, y, ContentWidth, 50), Qt::AlignLeft | Qt::AlignVCenter, subtitle);
    y += 70;
    p.fillRect(QRectF(Margin, y, ContentWidth, 4), Ink);

    // The picture to ground scale, with H along the top and V down the left side.
    const QRectF picture = pictureArea();
    const double groundWidth = Georeference::Positions * geo.cellH;
    const double scale = picture.width() / groundWidth;
    {
        PictureSettings settings = in.picture;
        settings.pixelsPerCell = 4;
        QImage onWhite(SurveyPicture::Positions * 4, SurveyPicture::Positions * 4, QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        QPainter blend(&onWhite);
        blend.drawImage(0, 0, SurveyPicture::render(*in.grid, settings));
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

    p.setFont(font(8));
    const double cellW = picture.width() / Georeference::Positions,
                 cellH = picture.height() / Georeference::Positions;
    for (int k : {0, 16, 32, 48, 64, 80, 96, 112, 127}) {
        const double x = picture.left() + (k + 0.5) * cellW;
        const double yy = picture.top() + (k + 0.5) * cellH;
        p.setPen(QPen(Ink, 3));
        p.drawLine(QPointF(x, picture.top()), QPointF(x, picture.top() - 15));
        p.drawLine(QPointF(picture.left(), yy), QPointF(picture.left() - 15, yy));
        p.setPen(Ink);
        p.drawText(QRectF(x - 60, picture.top() - 65, 120, 45), Qt::AlignHCenter | Qt::AlignBottom,
                   QString::number(k));
        p.drawText(QRectF(picture.left() - 100, yy - 25, 78, 50), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(k));
    }
    p.setFont(font(9, true));
    p.drawText(QRectF(picture.left(), picture.top() - 115, picture.width(), 45),
               Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("H  \u2192  east"));
    p.save();
    p.translate(picture.left() - 105, picture.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-300, -50, 600, 45), Qt::AlignHCenter | Qt::AlignBottom,
               QStringLiteral("V  \u2192  south"));
    p.restore();

    // The scale bar under the picture, in four alternating parts.
    {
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
    const double barTop = picture.top(), barHeight = std::min(picture.height(), 900.0);
    {
        p.setFont(font(9, true));
        p.setPen(Ink);
        p.drawText(QRectF(barLeft, barTop - 70, 400, 50), Qt::AlignLeft | Qt::AlignBottom,
                   in.geo.unit.isEmpty() ? QStringLiteral("Reading")
                                     : QStringLiteral("Reading (%1)").arg(in.geo.unit));
        const auto bar = SurveyPicture::colourBar(in.picture);
        const double band = barHeight / SurveyPicture::Bands;
        for (int k = 0; k < SurveyPicture::Bands; ++k)
            p.fillRect(QRectF(barLeft, barTop + barHeight - (k + 1) * band, barWidth, band + 0.5),
                       QColor(bar[k]));
        p.setPen(QPen(Ink, 3));
        p.drawRect(QRectF(barLeft, barTop, barWidth, barHeight));
        p.setFont(font(8.5));
        const struct
        {
            double t, y;
        } marks[] = {{double(SurveyPicture::Bands), barTop},
                     {SurveyPicture::Bands / 2.0, barTop + barHeight / 2},
                     {0, barTop + barHeight}};
        for (const auto &m : marks) {
            p.setPen(QPen(Ink, 3));
            p.drawLine(QPointF(barLeft + barWidth, m.y), QPointF(barLeft + barWidth + 18, m.y));
            p.setPen(Ink);
            p.drawText(QRectF(barLeft + barWidth + 28, m.y - 25, 300, 50), Qt::AlignLeft | Qt::AlignVCenter,
                       number(SurveyPicture::readingAt(m.t, in.picture)));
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
        QString how = in.picture.clipped
                          ? scaleName(in.picture.scale) + QStringLiteral("\nover the 2nd to 98th\npercentile")
                          : scaleName(in.picture.scale) + QStringLiteral("\ncorrection ") +
                      numberText(leadingNumberValue(in.picture.correctionText)) +
                      (in.picture.multiply ? QStringLiteral("\ntimes ") : QStringLiteral("\ndivided by ")) +
                      QString::number(in.picture.factor) +
                      (in.picture.subtract ? QStringLiteral("\nminus ") : QStringLiteral("\nplus ")) +
                      QString::number(in.picture.offset);
        if (in.picture.magnetometer)
            how += QStringLiteral("\nmagnetometer");
        p.drawText(QRectF(barLeft, ny, SurveyReport::PageWidth - Margin - barLeft, 300),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, how);
    }

    // Statistics and histogram side by side.
    // The left column is the wider one: the names of coordinate systems are long.
    const double columnGap = 90, leftWidth = 1000, rightWidth = ContentWidth - leftWidth - columnGap;
    const double leftX = Margin, rightX = Margin + leftWidth + columnGap;
    y = std::max(picture.bottom() + 150, PictureTop + PictureBox + 60);
    double leftY = sectionHeading(p, leftX, y, leftWidth,
                                  in.geo.unit.isEmpty() ? QStringLiteral("Statistics")
                                                        : QStringLiteral("Statistics (%1)").arg(in.geo.unit));
    double rightY = sectionHeading(p, rightX, y, rightWidth, QStringLiteral("Histogram"));
    if (stats.count == 0) {
        leftY =
            table(p, leftX, leftY, leftWidth, 500, {{QStringLiteral("Readings"), QStringLiteral("none")}});
    } else {
        leftY = table(p, leftX, leftY, leftWidth, 480,
                      {{QStringLiteral("Readings"),
                        QStringLiteral("%1 of %2").arg(grouped(stats.count), grouped(128 * 128))},
                       {QStringLiteral("Minimum"), number.reading(stats.minimum)},
                       {QStringLiteral("Maximum"), number.reading(stats.maximum)},
                       {QStringLiteral("Mean"), number(stats.mean)},
                       // One reading has no spread to speak of.
                       {QStringLiteral("Standard deviation"),
                        stats.count < 2 ? QStringLiteral("-") : number(stats.standardDeviation)},
                       {QStringLiteral("Median"), number(stats.median)},
                       {QStringLiteral("5th percentile"), number(stats.percentile(5))},
                       {QStringLiteral("95th percentile"), number(stats.percentile(95))}});

        const Histogram histogram = computeTrimmedHistogram(stats, HistogramBins);
        const int binCount = int(histogram.counts.size());
        // Whole readings have whole-number edges: write them as readings.
        auto edge = [&](double x) { return number.decimals() == 0 ? number.reading(x) : number(x); };
        const int most = *std::max_element(histogram.counts.begin(), histogram.counts.end());
        const double plotLeft = rightX + 90, plotTop = rightY + 20, plotWidth = rightWidth - 100,
                     plotHeight = 300;
        std::vector<double> centres;
        for (int i = 0; i < binCount; ++i)
            centres.push_back((histogram.binLow(i) + histogram.binHigh(i)) / 2);
        const std::vector<QRgb> colours = SurveyPicture::colours(centres, in.picture);
        const double binWidth = plotWidth / binCount;
        // A hairline keeps the bars of the palest colours visible on the page.
        p.setPen(QPen(Muted, 1.5));
        for (int i = 0; i < binCount; ++i) {
            const double h = most > 0 ? plotHeight * histogram.counts[i] / most : 0;
            const QColor fill = qAlpha(colours[i]) ? QColor(colours[i]) : Hairline;
            p.setBrush(fill);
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

    // Where the survey lies, and how it was processed.
    y = std::max(leftY, rightY) + 60;
    leftY = sectionHeading(p, leftX, y, leftWidth, QStringLiteral("Georeference"));
    const Georeference::Extent extent = geo.extent();
    const QString crs = geo.epsg > 0 ? QStringLiteral("EPSG:%1\n%2").arg(geo.epsg).arg(m_coordinateSystem)
                                     : QStringLiteral("local grid, none");
    table(p, leftX, leftY, leftWidth, 350,
          {{QStringLiteral("Corner V 0, H 0"),
            QStringLiteral("E %1  N %2").arg(numberText(geo.originEasting), numberText(geo.originNorthing))},
           {QStringLiteral("Cell size"), cellText(geo, m_lengthUnit)},
           {QStringLiteral("Extent"), QStringLiteral("E %1 to %2\nN %3 to %4")
                                          .arg(numberText(extent.minEasting), numberText(extent.maxEasting),
                                               numberText(extent.minNorthing), numberText(extent.maxNorthing))},
           {QStringLiteral("Coordinate system"), crs}});

    rightY = sectionHeading(p, rightX, y, rightWidth, QStringLiteral("Processing"));
    p.setFont(font(9.5));
    p.setPen(Ink);
    if (in.recipe.isEmpty()) {
        p.drawText(QRectF(rightX + 16, rightY + 10, rightWidth - 32, 200),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   QStringLiteral("None: the readings as the instrument sent them."));
    } else {
        const QStringList steps = in.recipe.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const double bottom = SurveyReport::PageHeight - Margin - 90;
        double sy = rightY + 10;
        for (int i = 0; i < steps.size(); ++i) {
            if (sy + RowHeight > bottom && i < steps.size() - 1) {
                p.setPen(Muted);
                p.drawText(QRectF(rightX + 16, sy, rightWidth - 32, RowHeight),
                           Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("\u2026 and %1 more steps").arg(steps.size() - i));
                break;
            }
            p.setPen(Muted);
            p.drawText(QRectF(rightX + 16, sy, 70, RowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("%1.").arg(i + 1));
            p.setPen(Ink);
            QFont mono = font(9.5);
            mono.setFamily(QStringLiteral("DejaVu Sans Mono"));
            mono.setStyleHint(QFont::Monospace);
            p.setFont(mono);
            p.drawText(QRectF(rightX + 90, sy, rightWidth - 106, RowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       steps[i].trimmed());
            p.setFont(font(9.5));
            sy += RowHeight;
        }
    }

    // Footer.
    const double footer = SurveyReport::PageHeight - Margin + 20;
    p.fillRect(QRectF(Margin, footer - 20, ContentWidth, 2), Hairline);
    p.setFont(font(7.5));
    p.setPen(Muted);
    p.drawText(QRectF(Margin, footer, ContentWidth, 40), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Quorvane survey report  \u00b7  ") + in.fileName);
    p.drawText(QRectF(Margin, footer, ContentWidth, 40), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Page 1 of 1"));
}
