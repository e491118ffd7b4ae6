/*
 * Builds the data arrays and the ordered list of chart steps for the 3-D surface from a survey
 * grid and a range. findTooLarge scans the range first and refuses the whole plot before any step
 * is made. writeColours is shared by the plot and surfaceColourTable, so both see the same colours
 * in the same order. Each cell becomes one entry of X, Y and Z, walked H-major, and the smallest
 * and largest values found set the reading axis.
 */
#include "surfaceplot.h"

#include "colourtable.h"
#include "numberconv.h"
#include "plotrange.h"
#include "surveygrid.h"

#include <algorithm>
#include <limits>

namespace {
constexpr double kTrackerStart = 9999999.9;
constexpr int kLastIndex = 127;
// The chart keeps its values as 32-bit floats; anything larger would reach it as infinity.
constexpr double kLargestFloat = std::numeric_limits<float>::max();

// Band picks one of ten ramps of seven shades, j from 0 to 6; any band above 8 falls to the last
// ramp, e.g. band 0, j 6 gives blue 172.
quint32 spectrumColour(int band, int j)
{
    switch (band) {
    case 0:
        return ColourTable::rgb(0, 0, 64 + 18 * j);
    case 1:
        return ColourTable::rgb(18 * j, 18 * j, 192 + 9 * j);
    case 2:
        return ColourTable::rgb(128 + 9 * j, 128 + 9 * j, 255);
    case 3:
        return ColourTable::rgb(192, 192 + 9 * j, 255);
    case 4:
        return ColourTable::rgb(192, 255, 255 - 9 * j);
    case 5:
        return ColourTable::rgb(192 + 9 * j, 255, 192);
    case 6:
        return ColourTable::rgb(255, 255 - 9 * j, 192);
    case 7:
        return ColourTable::rgb(255 - 9 * j, 192 - 9 * j, 192 - 9 * j);
    case 8:
        return ColourTable::rgb(192, 128 - 18 * j, 128 - 18 * j);
    default:
        return ColourTable::rgb(192 - 18 * j, 0, 0);
    }
}

// Writes the scale's colours in the order the chart has always been given them: the ramps
// upwards, the spectrum band by band from its top entry down. Returns the last index.
int writeColours(ChartCommands &chart, short colorScale)
{
    using namespace ChartNumber;
    // Level runs from 11 at i 0 to 251 at i 60 in steps of 4, so all 61 entries stay within
    // 0..255.
    if (colorScale == 0 || colorScale == 2) {
        for (int i = 0; i <= 60; ++i) {
            const int level = 11 + 4 * i;
            chart.setIndexed(SurfaceColours, i,
                             colorScale == 0 ? ColourTable::rgb(level, level, level)
                                             : ColourTable::rgb(192, level, 0));
        }
        return 60;
    }
    // Index 69 − 7·band − j covers 69 (band 0, j 0) down to 0 (band 9, j 6), so each of the 70
    // entries is written once.
    for (int band = 0; band <= 9; ++band)
        for (int j = 0; j <= 6; ++j)
            chart.setIndexed(SurfaceColours, 69 - 7 * band - j, spectrumColour(band, j));
    return 69;
}

// Counts the readings of the range that a float cannot hold and notes the first one.
void findTooLarge(const SurveyGrid &grid, const PlotRange &range, SurfacePlot &plot)
{
    // Clamping to 0..127 means only grid positions are read, even when the range boxes hold larger
    // numbers.
    for (int h = std::max<int>(range.minrow, 0); h <= std::min<int>(range.maxrow, kLastIndex); ++h)
        for (int v = std::max<int>(range.mincol, 0); v <= std::min<int>(range.maxcol, kLastIndex); ++v) {
            const double reading = grid.at(v, h);
            // The test is written negated, so a NaN reading compares false and is not counted.
            if (!(reading > kLargestFloat))
                continue;
            // The post-increment sees 0 only on the first hit, so the noted cell is the first in
            // H-major order.
            if (plot.tooLarge++ == 0) {
                plot.tooLargeV = short(v);
                plot.tooLargeH = short(h);
                plot.tooLargeReading = reading;
            }
        }
}
} // namespace

QString SurfacePlot::tooLargeText() const
{
    const QString where =
        numberText(tooLargeReading) + QStringLiteral(" at V %1, H %2").arg(tooLargeV).arg(tooLargeH);
    const QString limit =
        QStringLiteral(" The plot can show readings up to ") + numberText(kLargestFloat) + QLatin1Char('.');
    // A single reading gets singular wording; more give the count and name only the first.
    if (tooLarge == 1)
        return QStringLiteral("The selected range holds a reading too large for the 3-D plot: ") + where +
               QLatin1Char('.') + limit;
    return QStringLiteral("The selected range holds %1 readings too large for the 3-D plot, the first ")
               .arg(tooLarge) +
           where + QLatin1Char('.') + limit;
}

QVector<quint32> surfaceColourTable(short colorScale)
{
    ChartCommands chart;
    // The table is as long as the last index written plus one: 61 for scales 0 and 2, 70
    // otherwise.
    const int last = writeColours(chart, colorScale);
    QVector<quint32> table(last + 1);
    for (int i = 0; i <= last; ++i)
        table[i] = chart.indexed(ChartNumber::SurfaceColours, i);
    return table;
}

SurfacePlot buildSurfacePlot(const SurveyGrid &grid, const PlotRange &range, short colorScale,
                             bool invertColors, bool surfacePolyBorders)
{
    using namespace ChartNumber;
    SurfacePlot plot;
    findTooLarge(grid, range, plot);
    if (plot.tooLarge > 0)
        return plot;
    ChartCommands &chart = plot.chart;

    chart.callMethod(ChartCommands::NewChart);
    chart.setInt32(34, 4);

    // Both ends are included, e.g. rows 2..5 give 4; a backwards range gives zero or less.
    const qint32 rows = qint32(range.maxrow) - range.minrow + 1;
    const qint32 columns = qint32(range.maxcol) - range.mincol + 1;
    // Both counts negative would still give a positive product over no cell at all.
    const qint32 n = (rows > 0 && columns > 0) ? rows * columns : 0;
    // The chart receives the counts as computed, even when they are not positive and n is 0.
    chart.setInt32(Rows, rows);
    chart.setInt32(Columns, columns);

    plot.X.resize(n);
    plot.Y.resize(n);
    plot.Z.resize(n);
    chart.setInt16(136, 0);
    chart.setInt16(MissingPoint, 0);
    chart.setInt16(188, 0);
    // The trackers start far outside any reading so the first cell replaces both; with no cells
    // they stay at ±9999999.9 and reach the reading axis that way.
    double largest = -kTrackerStart;
    double smallest = kTrackerStart;

    // The value is read back from the step just made, so Y follows whatever MissingPoint holds.
    const float missing = chart.value(MissingPoint).toFloat();
    int k = 0;
    // All 128 positions are walked and those outside the range are skipped; k < n stops filling
    // once the arrays are full. For rows 2..3 and columns 5..6, k 0 is (V 5, H 2), k 1 is (V 6, H
    // 2) and k 2 is (V 5, H 3).
    for (int h = 0; h <= kLastIndex; ++h) {
        if (h < range.minrow || h > range.maxrow)
            continue;
        for (int v = 0; v <= kLastIndex && k < n; ++v) {
            if (v < range.mincol || v > range.maxcol)
                continue;
            const double reading = grid.at(v, h);
            plot.X[k] = float(v + 1);
            plot.Z[k] = float(h + 1);
            // A reading of zero or less is stored as the missing value, and it still takes part in
            // smallest and largest.
            plot.Y[k] = reading > 0 ? float(reading) : missing;
            if (plot.Y[k] > largest)
                largest = plot.Y[k];
            if (plot.Y[k] < smallest)
                smallest = plot.Y[k];
            ++k;
        }
    }
    plot.largest = largest;
    plot.smallest = smallest;

    chart.setArray(XData, plot.X);
    chart.setArray(YData, plot.Y);
    chart.setArray(ZData, plot.Z);

    // Setting 174 gets the spread divided by 58, e.g. 0..116 gives 2.
    chart.setFloat(174, (largest - smallest) / 58);
    chart.setInt16(209, 2);
    chart.setBool(265, true);
    chart.setBool(NoPolygonBorders, !surfacePolyBorders);
    chart.setBool(159, false);

    // Inverting needs a copy, because reversing the table in place would overwrite entries before
    // they are read. With 61 entries, entry 0 gets the old entry 60.
    const int last = writeColours(chart, colorScale);
    if (invertColors) {
        QVector<quint32> work(last + 1);
        for (int i = 0; i <= last; ++i)
            work[i] = chart.indexed(SurfaceColours, i);
        for (int i = 0; i <= last; ++i)
            chart.setIndexed(SurfaceColours, i, work[last - i]);
    }
    // Setting 196 gets 60 greys, from 60 up to 237 in steps of 3.
    for (int i = 0; i <= 59; ++i)
        chart.setIndexed(196, i, ColourTable::rgb(60 + 3 * i, 60 + 3 * i, 60 + 3 * i));

    chart.setInt16(44, 3);
    chart.setInt16(VAxisMin, range.ViewMinCol);
    // Each position axis ends one past its view maximum, from ViewMinCol/ViewMaxCol for V and
    // ViewMinRow/ViewMaxRow for H.
    chart.setInt16(VAxisMax, qint16(range.ViewMaxCol + 1));
    chart.setInt16(41, 3);
    chart.setFloat(ReadingAxisMin, smallest);
    chart.setFloat(ReadingAxisMax, largest);
    chart.setInt16(212, 3);
    chart.setInt16(HAxisMin, range.ViewMinRow);
    chart.setInt16(HAxisMax, qint16(range.ViewMaxRow + 1));

    chart.setBool(263, true);
    chart.setBool(298, true);
    chart.setInt16(314, 1);

    chart.setText(Title, QStringLiteral("Contoured Surface"));
    chart.setText(Subtitle, QString());
    chart.setText(ReadingAxisTitle, QStringLiteral("Quorvane Data"));
    chart.setText(VAxisTitle, QStringLiteral("V values"));
    chart.setText(HAxisTitle, QStringLiteral("H values"));

    chart.setInt16(161, 1);
    chart.setInt16(162, 1);
    chart.setInt16(155, 20);
    chart.setInt16(148, 295);
    chart.setInt16(19, 1);
    chart.setBool(3, true);
    chart.setBool(198, true);
    chart.setBool(123, false);
    chart.setInt16(152, 2);
    chart.setInt16(178, 0);
    chart.setInt32(262, qint32(ColourTable::rgb(0, 0, 0)));
    chart.setIndexed(SurfaceColours, 32000, ColourTable::rgb(198, 0, 0));
    chart.setIndexed(SurfaceColours, 32001, ColourTable::rgb(0, 148, 0));
    chart.setInt16(230, 200);
    chart.setInt16(231, 200);
    chart.setInt16(233, 200);
    chart.setInt32(370, 1);
    chart.setBool(21, true);
    chart.setBool(25, true);
    chart.setBool(29, true);
    // Setting 19 was set to 1 earlier; the steps keep their order, so this later 0 is recorded
    // after it and the order must be kept.
    chart.setInt16(19, 0);
    chart.setInt32(65, 0);
    return plot;
}
