// Steps that work reading by reading: clip, clip to percentiles, multiply, add.
#include "stepfunctions.h"

#include "numberconv.h"
#include "stepsupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr int Piece = 128;

// --- reading by reading ------------------------------------------------------------------

// The steps that work reading by reading write every position (a position without a reading gets
// no reading), a row at a time through local buffers. count(x) sees every reading.
template <typename Op, typename Count>
void mapReadings(const Raster &in, StepOutput &store, Op op, Count count)
{
    const int width = in.width(), height = in.height();
    int zeros = 0;
    bool beyond = false;
    // A row goes through in pieces of a survey's width (a survey's row in one), so that the
    // buffers stay on the stack where nothing else can touch them.
    double row[Piece], result[Piece];
    for (int v = 0; v < height; ++v) {
        for (int h0 = 0; h0 < width; h0 += Piece) {
            const int n = std::min(Piece, width - h0);
            for (int h = 0; h < n; ++h)
                row[h] = in.at(v, h0 + h);
            for (int h = 0; h < n; ++h) {
                const double x = row[h];
                if (!isReading(x)) {
                    result[h] = Raster::NoReading;
                    continue;
                }
                count(x);
                double y = op(x);
                if (y == 0) {
                    y = ZeroStandIn;
                    ++zeros;
                }
                beyond |= !(std::abs(y) <= std::numeric_limits<double>::max());
                result[h] = y;
            }
            for (int h = 0; h < n; ++h)
                store.out.set(v, h0 + h, result[h]);
        }
    }
    store.zeros += zeros;
    if (beyond)
        for (int v = 0; v < height && store.firstBeyond < 0; ++v)
            for (int h = 0; h < width && store.firstBeyond < 0; ++h)
                if (!std::isfinite(store.out.at(v, h)))
                    store.firstBeyond = (long long)v * width + h;
}

template <typename Op> int eachReading(const Raster &in, StepOutput &store, Op op)
{
    int n = 0;
    mapReadings(in, store, op, [&n](double) { ++n; });
    return n;
}
} // namespace

QString clipReadings(const Raster &in, StepOutput &store, double low, double high)
{
    int raised = 0, lowered = 0;
    mapReadings(
        in, store, [=](double x) { return x < low ? low : (x > high ? high : x); },
        [&](double x) {
            raised += int(x < low);
            lowered += int(x > high);
        });
    return QStringLiteral("%1 raised to %2, %3 lowered to %4")
        .arg(readingsText(raised), numberText(low), QString::number(lowered), numberText(high));
}

QString clipToPercentiles(const Raster &in, StepOutput &store, double percent)
{
    std::vector<double> &values = readingsOf(in);
    const double low = percentileOf(values, percent);
    return clipReadings(in, store, low, percentileOf(values, 100 - percent));
}

QString multiplyReadings(const Raster &in, StepOutput &store, double factor)
{
    return readingsText(eachReading(in, store, [factor](double x) { return x * factor; })) +
           QStringLiteral(" multiplied by ") + numberText(factor);
}

QString addToReadings(const Raster &in, StepOutput &store, double constant)
{
    return numberText(constant) + QStringLiteral(" added to ") +
           readingsText(eachReading(in, store, [constant](double x) { return x + constant; }));
}
