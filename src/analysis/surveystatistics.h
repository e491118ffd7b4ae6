#pragma once

#include "raster.h"
#include "surveygrid.h"

#include <QString>

#include <vector>

// Statistics of the readings of a survey over V and H 0..127 (a position holds a reading when
// its value is not 0). Exact over all readings.
struct SurveyStatistics
{
    int count = 0; // readings (value != 0) over V, H 0..127
    double minimum = 0, maximum = 0, mean = 0;
    double standardDeviation = 0; // sample, n - 1 (0 when count < 2)
    double median = 0;
    std::vector<double> sorted; // the readings, ascending
    // p in 0..100; linear interpolation between closest ranks (rank p/100 x (n - 1) from 0)
    double percentile(double p) const;
};
SurveyStatistics computeStatistics(const SurveyGrid &grid);
// The same over every position of a raster, such as a whole site.
SurveyStatistics computeStatistics(const Raster &raster);

struct Histogram
{
    double low = 0, high = 0; // [minimum, maximum]
    std::vector<int> counts;  // K equal-width bins, the last closed
    int below = 0, above = 0; // readings left out below low and above high
    double binLow(int i) const;
    double binHigh(int i) const;
};
// bins below 1 count as 1. Every reading falls in exactly one bin: binLow(i) <= x < binHigh(i),
// or x == high in the last. When all readings are equal they all fall in the last bin.
Histogram computeHistogram(const SurveyStatistics &stats, int bins);
// The histogram that a person reads: over the lowPercentile-th to highPercentile-th
// percentile, so that a spike cannot squeeze the survey into a bar or two; the readings
// beyond are counted in below and above. Whole readings get whole-number edges, every bin
// the same number of possible readings wide (so at most `bins` bins, maybe fewer).
Histogram computeTrimmedHistogram(const SurveyStatistics &stats, int bins, double lowPercentile = 1,
                                  double highPercentile = 99);

// The readings over V and H 0..127 in ascending order (shared by the steps that need ranks).
std::vector<double> sortedReadings(const SurveyGrid &grid);
std::vector<double> sortedReadings(const Raster &raster);
// The number halfway between a and b, rounded once: halves first, so that two huge readings
// cannot overflow, but not for subnormal numbers, whose halves would round apart.
double midpointOf(double a, double b);
// The median of values (reordered); 0 when there are none.
double medianOf(double *values, int count);

// How figures about a set of readings are written: a reading as finely as the readings are
// resolved (0.97 in a survey of hundredths stays 0.97), a figure worked out from them (mean,
// spread, percentile, axis mark) with at least three significant digits and no finer than
// the readings (a mean of 0.15 in hundredths is 0.150). Very large or small figures take an
// exponent, so that they fit a label.
class FigureText
{
public:
    static constexpr int MaxDecimals = 10;
    // The readings' resolution: the decimals the finest of them needs, at most MaxDecimals.
    explicit FigureText(const std::vector<double> &readings);
    explicit FigureText(int decimals) : m_decimals(decimals) {}

    int decimals() const { return m_decimals; }
    QString reading(double x) const;
    QString operator()(double x) const;

private:
    QString text(double x, int significant) const;
    int m_decimals = 0;
};
