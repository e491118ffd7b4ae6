#include "chartlook.h"

#include <algorithm>
#include <cmath>

namespace {
// The graph scales its scene with the height of its view, or with 0.625 of the view's width
// when the view is narrower than 16:10.
constexpr double kGraphWidthShare = 0.625;
// The plot seen from the starting view is about 1.35 times as wide as it is high: below this
// share of the width, the width limits it.
constexpr double kFitWidthShare = 0.74;
// The zoom that fills a view limited by its height.
constexpr double kFitZoom = 84.0;

// The view at the plot window's opening size, and the label size that reads well there.
constexpr double kDesignView = 357.0;
constexpr double kDesignPoints = 40.0;
constexpr double kMinPoints = 12.0;
constexpr double kMaxPoints = 60.0;

// The graph draws a label 0.05 + points / 500 of its scene high.
double sceneHeight(double points)
{
    return 0.05 + points / 500.0;
}

// How large the plot can be drawn: the height of the view, or the share of its width that
// the plot's own shape allows.
double fittedView(const QSize &size)
{
    return std::min(double(size.height()), size.width() * kFitWidthShare);
}
} // namespace

int ChartLook::positionSegments(double min, double max)
{
    const long span = std::lround(max - min);
    if (span <= 1)
        return 1;
    if (span <= MaxSegments)
        return int(span);
    for (int n = MaxSegments; n >= 3; --n)
        if (span % n == 0)
            return n;
    // Steps of at least one position still give every label a number of its own.
    return MaxSegments;
}

QString ChartLook::readingLabelFormat(double min, double max, int segments)
{
    const double step = (max - min) / std::max(segments, 1);
    if (!(step > 0) || !std::isfinite(step))
        return QStringLiteral("%.1f");
    const double largest = std::max(std::abs(min), std::abs(max));
    const int stepDigit = int(std::floor(std::log10(step)));
    if (largest >= 1e6) {
        const int digits = int(std::floor(std::log10(largest))) - stepDigit + 1;
        return QStringLiteral("%.%1g").arg(std::clamp(digits, 2, 15));
    }
    return QStringLiteral("%.%1f").arg(std::clamp(-stepDigit, 1, 10));
}

float ChartLook::cameraZoom(const QSize &graphSize)
{
    const double graphView = std::min(double(graphSize.height()), graphSize.width() * kGraphWidthShare);
    if (graphSize.isEmpty() || !(graphView > 0))
        return float(kFitZoom);
    return float(kFitZoom * fittedView(graphSize) / graphView);
}

double ChartLook::labelPointSize(const QSize &graphSize)
{
    double view = fittedView(graphSize);
    if (graphSize.isEmpty() || !(view > 0))
        view = kDesignView;
    // The same on-screen size as the graph grows would leave the labels lost in a large
    // window; growing with the square root keeps them in proportion.
    const double scene = sceneHeight(kDesignPoints) * std::sqrt(kDesignView / view);
    return std::clamp((scene - 0.05) * 500.0, kMinPoints, kMaxPoints);
}
