#include "surveystatistics.h"

#include "spreadsorter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdint>

namespace {
constexpr int Side = 128;

struct Plain
{
    double operator()(double x) const { return x; }
};

void sortInPlace(std::vector<double> &values)
{
    thread_local SpreadSorter<double, Plain> sorter;
    sorter.sort(values.data(), values.size());
}

double middleOfSorted(const std::vector<double> &s)
{
    const std::size_t n = s.size();
    if (n == 0)
        return 0;
    return n % 2 ? s[n / 2] : midpointOf(s[n / 2 - 1], s[n / 2]);
}
} // namespace

std::vector<double> sortedReadings(const SurveyGrid &grid)
{
    std::vector<double> values;
    values.reserve(Side * Side);
    for (int v = 0; v < Side; ++v)
        for (int h = 0; h < Side; ++h)
            if (const double x = grid.at(v, h); x != 0)
                values.push_back(x);
    sortInPlace(values);
    return values;
}

std::vector<double> sortedReadings(const Raster &raster)
{
    std::vector<double> values;
    values.reserve(raster.readingCount());
    for (const double x : raster.values())
        if (x != 0)
            values.push_back(x);
    sortInPlace(values);
    return values;
}

double medianOf(double *values, int count)
{
    if (count <= 0)
        return 0;
    double *mid = values + count / 2;
    std::nth_element(values, mid, values + count);
    if (count % 2)
        return *mid;
    const double below = *std::max_element(values, mid);
    return midpointOf(below, *mid);
}

double midpointOf(double a, double b)
{
    constexpr double HalvesExact = 2 * std::numeric_limits<double>::min();
    if (std::abs(a) < HalvesExact || std::abs(b) < HalvesExact)
        return (a + b) * 0.5;
    return 0.5 * a + 0.5 * b;
}

double SurveyStatistics::percentile(double p) const
{
    if (sorted.empty())
        return 0;
    const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * double(sorted.size() - 1);
    const std::size_t i = std::size_t(rank);
    if (i + 1 >= sorted.size())
        return sorted.back();
    const double frac = rank - double(i);
    if (frac == 0)
        return sorted[i];
    return sorted[i] + frac * (sorted[i + 1] - sorted[i]);
}

namespace {
SurveyStatistics statisticsOfSorted(std::vector<double> sorted)
{
    SurveyStatistics s;
    s.sorted = std::move(sorted);
    s.count = int(s.sorted.size());
    if (s.count == 0)
        return s;
    s.minimum = s.sorted.front();
    s.maximum = s.sorted.back();
    s.median = middleOfSorted(s.sorted);
    // Long double keeps the sums of large readings from overflowing.
    long double sum = 0;
    for (double x : s.sorted)
        sum += x;
    const long double mean = sum / s.count;
    s.mean = double(mean);
    if (s.count > 1) {
        long double squares = 0;
        for (double x : s.sorted) {
            const long double d = x - mean;
            squares += d * d;
        }
        s.standardDeviation = double(std::sqrt(squares / (s.count - 1)));
    }
    return s;
}
} // namespace

SurveyStatistics computeStatistics(const SurveyGrid &grid)
{
    return statisticsOfSorted(sortedReadings(grid));
}

SurveyStatistics computeStatistics(const Raster &raster)
{
    return statisticsOfSorted(sortedReadings(raster));
}

namespace {
// low + (high - low) x t, also when high - low is beyond a double.
double between(double low, double high, double t)
{
    const double span = high - low;
    if (std::isfinite(span))
        return low + span * t;
    return 2 * (0.5 * low + (0.5 * high - 0.5 * low) * t);
}
} // namespace

double Histogram::binLow(int i) const
{
    const int k = int(counts.size());
    if (i <= 0 || k == 0)
        return low;
    if (i >= k)
        return high;
    return between(low, high, double(i) / k);
}

double Histogram::binHigh(int i) const
{
    return binLow(i + 1);
}

Histogram computeHistogram(const SurveyStatistics &stats, int bins)
{
    Histogram h;
    const int k = std::max(bins, 1);
    h.counts.assign(std::size_t(k), 0);
    if (stats.count == 0)
        return h;
    h.low = stats.minimum;
    h.high = stats.maximum;
    if (h.low == h.high) {
        h.counts.back() = stats.count;
        return h;
    }
    // The guess from the width, then a check against the very edges that binLow gives, so
    // that a reading is always counted in the bin whose printed edges hold it.
    const double scale = k / (0.5 * h.high - 0.5 * h.low);
    int i = 0;
    for (double x : stats.sorted) {
        const double guess = (0.5 * x - 0.5 * h.low) * scale;
        i = guess >= k ? k - 1 : std::max(int(guess), 0);
        while (i > 0 && x < h.binLow(i))
            --i;
        while (i + 1 < k && x >= h.binLow(i + 1))
            ++i;
        ++h.counts[std::size_t(i)];
    }
    return h;
}
