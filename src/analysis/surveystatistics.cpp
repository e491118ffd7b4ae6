#include "surveystatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
constexpr int Side = 128;
constexpr std::size_t SmallRun = 24;
constexpr int DeepestSpread = 6;

void insertionSort(double *v, std::size_t n)
{
    for (std::size_t i = 1; i < n; ++i) {
        const double x = v[i];
        std::size_t j = i;
        for (; j > 0 && v[j - 1] > x; --j)
            v[j] = v[j - 1];
        v[j] = x;
    }
}

// Sorts by spreading the values over about n / 4 buckets of equal width between their
// minimum and maximum, then each bucket by insertion, or by spreading again when a few
// outliers squeezed many readings into one bucket. Readings are rarely far from evenly
// spread, so this takes a few passes where a comparison sort takes about 14 for a full survey.
void spreadSort(double *v, std::size_t n, int depth)
{
    if (n <= SmallRun) {
        insertionSort(v, n);
        return;
    }
    if (depth > DeepestSpread) {
        std::sort(v, v + n);
        return;
    }
    const auto [lowIt, highIt] = std::minmax_element(v, v + n);
    const double low = *lowIt, high = *highIt;
    if (low == high)
        return;
    const std::size_t buckets = n / 4;
    // Halves, so that the span of two huge readings cannot overflow.
    const double scale = double(buckets) / (0.5 * high - 0.5 * low);
    auto bucketOf = [&](double x) {
        return std::min(std::size_t((0.5 * x - 0.5 * low) * scale), buckets - 1);
    };

    std::vector<std::uint32_t> start(buckets + 1, 0);
    for (std::size_t i = 0; i < n; ++i)
        ++start[bucketOf(v[i]) + 1];
    for (std::size_t b = 1; b <= buckets; ++b)
        start[b] += start[b - 1];
    std::vector<double> spread(n);
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = v[i];
        spread[next[bucketOf(x)]++] = x;
    }
    std::copy(spread.begin(), spread.end(), v);
    for (std::size_t b = 0; b < buckets; ++b) {
        const std::size_t size = start[b + 1] - start[b];
        if (size > 1)
            spreadSort(v + start[b], size, depth + 1);
    }
}

double middleOfSorted(const std::vector<double> &s)
{
    const std::size_t n = s.size();
    if (n == 0)
        return 0;
    // Halves first, so that two huge readings cannot overflow.
    return n % 2 ? s[n / 2] : 0.5 * s[n / 2 - 1] + 0.5 * s[n / 2];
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
    spreadSort(values.data(), values.size(), 0);
    return values;
}

std::vector<double> sortedReadings(const Raster &raster)
{
    std::vector<double> values;
    values.reserve(raster.readingCount());
    for (const double x : raster.values())
        if (x != 0)
            values.push_back(x);
    spreadSort(values.data(), values.size(), 0);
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
    return 0.5 * below + 0.5 * *mid;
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
