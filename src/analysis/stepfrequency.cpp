// Frequency filters along the lines.
#include "stepfunctions.h"

#include "fourierline.h"
#include "numberconv.h"
#include "stepsupport.h"

#include <algorithm>

// --- notch --------------------------------------------------------------------------------

QString notch(const Raster &in, StepOutput &store, ProcessingStep::Lines lines, int frequency, int halfWidth)
{
    const bool rows = lines == ProcessingStep::Lines::Rows;
    const int lineCount = rows ? in.height() : in.width();
    const int length = rows ? in.width() : in.height();
    auto at = [&](int line, int i) { return rows ? in.at(line, i) : in.at(i, line); };
    // Bins are clamped to 1 through length / 2, so bin 0, the line's mean, is never removed:
    // length 100, frequency 3, half width 5 gives bins 1 to 8.
    const int firstBin = std::max(1, frequency - halfWidth),
              lastBin = std::min(length / 2, frequency + halfWidth);
    const FourierLine transform(length);
    int filtered = 0;
    // When the clamp leaves no bins, the loop never runs and the report below says so.
    for (int line = 0; line < lineCount && firstBin <= lastBin; ++line) {
        long double sum = 0;
        int n = 0;
        for (int i = 0; i < length; ++i)
            if (const double x = at(line, i); isReading(x)) {
                sum += x;
                ++n;
            }
        // A line with no readings is skipped and does not count as filtered.
        if (n == 0)
            continue;
        const double mean = double(sum / n);
        double *values = transform.values();
        // Gaps are filled with the line's mean so that the transform sees a whole line.
        for (int i = 0; i < length; ++i) {
            const double x = at(line, i);
            values[i] = isReading(x) ? x : mean;
        }
        transform.removeBins(firstBin, lastBin);
        ++filtered;
        // The results are read back from values, and only positions that held a reading are
        // written.
        for (int i = 0; i < length; ++i)
            if (isReading(at(line, i)))
                rows ? store(line, i, values[i]) : store(i, line, values[i]);
    }
    if (firstBin > lastBin)
        return QStringLiteral("no bins between 1 and %1: nothing removed").arg(length / 2);
    return linesText(filtered, lines) +
           QStringLiteral(" with frequency bins %1 to %2 removed").arg(firstBin).arg(lastBin);
}
