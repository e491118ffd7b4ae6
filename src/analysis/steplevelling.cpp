// Line levelling: destripe, zero mean traverse, destagger.
#include "stepfunctions.h"

#include "numberconv.h"
#include "stepsupport.h"
#include "surveystatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {
// The median or mean of the sorted readings between their trim-th and (100 - trim)-th
// percentiles (linear, as the statistics take them).
double trimmedLevel(const double *sorted, std::size_t n, double trim, ProcessingStep::Level level)
{
    if (n == 0)
        return 0;
    auto percentile = [&](double p) {
        const double rank = p / 100.0 * double(n - 1);
        const std::size_t i = std::size_t(rank);
        const double frac = rank - double(i);
        return i + 1 >= n || frac == 0 ? sorted[i] : sorted[i] + frac * (sorted[i + 1] - sorted[i]);
    };
    const double low = percentile(trim), high = percentile(100 - trim);
    const double *first = std::lower_bound(sorted, sorted + n, low);
    const double *last = std::upper_bound(first, sorted + n, high);
    const std::size_t m = std::size_t(last - first);
    // Two percentiles between the same two readings hold none (two readings, T of 45): the
    // level the trim tends to, the median, is taken.
    if (m == 0)
        return n % 2 ? sorted[n / 2] : midpointOf(sorted[n / 2 - 1], sorted[n / 2]);
    if (level == ProcessingStep::Level::Median)
        return m % 2 ? first[m / 2] : midpointOf(first[m / 2 - 1], first[m / 2]);
    long double sum = 0;
    for (const double *x = first; x < last; ++x)
        sum += *x;
    return double(sum / (long double)m);
}
} // namespace

QString destripe(const Raster &in, StepOutput &store, ProcessingStep::Lines lines,
                 ProcessingStep::Level level, double trim, bool toZero)
{
    const bool rows = lines == ProcessingStep::Lines::Rows;
    const int lineCount = rows ? in.height() : in.width();
    const int length = rows ? in.width() : in.height();
    std::vector<double> own(std::size_t(lineCount), 0.0); // each line's median or mean
    std::vector<int> count(std::size_t(lineCount), 0);
    double overall = 0;
    if (trim > 0 || level == ProcessingStep::Level::Median) {
        // A trimmed level sorts the readings; a plain median only picks out the middle.
        auto levelOf = [&](double *values, int n) {
            if (trim == 0)
                return medianOf(values, n);
            std::sort(values, values + n);
            return trimmedLevel(values, std::size_t(n), trim, level);
        };
        std::vector<double> buffer(static_cast<std::size_t>(length));
        for (int line = 0; line < lineCount; ++line) {
            int n = 0;
            for (int i = 0; i < length; ++i)
                if (const double x = rows ? in.at(line, i) : in.at(i, line); isReading(x))
                    buffer[std::size_t(n++)] = x;
            count[std::size_t(line)] = n;
            own[std::size_t(line)] = levelOf(buffer.data(), n);
        }
        std::vector<double> &all = readingsOf(in);
        overall = levelOf(all.data(), int(all.size()));
    } else {
        // Every line summed in one pass over the survey, in long double, so that the sums of
        // a full survey stay exact to the last digit shown.
        std::vector<long double> sums(std::size_t(lineCount), 0.0L);
        for (int v = 0; v < in.height(); ++v)
            for (int h = 0; h < in.width(); ++h) {
                const double x = in.at(v, h);
                const std::size_t line = std::size_t(rows ? v : h);
                sums[line] += x;
                count[line] += int(isReading(x));
            }
        long double total = 0;
        long long n = 0;
        for (std::size_t line = 0; line < std::size_t(lineCount); ++line) {
            total += sums[line];
            n += count[line];
            own[line] = count[line] ? double(sums[line] / count[line]) : 0.0;
        }
        overall = n ? double(total / n) : 0.0;
    }

    if (toZero)
        overall = 0;
    int levelled = 0;
    // In long double: the shift between two huge levels can lie beyond a double.
    long double largest = 0;
    for (std::size_t line = 0; line < std::size_t(lineCount); ++line)
        if (count[line]) {
            ++levelled;
            largest = std::max(largest, std::abs(static_cast<long double>(overall) - own[line]));
        }
    for (int v = 0; v < in.height(); ++v)
        for (int h = 0; h < in.width(); ++h)
            if (const double x = in.at(v, h); isReading(x))
                store(v, h, x - own[std::size_t(rows ? v : h)] + overall);
    QString shift = numberText(double(largest));
    if (largest > std::numeric_limits<double>::max()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.15LG", largest); // Qt's own printf has no long double
        shift = QString::fromLatin1(text);
    }
    return linesText(levelled, lines) +
           QStringLiteral(" levelled to %1, largest shift %2").arg(numberText(overall), shift);
}

QString destagger(const Raster &in, StepOutput &store, ProcessingStep::Lines lines, int k)
{
    Raster &out = store.out;
    const bool rows = lines == ProcessingStep::Lines::Rows;
    const int lineCount = rows ? in.height() : in.width();
    const int length = rows ? in.width() : in.height();
    auto at = [&](int line, int i) { return rows ? in.at(line, i) : in.at(i, line); };
    auto set = [&](int line, int i, double x) { rows ? out.set(line, i, x) : out.set(i, line, x); };
    // Positions i - k of the line land on i; the rest of the line is left without readings.
    const int first = std::clamp(k, 0, length), last = std::clamp(length + k, 0, length);
    // The positions whose readings move past the edge.
    const int dropFrom = k > 0 ? std::max(length - k, 0) : 0, dropTo = k > 0 ? length : std::min(-k, length);
    int dropped = 0;
    for (int line = 1; line < lineCount; line += 2) {
        for (int i = 0; i < first; ++i)
            set(line, i, 0.0);
        for (int i = first; i < last; ++i)
            set(line, i, at(line, i - k));
        for (int i = std::max(last, first); i < length; ++i)
            set(line, i, 0.0);
        for (int i = dropFrom; i < dropTo; ++i)
            dropped += isReading(at(line, i));
    }
    return linesText(lineCount / 2, lines) + QStringLiteral(" moved by %1, %2 dropped at the edge")
                                                 .arg(QString::number(k), readingsText(dropped));
}
