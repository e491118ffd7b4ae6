// Trends: a slope along each line, a plane over all readings.
#include "stepfunctions.h"

#include "numberconv.h"
#include "stepsupport.h"

#include <algorithm>
#include <cmath>

// Two passes over each line: the first finds the mean position and mean reading, the second the
// sums about them, and slope = six / sii is the least-squares slope. Each reading loses slope x (i
// - midI), so the line's mean is kept. Example: readings 1, 2, 3 at positions 0, 1, 2 give midI 1
// and slope 1, and all become 2.
QString deslope(const Raster &in, StepOutput &store, ProcessingStep::Lines lines)
{
    const bool rows = lines == ProcessingStep::Lines::Rows;
    const int lineCount = rows ? in.height() : in.width();
    const int length = rows ? in.width() : in.height();
    auto at = [&](int line, int i) { return rows ? in.at(line, i) : in.at(i, line); };
    int made = 0;
    long double steepest = 0;
    for (int line = 0; line < lineCount; ++line) {
        long double n = 0, sumI = 0, sumX = 0;
        for (int i = 0; i < length; ++i)
            if (const double x = at(line, i); isReading(x)) {
                ++n;
                sumI += i;
                sumX += x;
            }
        // A line with fewer than 2 readings has no slope (sii would be 0); it is skipped, is not
        // stored and is not counted in made.
        if (n < 2)
            continue;
        const long double midI = sumI / n, midX = sumX / n;
        long double sii = 0, six = 0;
        for (int i = 0; i < length; ++i)
            if (const double x = at(line, i); isReading(x)) {
                sii += (i - midI) * (i - midI);
                six += (i - midI) * (x - midX);
            }
        const long double slope = six / sii;
        ++made;
        // Only the largest absolute slope is kept, for the report.
        steepest = std::max(steepest, std::abs(slope));
        for (int i = 0; i < length; ++i)
            if (const double x = at(line, i); isReading(x)) {
                const double y = double(x - slope * (i - midI));
                // Only readings are stored; positions without one are never written.
                rows ? store(line, i, y) : store(i, line, y);
            }
    }
    return linesText(made, lines) +
           QStringLiteral(" made level along themselves, steepest slope %1 per position")
               .arg(numberText(double(steepest)));
}

// Fits the least-squares plane about the readings' mean position by solving the two normal
// equations for the slopes along H and V, then takes it away from every reading; the mean is kept
// because the plane passes through the middle at zero.
QString detrendPlane(const Raster &in, StepOutput &store)
{
    long double n = 0, sumH = 0, sumV = 0, sumX = 0;
    for (int v = 0; v < in.height(); ++v)
        for (int h = 0; h < in.width(); ++h)
            if (const double x = in.at(v, h); isReading(x)) {
                ++n;
                sumH += h;
                sumV += v;
                sumX += x;
            }
    if (n == 0)
        return QStringLiteral("no readings");
    // About the readings' middle, where the plane's slopes do not mix with its height.
    const long double midH = sumH / n, midV = sumV / n, mean = sumX / n;
    long double shh = 0, svv = 0, shv = 0, shx = 0, svx = 0;
    for (int v = 0; v < in.height(); ++v)
        for (int h = 0; h < in.width(); ++h)
            if (const double x = in.at(v, h); isReading(x)) {
                const long double dh = h - midH, dv = v - midV, dx = x - mean;
                shh += dh * dh;
                svv += dv * dv;
                shv += dh * dv;
                shx += dh * dx;
                svx += dv * dx;
            }
    long double alongH = 0, alongV = 0;
    const long double det = shh * svv - shv * shv;
    // The determinant is tested relative to shh x svv, so the scale of the positions does not
    // decide; when the readings lie on one straight line (one row, one column or a diagonal) it
    // falls to about 0.
    if (det > 1e-12L * shh * svv) {
        alongH = (svv * shx - shv * svx) / det;
        alongV = (shh * svx - shv * shx) / det;
    } else if (shh + svv > 0) {
        // The readings lie on one straight line: the plane of least slope that fits them.
        const long double s = (shh + svv) * (shh + svv);
        // There the sums form a rank-one matrix whose pseudo-inverse is itself divided by the
        // square of its trace, (shh + svv)^2; that gives the least-squares slopes of smallest
        // size. A single reading has shh + svv = 0, so both slopes stay 0.
        alongH = (shh * shx + shv * svx) / s;
        alongV = (shv * shx + svv * svx) / s;
    }
    for (int v = 0; v < in.height(); ++v)
        for (int h = 0; h < in.width(); ++h)
            if (const double x = in.at(v, h); isReading(x))
                store(v, h, double(x - alongH * (h - midH) - alongV * (v - midV)));
    return QStringLiteral("plane removed (%1 per position along H, %2 along V), mean of all readings %3 kept")
        .arg(numberText(double(alongH)), numberText(double(alongV)), numberText(double(mean)));
}
