/*
 * Colours a 128 by 128 survey grid in one of two ways. When the settings are clipped, each reading
 * is banded against a clip range and looked up in the site picture's colour table. Otherwise the
 * main map's model is run over windows that cover the grid, so every position gets the colour the
 * map itself would give it. render enlarges those colours into an image, and colours does the same
 * work for a flat list of readings. readingAt inverts the value chain so that colourBar can sample
 * each band, and clippedToReadings builds the settings that the clipped path uses. A reading of 0
 * always comes out fully transparent.
 */
#include "surveypicture.h"

#include "colourtable.h"
#include "mainmapmodel.h"
#include "numberconv.h"
#include "raster.h"
#include "sitepicture.h"
#include "surveygrid.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
// Built once, on the first call, and then shared by every map input; fill and fillLegendScales
// both run before the table is ever handed out.
const ColourTable &mapColourTable()
{
    static const ColourTable table = [] {
        ColourTable t;
        t.fill();
        t.fillLegendScales();
        return t;
    }();
    return table;
}

// The inputs keep pointers to the grid and the shared table, so the grid must outlive the returned
// value; the caller sets h0 and v0 for each window.
MainMapInputs mapInputs(const SurveyGrid &grid, const PictureSettings &s)
{
    MainMapInputs in;
    in.grid = &grid;
    in.colours = &mapColourTable();
    in.chain() = s.chain();
    in.scale = s.scale;
    in.greyText = s.greyText;
    return in;
}

// Colours of positions 0..127 both ways, [v * 128 + h], by running the map's model over
// the windows that cover the survey (the last window overlaps its neighbour).
void surveyColours(const SurveyGrid &grid, const PictureSettings &settings, QRgb *into)
{
    constexpr int N = SurveyPicture::Positions;
    // Clipped path: no value chain and no map model, only the band of each reading within
    // clipLow..clipHigh.
    if (settings.clipped) {
        const auto table = SitePicture::colours(settings.scale, settings.magnetometer);
        const ClipRange clip{settings.clipLow, settings.clipHigh};
        for (int v = 0; v < N; ++v)
            for (int h = 0; h < N; ++h) {
                const double x = grid.at(v, h);
                into[v * N + h] = x == 0 ? qRgba(0, 0, 0, 0) : table[std::size_t(SitePicture::band(x, clip))];
            }
        return;
    }
    MainMapInputs in = mapInputs(grid, settings);
    // One output buffer on the heap, reused and overwritten by every window's compute.
    auto out = std::make_unique<MainMapOutput>();
    // v0 advances by Rows but is clamped at ScrollMax, so the last window starts at ScrollMax and
    // can overlap the one before it; positions in the overlap are written twice and the later
    // colour stays.
    for (int v0 = 0;; v0 = std::min(v0 + MainMapModel::Rows, int(MainMapModel::ScrollMax))) {
        for (int h0 = 0;; h0 = std::min(h0 + MainMapModel::Columns, int(MainMapModel::ScrollMax))) {
            in.h0 = h0;
            in.v0 = v0;
            MainMapModel::compute(in, *out);
            for (int cell = 0; cell < MainMapModel::CellCount; ++cell) {
                const int h = h0 + MainMapModel::column(cell);
                const int v = v0 + MainMapModel::row(cell);
                // A position whose reading is 0 is made transparent whatever colour the model gave
                // it.
                into[v * N + h] = grid.at(v, h) == 0 ? qRgba(0, 0, 0, 0) : out->cells[cell].colour;
            }
            // The test comes after the window is drawn, so the clamped window at ScrollMax is
            // computed before the loop ends.
            if (h0 == MainMapModel::ScrollMax)
                break;
        }
        if (v0 == MainMapModel::ScrollMax)
            break;
    }
}
} // namespace

QImage SurveyPicture::render(const SurveyGrid &grid, const PictureSettings &settings)
{
    // A pixelsPerCell of 0 or less still gives one pixel per cell.
    const int n = std::max(1, settings.pixelsPerCell);
    std::vector<QRgb> colours(Positions * Positions);
    surveyColours(grid, settings, colours.data());

    QImage image(Positions * n, Positions * n, QImage::Format_ARGB32);
    for (int v = 0; v < Positions; ++v) {
        // Only the first scanline of each cell row is filled. With n = 4, row v covers scanlines
        // 4v to 4v+3, and scanline 4v is then copied into the other three.
        auto *first = reinterpret_cast<QRgb *>(image.scanLine(v * n));
        for (int h = 0; h < Positions; ++h)
            std::fill_n(first + h * n, n, colours[v * Positions + h]);
        for (int k = 1; k < n; ++k)
            std::memcpy(image.scanLine(v * n + k), first, size_t(image.bytesPerLine()));
    }
    return image;
}

std::vector<QRgb> SurveyPicture::colours(const std::vector<double> &readings, const PictureSettings &settings)
{
    // Precondition: the readings must fit the grid, because their row index is i / 128.
    Q_ASSERT(readings.size() <= size_t(Positions * Positions));
    auto grid = std::make_unique<SurveyGrid>();
    for (size_t i = 0; i < readings.size(); ++i)
        grid->set(int(i / Positions), int(i % Positions), readings[i]);
    std::vector<QRgb> all(Positions * Positions);
    surveyColours(*grid, settings, all.data());
    // Only the colours of the given readings are kept; the remaining grid positions are dropped.
    all.resize(readings.size());
    return all;
}

double SurveyPicture::readingAt(double t, const PictureSettings &s)
{
    // Linear over the clip range: with clipLow 10 and clipHigh 47, t = 18.5 gives 10 + 18.5 / 37 *
    // 37 = 28.5.
    if (s.clipped)
        return s.clipLow + t / Bands * (s.clipHigh - s.clipLow);
    // The value chain backwards: t = (reading - correction) times or divided by the factor,
    // then plus or minus the offset.
    double x = s.subtract ? t + s.offset : t - s.offset;
    // Example with subtract set, offset 2, multiply set, factor 4 and correction 1: t = 10 gives
    // 12, then 3, then 4.
    x = s.multiply ? x / s.factor : x * s.factor;
    return x + leadingNumberValue(s.correctionText);
}

std::array<QRgb, SurveyPicture::Bands> SurveyPicture::colourBar(const PictureSettings &settings)
{
    std::vector<double> readings(Bands);
    for (int k = 0; k < Bands; ++k) {
        // Sampling the middle of band k keeps rounding at the band's edges from picking a
        // neighbouring colour.
        readings[k] = readingAt(k + 0.5, settings);
        if (readings[k] == 0) // 0 means "no reading": take another point of the same band
            readings[k] = readingAt(k + 0.25, settings);
    }
    // The Bands readings sit in row 0 of a scratch grid, and the result has exactly Bands entries,
    // which fill the array.
    const std::vector<QRgb> c = colours(readings, settings);
    std::array<QRgb, Bands> bar{};
    std::copy(c.begin(), c.end(), bar.begin());
    return bar;
}

PictureSettings SurveyPicture::clippedToReadings(const SurveyGrid &grid, PictureSettings settings)
{
    // The clip ends are the grid's percentiles; settings is a copy, so the caller's settings are
    // left unchanged.
    const ClipRange clip =
        SitePicture::clipRange(Raster::fromSurvey(grid), ClipLowPercentile, ClipHighPercentile);
    settings.clipped = true;
    settings.clipLow = clip.low;
    settings.clipHigh = clip.high;
    return settings;
}
