#pragma once

#include "site.h"
#include "siteassembly.h"

#include <vector>

// Level offsets that make the readings on both sides of every shared tile edge agree.
struct SiteBalance
{
    // Strips three positions wide: 3 x 128 readings give a median that a spike, a feature or
    // a missing line hardly moves, while a regional slope biases each edge by only about
    // three times its change per position (the strips' centres are three positions apart).
    static constexpr int DefaultStripWidth = 3;

    std::vector<double> offsets; // each tile's new offset, in the site's order
    std::vector<bool> linked;    // false: the tile shares no usable edge and keeps its offset
    int edges = 0;               // shared edges that took part
    double rmsBefore = 0;        // root mean square of the edge differences, before and after
    double rmsAfter = 0;
};

// Least squares over the differences of the medians of the facing edge strips of placed
// tiles; fixedTile keeps its offset, and so does the first tile of any group of tiles that
// no edge links to it. An edge counts when each strip holds at least tileSize readings.
// assembly is the site assembled with its current offsets.
SiteBalance balanceSite(const Site &site, const SiteAssembly &assembly, int fixedTile = 0,
                        int stripWidth = SiteBalance::DefaultStripWidth);
