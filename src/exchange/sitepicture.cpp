/*
 * Colours a site's readings for pictures and reports. clipRange picks the low and high ends from
 * two percentiles of the non-zero readings, and colours gives the 37 band colours of one table.
 * band maps one reading to its band, and renderInto writes one pixel a position with the same
 * mapping. render joins these and enlarges the result by pixelsPerCell. A reading of exactly 0 is
 * left out of the percentiles and drawn transparent.
 */
#include "sitepicture.h"

#include "colourtable.h"
#include "raster.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
// Rank p / 100 x (n - 1) from 0 of the readings, interpolated; values is reordered.
double percentileOf(std::vector<double> &values, double p)
{
    // With 5 readings and p = 50 the rank is exactly 2, and the middle reading is returned; with p
    // = 10 the rank is 0.4, giving the smallest reading plus 0.4 of its gap to the second
    // smallest.
    const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * double(values.size() - 1);
    const auto below = std::size_t(std::floor(rank));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(below), values.end());
    const double low = values[below];
    if (below + 1 >= values.size() || rank == double(below))
        return low;
    // After nth_element nothing past below is smaller than values[below], so the next rank is the
    // smallest of the rest, and no full sort is needed.
    const double high = *std::min_element(values.begin() + std::ptrdiff_t(below) + 1, values.end());
    return low + (rank - double(below)) * (high - low);
}
} // namespace

ClipRange SitePicture::clipRange(const Raster &raster, double lowPercentile, double highPercentile)
{
    std::vector<double> readings;
    readings.reserve(raster.values().size());
    // Zero counts as a position without reading here, just as renderInto leaves it transparent.
    for (double x : raster.values())
        if (x != 0)
            readings.push_back(x);
    // Both ends are then 0, which band and renderInto treat as a range without spread.
    if (readings.empty())
        return {};
    ClipRange clip;
    // min and max let the two percentiles come in either order.
    clip.low = percentileOf(readings, std::min(lowPercentile, highPercentile));
    clip.high = percentileOf(readings, std::max(lowPercentile, highPercentile));
    return clip;
}

std::array<QRgb, SitePicture::Bands> SitePicture::colours(int scale, bool reversed)
{
    // Built once on first use and shared by every later call.
    static const ColourTable table = [] {
        ColourTable t;
        t.fill();
        t.fillLegendScales();
        return t;
    }();
    // A scale outside 0..2 takes the nearest table.
    const int s = std::clamp(scale, 0, 2);
    std::array<QRgb, Bands> out{};
    // Entries 0..36 are plain colours; only the "no data" index uses the grey-text marker.
    for (int i = 0; i < Bands; ++i)
        out[std::size_t(i)] =
            ColourTable::toQRgb(table.at(reversed ? Bands - 1 - i : i, s), qRgb(128, 128, 128));
    return out;
}

int SitePicture::band(double reading, const ClipRange &clip)
{
    // Without spread (high not above low, as for a site without readings), a reading below low
    // takes the first band, one above it the last, and one equal to low the middle band, 18.
    if (!(clip.high > clip.low))
        return reading < clip.low ? 0 : reading > clip.low ? Bands - 1 : Bands / 2;
    // Example: clip −2..2 and reading 0 give t = 18.5, so band 18; the clamps give readings
    // outside the range the end bands.
    const double t = (reading - clip.low) / (clip.high - clip.low) * Bands;
    return t <= 0 ? 0 : t >= Bands - 1 ? Bands - 1 : int(t);
}

void SitePicture::renderInto(const Raster &raster, const ClipRange &clip,
                             const std::array<QRgb, Bands> &colours, QImage &image)
{
    const int w = raster.width();
    const int h = raster.height();
    // Reallocated only when size or format differ, so a redraw at the same size writes into the
    // same pixels.
    if (image.size() != QSize(w, h) || image.format() != QImage::Format_ARGB32)
        image = QImage(w, h, QImage::Format_ARGB32);
    const bool spread = clip.high > clip.low;
    // The same arithmetic as band, with the division done once per raster rather than once per
    // reading; without spread each reading goes through band instead.
    const double scale = spread ? Bands / (clip.high - clip.low) : 0;
    const QRgb none = qRgba(0, 0, 0, 0);
    for (int r = 0; r < h; ++r) {
        const double *in = raster.rowData(r);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(r));
        for (int c = 0; c < w; ++c) {
            const double x = in[c];
            if (x == 0) {
                out[c] = none;
                continue;
            }
            int k;
            if (spread) {
                const double t = (x - clip.low) * scale;
                k = t <= 0 ? 0 : t >= Bands - 1 ? Bands - 1 : int(t);
            } else {
                k = band(x, clip);
            }
            out[c] = colours[std::size_t(k)];
        }
    }
}

QImage SitePicture::render(const Raster &raster, const ClipRange &clip, int scale, bool reversed,
                           int pixelsPerCell)
{
    QImage image;
    renderInto(raster, clip, colours(scale, reversed), image);
    const int n = std::max(1, pixelsPerCell);
    if (n == 1 || image.isNull())
        return image;
    // FastTransformation copies pixels without smoothing, so each position becomes a sharp n × n
    // block of one colour.
    return image.scaled(image.width() * n, image.height() * n, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
