/*
 * Turns a survey grid and the zoom window's controls into coloured rectangles in window twips,
 * together with the raw and transformed value ranges and their captions, and fills those
 * rectangles into an image. computeZoom takes geometry and the shown column and row blocks from
 * the slider positions, runs each reading through zoomCell and collects the ranges; paintZoom then
 * converts the twips to pixels relative to the frame and colours each rectangle from the
 * ColourTable at the given scale.
 */
#include "zoommodel.h"

#include "colourtable.h"
#include "numberconv.h"
#include "surveygrid.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>

ZoomValueChain ZoomValueChain::from(const ValueChain &controls)
{
    ZoomValueChain chain;
    // A correction too large for a double counts as 0, like one that is not a number.
    chain.correction = leadingNumberValue(controls.correctionText);
    chain.multiply = controls.multiply;
    // A factor below 1 becomes 1, so dividing never divides by zero.
    chain.factor = std::max(1, controls.factor);
    chain.subtract = controls.subtract;
    chain.offset = controls.offset;
    chain.invert = controls.magnetometer;
    return chain;
}

ZoomCell zoomCell(double reading, const ZoomValueChain &chain)
{
    ZoomCell cell;
    // Written as a negation so a NaN reading, like zero or a negative one, counts as no reading.
    if (!(reading > 0))
        return cell;
    cell.hasReading = true;
    double value = reading - chain.correction;
    // Reading 50 with correction 10, dividing by 2 and subtracting 5 gives 15, so colour index 15;
    // inverted it is 21.
    value = chain.multiply ? value * chain.factor : value / chain.factor;
    value = chain.subtract ? value - chain.offset : value + chain.offset;
    // Unlike the main map, a value that ends at 0 is drawn (index 0) and counted.
    if (value < 0)
        value = 0;
    cell.filtered = value;
    // Values above 36 all share index 36, while filtered keeps the uncut value for the statistics.
    value = std::min(value, 36.0);
    if (chain.invert)
        value = 36 - value;
    cell.colourIndex = int(std::floor(value));
    return cell;
}

QString zoomSoilCaption(const ZoomStatistics &s)
{
    return QStringLiteral("soil values Min = ") + numberText(s.soilMin) + QStringLiteral(" Max = ") +
           numberText(s.soilMax);
}

QString zoomFilterCaption(const ZoomStatistics &s)
{
    // The transformed range is shown floored to whole numbers; the raw range as it is.
    return QStringLiteral("filter values Min = ") + numberText(std::floor(s.filterMin)) +
           QStringLiteral(" Max = ") + numberText(std::floor(s.filterMax));
}

ZoomPicture computeZoom(const SurveyGrid &grid, const ZoomControls &controls, const ZoomFrame &frame)
{
    ZoomPicture p;
    p.geometry = ZoomGeometry::forFactor(zoomFactorForPosition(controls.zoomerPosition), frame);
    p.columns = zoomBlock(controls.centreColumn, p.geometry);
    p.rows = zoomBlock(controls.centreRow, p.geometry);
    // The reservation is the most rectangles possible; positions without a reading add none.
    p.rects.reserve(size_t(p.columns.count()) * size_t(p.rows.count()));

    const ZoomValueChain chain = ZoomValueChain::from(controls);
    const double w = p.geometry.cellWidth;
    const double h = p.geometry.cellHeight;
    const double right = frame.right();
    const double bottom = frame.bottom();

    // The minima start high and are only kept once a value has been seen, so that readings
    // above the old 65535 start value still report their true minimum.
    bool soilSeen = false;
    bool filterSeen = false;
    ZoomStatistics &st = p.statistics;

    // Columns march right by one cell width each, clamped at the frame's right edge.
    double x = frame.left + kZoomFirstColumnInset;
    for (int col = p.columns.first; col <= p.columns.last; ++col) {
        double y = frame.top + kZoomFirstRowInset;
        double x1 = x + w;
        // The last column that fits is stretched to the edge.
        if (x1 + w > right)
            x1 = right;
        for (int row = p.rows.first; row <= p.rows.last; ++row) {
            // The grid is indexed row first, then column.
            const double reading = grid.at(row, col);
            const ZoomCell cell = zoomCell(reading, chain);
            if (cell.hasReading) {
                if (!soilSeen || reading < st.soilMin)
                    st.soilMin = reading;
                st.soilMax = std::max(st.soilMax, reading);
                if (!filterSeen || cell.filtered < st.filterMin)
                    st.filterMin = cell.filtered;
                st.filterMax = std::max(st.filterMax, cell.filtered);
                soilSeen = filterSeen = true;

                // Each rectangle reaches into the next row, which is drawn over it.
                const double y1 = std::min(y + h + kZoomRowOverlap, bottom);
                p.rects.push_back(ZoomRect{x, y, x1, y1, cell.colourIndex, row, col});
            }
            // y advances even where no rectangle was made, so a missing reading leaves a gap in
            // the column.
            y = std::min(y + h, bottom);
        }
        x = std::min(x + w, right);
    }
    if (st.soilMax == 0)
        st.soilMin = 0;
    if (st.filterMax == 0)
        st.filterMin = 0;

    p.label1 = zoomSoilCaption(st);
    p.label2 = zoomFilterCaption(st);
    return p;
}

namespace {
int toPixel(double twips)
{
    // Rounds half up to whole pixels: 1532 twips past the frame edge is 102.13 pixels, hence 102.
    return int(std::floor(twips / kTwipsPerPixel + 0.5));
}
} // namespace

void paintZoom(QImage &image, const ZoomPicture &picture, const ColourTable &table, int scale,
               const ZoomFrame &frame)
{
    // The colour of every index up to NoDataIndex is looked up once, with grey 128 passed as the
    // fallback colour; rectangle indices address this array directly.
    std::array<QRgb, ColourTable::NoDataIndex + 1> colours{};
    for (int i = 0; i <= ColourTable::NoDataIndex; ++i)
        colours[size_t(i)] = ColourTable::toQRgb(table.at(i, scale), qRgb(128, 128, 128));

    const int width = image.width();
    const int height = image.height();
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (const ZoomRect &r : picture.rects) {
        // Positions are taken relative to the frame's top-left corner, which is the image's
        // origin.
        const int px0 = std::max(0, toPixel(r.x0 - frame.left));
        const int px1 = std::min(width, toPixel(r.x1 - frame.left));
        const int py0 = std::max(0, toPixel(r.y0 - frame.top));
        const int py1 = std::min(height, toPixel(r.y1 - frame.top));
        // A rectangle left empty after rounding and clipping draws nothing.
        if (px0 >= px1 || py0 >= py1)
            continue;
        const QRgb colour = colours[size_t(r.colourIndex)];
        for (int py = py0; py < py1; ++py) {
            // Each scanline is written as 32-bit pixels, which relies on the image being
            // Format_RGB32.
            auto *line = reinterpret_cast<QRgb *>(bits + py * stride);
            std::fill(line + px0, line + px1, colour);
        }
    }
}
