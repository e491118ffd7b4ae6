#pragma once

#include "processingstep.h"
#include "raster.h"

#include <QString>

#include <vector>

// Helpers shared by the families of step functions.

// "1 reading", "5 readings".
QString readingsText(int n);
// "1 row", "5 columns".
QString linesText(int n, ProcessingStep::Lines lines);

// The readings, in no particular order, in room kept from call to call (fresh pages on every
// call cost more than the work).
std::vector<double> &readingsOf(const Raster &in);

// SurveyStatistics::percentile() without sorting them all: the closest ranks are picked out.
// Reorders values.
double percentileOf(std::vector<double> &values, double p);
