/*
 * Turns the 20 by 20 block of survey readings at (h0, v0) into colour indices, colours, tool tips
 * and captions, and reports the raw and filtered value ranges as two caption texts. Each reading
 * passes through the value chain: zero means no data; otherwise the correction is subtracted, the
 * factor multiplies or divides, the offset is added or subtracted, and the result is clamped to
 * 0..36 and inverted for a magnetometer. The location and mouse-position captions use the same
 * column-major cell numbering as the output array.
 */
#include "mainmapmodel.h"

#include "colourtable.h"
#include "numberconv.h"
#include "surveygrid.h"

#include <cmath>

namespace {
// The highest colour index for a reading: larger values are capped here, and a magnetometer
// reading becomes TopIndex minus the value.
constexpr int TopIndex = 36;

// Texts of the colour indices, made once so that a redraw only shares them.
const std::array<QString, ColourTable::NoDataIndex + 1> &indexTexts()
{
    // The lambda runs once, on first use, and every later call returns the same array.
    static const std::array<QString, ColourTable::NoDataIndex + 1> texts = [] {
        std::array<QString, ColourTable::NoDataIndex + 1> t;
        for (int k = 0; k < ColourTable::NoDataIndex; ++k)
            t[k] = numberText(k);
        t[ColourTable::NoDataIndex] = QStringLiteral("-");
        return t;
    }();
    return texts;
}
} // namespace

void MainMapModel::compute(const MainMapInputs &in, MainMapOutput &out)
{
    Q_ASSERT(in.grid && in.colours);
    Q_ASSERT(in.scale >= 0 && in.scale < ColourTable::ScaleCount);
    Q_ASSERT(in.factor != 0);

    static const QString noData = QStringLiteral("No Data");
    const auto &texts = indexTexts();

    // The minima take the first value seen, so that readings of 65535 and more still report
    // their true minimum (as the zoom window does).
    double soilMin = 0, filterMin = 0;
    double soilMax = 0, filterMax = 0;
    bool soilSeen = false, filterSeen = false;

    // The correction box is read for every cell; its text cannot change during a redraw,
    // so reading it once gives the same value.
    const double correction = leadingNumberValue(in.correctionText);
    const bool multiply = in.multiply;
    const bool subtract = in.subtract;
    const QRgb noDataColour = ColourTable::toQRgb(
        in.colours->at(in.magnetometer ? 0 : ColourTable::NoDataIndex, in.scale), in.greyText);

    for (int c = 0; c < Columns; ++c) {
        const int h = in.h0 + c;
        for (int r = 0; r < Rows; ++r) {
            const int v = in.v0 + r;
            // Cells are column-major: cell c*20 + r is column c, row r, matching
            // MainMapModel::column and row.
            MainMapCell &cell = out.cells[c * Rows + r];
            double x = in.grid->at(v, h);
            int index = ColourTable::NoDataIndex;
            // A reading of exactly 0 is no data: it keeps NoDataIndex and counts in neither range.
            if (x != 0) {
                if (!soilSeen || x < soilMin)
                    soilMin = x;
                soilSeen = true;
                if (x > soilMax)
                    soilMax = x;
                x -= correction;
                // A reading equal to the correction also stays no data. Example: reading 50,
                // correction 10, dividing by 2 and adding 3 gives 23, so index 23, or 13 with the
                // magnetometer.
                if (x != 0) {
                    x = multiply ? x * in.factor : x / in.factor;
                    x = subtract ? x - in.offset : x + in.offset;
                    if (x < 0) {
                        // Negative results show as index 0 (36 with the magnetometer) and stay out
                        // of the filter range.
                        x = 0;
                    } else {
                        if (!filterSeen || x < filterMin)
                            filterMin = x;
                        filterSeen = true;
                        // filterMax records the value before the cap, so the reported maximum can
                        // exceed 36.
                        if (x > filterMax)
                            filterMax = x;
                        if (x > TopIndex)
                            x = TopIndex;
                    }
                    if (in.magnetometer)
                        x = TopIndex - x;
                    // floor turns 12.7 into index 12.
                    index = int(std::floor(x));
                }
            }
            cell.index = index;
            if (index < ColourTable::NoDataIndex) {
                cell.colour = ColourTable::toQRgb(in.colours->at(index, in.scale), in.greyText);
                cell.toolTip = texts[index];
            } else {
                cell.colour = noDataColour;
                cell.toolTip = noData;
            }
            // With DATA on, every cell shows its index as a caption, and no-data cells show a
            // dash.
            if (in.data)
                cell.caption = texts[index];
            else
                cell.caption.clear();
        }
    }

    // A block with no positive reading reports 0 for both: readings of -5 and -3 leave soilMax at
    // 0, and soilMin is reset from -5.
    if (soilMax == 0)
        soilMin = 0;
    if (filterMax == 0)
        filterMin = 0;
    out.soilMin = soilMin;
    out.soilMax = soilMax;
    out.filterMin = filterMin;
    out.filterMax = filterMax;
    out.label7 = QStringLiteral("soil values Min = ") + numberText(soilMin) + QStringLiteral("   Max = ") +
                 numberText(soilMax);
    out.label12 = QStringLiteral("Filter values Min = ") + numberText(std::floor(filterMin)) +
                  QStringLiteral("  Max = ") + numberText(std::floor(filterMax));
}

QString MainMapModel::locationCaption(int h0, int v0)
{
    // With h0 5 and v0 12 this reads "Vert 12 to 31  Horiz 5 to 24".
    return QStringLiteral("Survey location: Vert ") + numberText(v0) + QStringLiteral(" to ") +
           numberText(v0 + Rows - 1) + QStringLiteral("  Horiz ") + numberText(h0) + QStringLiteral(" to ") +
           numberText(h0 + Columns - 1);
}

QString MainMapModel::graphValueCaption(int h0, int v0, int cell)
{
    // Cell 43 is column 2, row 3, so with h0 5 and v0 12 it reads "H7,V15".
    return QStringLiteral("H") + numberText(h0 + column(cell)) + QStringLiteral(",V") +
           numberText(v0 + row(cell));
}
