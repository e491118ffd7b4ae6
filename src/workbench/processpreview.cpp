/*
 * Applies a recipe to a survey and keeps three pictures: the survey before, after, and the
 * per-position difference between them. update() stores the original, applies the recipe, builds
 * the difference grid and its span, then calls redraw(). redraw() alone re-renders from the stored
 * grids, for new controls or a new contrast. Throughout, a reading of exactly 0 counts as no
 * reading.
 */
#include "processpreview.h"

#include "numberconv.h"
#include "surveygrid.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// The part of the differences the symmetric scale spans, so that one removed spike does not
// flatten every other change into the middle colour.
constexpr double SpanPercentile = 98;

// Zero marks a position with no reading.
bool holds(double reading)
{
    return reading != 0;
}
} // namespace

PictureSettings pictureSettings(const MapControls &controls, int pixelsPerCell, QRgb greyText)
{
    PictureSettings s;
    s.scale = controls.scale;
    s.chain() = controls.chain();
    s.greyText = greyText;
    s.pixelsPerCell = pixelsPerCell;
    return s;
}

void ProcessPreview::update(const SurveyGrid &original, const Recipe &recipe, const PictureSettings &settings)
{
    m_original = original;
    m_outcome = recipe.apply(original);
    findDifference();
    redraw(settings);
}

void ProcessPreview::findDifference()
{
    // Cleared first, so that positions without a reading in both grids stay empty in the
    // difference.
    m_difference = SurveyGrid{};
    std::vector<double> sizes;
    sizes.reserve(Positions * Positions);
    for (int v = 0; v < Positions; ++v)
        for (int h = 0; h < Positions; ++h) {
            const double before = m_original.at(v, h), after = m_outcome.grid.at(v, h);
            const double d = before - after;
            // Only positions with readings both before and after, and a finite difference, count
            // toward the span.
            if (holds(before) && holds(after) && std::isfinite(d))
                sizes.push_back(std::abs(d));
        }
    m_span = 0;
    if (!sizes.empty()) {
        // The 98th-percentile rank; for example, 1000 sizes give floor(999 * 0.98) = 979.
        // nth_element places the value of that rank there without sorting the rest.
        const auto at = sizes.begin() + std::ptrdiff_t(std::floor((sizes.size() - 1) * SpanPercentile / 100));
        std::nth_element(sizes.begin(), at, sizes.end());
        m_span = *at;
        // When more than 98% of positions are unchanged, the percentile is 0; the largest change
        // is used instead, so the few changes still spread over the scale.
        if (m_span == 0)
            m_span = *std::max_element(sizes.begin(), sizes.end());
    }
    // With no comparable positions, or no change at all, 1 keeps the scale from having zero width.
    if (m_span == 0)
        m_span = 1;
    for (int v = 0; v < Positions; ++v)
        for (int h = 0; h < Positions; ++h) {
            const double before = m_original.at(v, h), after = m_outcome.grid.at(v, h);
            const double d = before - after;
            if (holds(before) && holds(after) && std::isfinite(d))
                // 0 would be drawn as "no reading": an unchanged position takes the middle colour.
                m_difference.set(v, h, d != 0 ? d : m_span * 1e-12);
        }
}

void ProcessPreview::redraw(const PictureSettings &settings)
{
    // With its own contrast, each picture is clipped to its own readings; otherwise both use the
    // given settings.
    const bool own = m_contrast == Contrast::OwnPictures;
    const SurveyGrid *grids[] = {&m_original, &m_outcome.grid};
    // Indices 0 and 1 are Picture::Original and Picture::Processed.
    for (int i = 0; i < 2; ++i)
        m_pictures[std::size_t(i)] = SurveyPicture::render(
            *grids[i], own ? SurveyPicture::clippedToReadings(*grids[i], settings) : settings);
    PictureSettings difference = settings;
    // The difference is always clipped to plus and minus span, whatever the contrast; for example,
    // a span of 0.5 gives -0.5 to 0.5.
    difference.clipped = true;
    difference.clipLow = -m_span;
    difference.clipHigh = m_span;
    m_pictures[std::size_t(Picture::Difference)] = SurveyPicture::render(m_difference, difference);
}

QString ProcessPreview::readout(int v, int h) const
{
    // Empty outside the 128-by-128 survey.
    if (v < 0 || v >= Positions || h < 0 || h >= Positions)
        return {};
    const double before = m_original.at(v, h), after = m_outcome.grid.at(v, h);
    const QString none = QStringLiteral("no reading");
    auto text = [&](double x) { return holds(x) ? numberText(x) : none; };
    return QStringLiteral("V %1, H %2: before %3, after %4, difference %5")
        .arg(v)
        .arg(h)
        .arg(text(before), text(after), holds(before) && holds(after) ? numberText(before - after) : none);
}
