#pragma once

#include "processingstep.h"
#include "raster.h"

#include <QString>

#include <cmath>

// Where a step's function writes its results: the output raster, which starts as a copy of
// the input. Keeps a reading a reading and notes the first result beyond a double.
struct StepOutput
{
    Raster &out;
    int zeros = 0;
    long long firstBeyond = -1; // V x width + H of the first result that is not a finite number

    void operator()(int v, int h, double x)
    {
        if (x == 0) {
            x = ZeroStandIn;
            ++zeros;
        } else if (!std::isfinite(x)) {
            const long long at = (long long)v * out.width() + h;
            if (firstBeyond < 0 || at < firstBeyond)
                firstBeyond = at;
        }
        out.set(v, h, x);
    }
};

// The steps' functions. Each reads only `in` (positions without a reading are
// Raster::NoReading and count for nothing), writes its results through `store` and returns
// what it did, for the step's report. Windows and lines are cut at the raster's edges.

// Reading by reading.
QString clipReadings(const Raster &in, StepOutput &store, double low, double high);
QString clipToPercentiles(const Raster &in, StepOutput &store, double percent);
QString multiplyReadings(const Raster &in, StepOutput &store, double factor);
QString addToReadings(const Raster &in, StepOutput &store, double constant);

// Window filters.
QString despike(const Raster &in, StepOutput &store, int radius, double k);
QString highpass(const Raster &in, StepOutput &store, int radius);
QString lowpass(const Raster &in, StepOutput &store, int radius);
QString gaussian(const Raster &in, StepOutput &store, double sigma);

// Line levelling. destagger moves readings, and so writes store.out itself.
QString destripe(const Raster &in, StepOutput &store, ProcessingStep::Lines lines,
                 ProcessingStep::Level level, double trim, bool toZero);
QString destagger(const Raster &in, StepOutput &store, ProcessingStep::Lines lines, int k);

// Trends.
QString deslope(const Raster &in, StepOutput &store, ProcessingStep::Lines lines);
QString detrendPlane(const Raster &in, StepOutput &store);

// Frequency.
QString notch(const Raster &in, StepOutput &store, ProcessingStep::Lines lines, int frequency, int halfWidth);
