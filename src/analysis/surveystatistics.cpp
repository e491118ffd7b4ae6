/*
 * Gathers the non-zero values of a grid or raster, sorts them and works out the count, extremes,
 * mean, sample standard deviation and median from the sorted list, which is kept for percentiles
 * and histograms. A histogram counts the sorted readings into equal-width bins in one sweep; each
 * bin is guessed from the width, then corrected against binLow so that the printed edges decide.
 * FigureText finds how many decimals the readings need and writes figures to that resolution.
 */
#include "surveystatistics.h"

#include "spreadsorter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdint>

namespace {
// Only positions 0..Side-1 on both axes of a grid are read.
constexpr int Side = 128;

struct Plain
{
    double operator()(double x) const { return x; }
};

void sortInPlace(std::vector<double> &values)
{
    // One sorter per thread, kept between calls.
    thread_local SpreadSorter<double, Plain> sorter;
    sorter.sort(values.data(), values.size());
}

double middleOfSorted(const std::vector<double> &s)
{
    const std::size_t n = s.size();
    if (n == 0)
        return 0;
    // An even count takes the midpoint of the two middle values, e.g. {1, 2, 3, 4} gives 2.5.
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

// nth_element puts the count/2-th value at mid with none larger before it, so for an even count
// the lower middle is the largest of those before, e.g. count 4 uses the largest of the first two
// and the value at index 2.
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
    // Twice the smallest normal double: below it, halving a value would drop bits, and the plain
    // sum cannot overflow because one operand is tiny; above it, 0.5a + 0.5b stays finite where a
    // + b of two readings near the largest double would not.
    constexpr double HalvesExact = 2 * std::numeric_limits<double>::min();
    if (std::abs(a) < HalvesExact || std::abs(b) < HalvesExact)
        return (a + b) * 0.5;
    return 0.5 * a + 0.5 * b;
}

double SurveyStatistics::percentile(double p) const
{
    if (sorted.empty())
        return 0;
    // Example: 101 readings at p = 1 give rank 1.0, exactly the second reading; p = 100 gives rank
    // 100, the last.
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
        // Divided by count - 1, and only computed from 2 readings, so one reading keeps a
        // deviation of 0.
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
    // When high - low overflows, e.g. -1e308 to 1e308, the work is done in halves and doubled at
    // the end.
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
    // Multiplied before dividing, so that whole-number edges come out whole.
    if (const double span = high - low; std::isfinite(span))
        return low + span * i / k;
    return between(low, high, double(i) / k);
}

double Histogram::binHigh(int i) const
{
    return binLow(i + 1);
}

namespace {
// Counts the readings [first, last) (ascending, all within h.low..h.high) into h's bins.
void countInto(Histogram &h, const double *first, const double *last)
{
    const int k = int(h.counts.size());
    // With all readings equal there is no width, so all go in the last bin.
    if (h.low == h.high) {
        h.counts.back() += int(last - first);
        return;
    }
    // The guess from the width, then a check against the very edges that binLow gives, so
    // that a reading is always counted in the bin whose printed edges hold it.
    const double scale = k / (0.5 * h.high - 0.5 * h.low);
    int i = 0;
    for (const double *p = first; p != last; ++p) {
        const double x = *p;
        const double guess = (0.5 * x - 0.5 * h.low) * scale;
        // A span of a few subnormal units makes the scale infinite and the guess NaN; the
        // edge checks below then find the bin from 0.
        i = !(guess >= 0) ? 0 : guess >= k ? k - 1 : int(guess);
        // These two walks move i until binLow(i) <= x < binLow(i + 1), with the last bin also
        // taking x == high.
        while (i > 0 && x < h.binLow(i))
            --i;
        while (i + 1 < k && x >= h.binLow(i + 1))
            ++i;
        ++h.counts[std::size_t(i)];
    }
}
} // namespace

Histogram computeHistogram(const SurveyStatistics &stats, int bins)
{
    Histogram h;
    const int k = std::max(bins, 1);
    h.counts.assign(std::size_t(k), 0);
    if (stats.count == 0)
        return h;
    h.low = stats.minimum;
    h.high = stats.maximum;
    countInto(h, stats.sorted.data(), stats.sorted.data() + stats.sorted.size());
    return h;
}

Histogram computeTrimmedHistogram(const SurveyStatistics &stats, int bins, double lowPercentile,
                                  double highPercentile)
{
    Histogram h;
    const int k = std::max(bins, 1);
    h.counts.assign(std::size_t(k), 0);
    if (stats.count == 0)
        return h;
    double low = stats.percentile(lowPercentile), high = stats.percentile(highPercentile);
    // Decimals of 0 means every reading is whole. The 1e15 limit keeps floor, ceil and the + 1
    // below within the whole numbers a double holds exactly.
    if (FigureText(stats.sorted).decimals() == 0 && std::fabs(high) < 1e15 && std::fabs(low) < 1e15) {
        // Whole readings: whole-number edges, each bin as many readings wide, so that no bin
        // falls between two readings and the bars make no comb.
        low = std::floor(low);
        high = std::ceil(high);
        // Counts possible whole readings, both ends included. Example: low 3, high 20 and 5 bins
        // give span 18, width ceil(18 / 5) = 4 and used ceil(18 / 4) = 5, so high becomes 23; with
        // 10 bins the width is 2 and only 9 bins are used.
        const double span = high + 1 - low;
        const double width = std::ceil(span / k);
        const int used = std::max(1, int(std::ceil(span / width)));
        h.counts.assign(std::size_t(used), 0);
        h.low = low;
        h.high = low + used * width;
    } else {
        h.low = low;
        h.high = high;
    }
    // The sorted readings below low and above high are counted in below and above, and only the
    // ones between go into the bins.
    const auto first = std::lower_bound(stats.sorted.begin(), stats.sorted.end(), low);
    const auto last = std::upper_bound(first, stats.sorted.end(), high);
    h.below = int(first - stats.sorted.begin());
    h.above = int(stats.sorted.end() - last);
    countInto(h, stats.sorted.data() + h.below, stats.sorted.data() + (stats.count - h.above));
    return h;
}

FigureText::FigureText(const std::vector<double> &readings)
{
    for (const double x : readings) {
        if (!std::isfinite(x))
            continue;
        double scaled = x * std::pow(10.0, m_decimals);
        // Tolerance for the binary form of decimal readings (0.97 * 100 is not quite 97).
        while (m_decimals < MaxDecimals &&
               std::fabs(scaled - std::nearbyint(scaled)) > 1e-9 * std::max(1.0, std::fabs(scaled))) {
            ++m_decimals;
            scaled = x * std::pow(10.0, m_decimals);
        }
        // At MaxDecimals no later reading can change the result.
        if (m_decimals == MaxDecimals)
            break;
    }
}

QString FigureText::text(double x, int significant) const
{
    if (x == 0 || !std::isfinite(x))
        return x == 0 ? QStringLiteral("0") : QString::number(x);
    // The magnitude is the decimal exponent of the leading digit, e.g. -1 for 0.15 and 2 for 345.
    const int magnitude = int(std::floor(std::log10(std::fabs(x))));
    significant = std::clamp(significant, 1, 15);
    QString out;
    if (magnitude >= -5 && magnitude < 12) {
        // Decimals = significant - 1 - magnitude, e.g. 0.15 at 3 significant digits gives 3
        // decimals, "0.150".
        out = QString::number(x, 'f', std::max(0, significant - 1 - magnitude));
    } else {
        // Trailing zeros of the mantissa say nothing here; the exponent as numberText writes it.
        out = QString::number(x, 'E', significant - 1);
        const int e = int(out.indexOf(QLatin1Char('E')));
        QString mantissa = out.left(e);
        if (mantissa.contains(QLatin1Char('.'))) {
            while (mantissa.endsWith(QLatin1Char('0')))
                mantissa.chop(1);
            if (mantissa.endsWith(QLatin1Char('.')))
                mantissa.chop(1);
        }
        out = mantissa + out.mid(e);
    }
    // A small negative number can round to "-0.00"; it loses its sign.
    if (out.startsWith(QLatin1Char('-')) && out.toDouble() == 0)
        out.remove(0, 1); // never "-0.00"
    return out;
}

QString FigureText::reading(double x) const
{
    if (x == 0 || !std::isfinite(x))
        return text(x, 1);
    const int magnitude = int(std::floor(std::log10(std::fabs(x))));
    // Example: at 2 decimals, 0.001 has magnitude -3 and -3 + 1 + 2 = 0, so it prints with 2
    // decimals as "0.00", which becomes "0".
    if (magnitude + 1 + m_decimals < 1) {
        // Finer than the readings resolve: rounded to their last digit.
        const QString out = QString::number(x, 'f', m_decimals);
        return out.toDouble() == 0 ? QStringLiteral("0") : out;
    }
    return text(x, magnitude + 1 + m_decimals);
}

QString FigureText::operator()(double x) const
{
    if (x == 0 || !std::isfinite(x))
        return text(x, 1);
    const int magnitude = int(std::floor(std::log10(std::fabs(x))));
    // At least 3 significant digits, e.g. a mean of 0.15 over hundredths gets max(3, -1 + 1 + 2) =
    // 3 digits, "0.150".
    return text(x, std::max(3, magnitude + 1 + m_decimals));
}
