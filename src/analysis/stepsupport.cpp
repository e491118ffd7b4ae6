/*
 * Small helpers shared by the step functions: wording for counts of readings and lines, gathering
 * a raster's readings into storage reused by each thread, and a percentile found by partial
 * selection instead of a full sort.
 */
#include "stepsupport.h"

#include <algorithm>

QString readingsText(int n)
{
    return n == 1 ? QStringLiteral("1 reading") : QStringLiteral("%1 readings").arg(n);
}

QString linesText(int n, ProcessingStep::Lines lines)
{
    const bool rows = lines == ProcessingStep::Lines::Rows;
    if (n == 1)
        return rows ? QStringLiteral("1 row") : QStringLiteral("1 column");
    return QStringLiteral("%1 ").arg(n) + (rows ? QStringLiteral("rows") : QStringLiteral("columns"));
}

std::vector<double> &readingsOf(const Raster &in)
{
    // One buffer per thread: the next call on the same thread clears it, so a caller must finish
    // with the returned reference before calling again.
    thread_local std::vector<double> values;
    values.clear();
    values.reserve(std::size_t(in.width()) * std::size_t(in.height()));
    for (int v = 0; v < in.height(); ++v)
        for (int h = 0; h < in.width(); ++h)
            if (const double x = in.at(v, h); isReading(x))
                values.push_back(x);
    return values;
}

double percentileOf(std::vector<double> &values, double p)
{
    const std::size_t n = values.size();
    if (n == 0)
        return 0;
    const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * double(n - 1);
    const std::size_t i = std::size_t(rank);
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(i), values.end());
    const double x = values[i];
    const double frac = rank - double(i);
    if (i + 1 >= n || frac == 0)
        return x;
    // Example: n = 5, p = 30 gives rank 1.2, i = 1, frac 0.2; nth_element leaves everything after
    // i no smaller, so the smallest of them is the next rank.
    const double next = *std::min_element(values.begin() + std::ptrdiff_t(i + 1), values.end());
    return x + frac * (next - x);
}
