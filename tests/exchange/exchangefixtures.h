#pragma once

#include "georeference.h"
#include "surveygrid.h"

#include <memory>

// A survey with negative, fractional and large readings, scattered positions without a
// reading, and readings at position 128 that no export may show.
inline std::unique_ptr<SurveyGrid> fixtureSurvey()
{
    auto grid = std::make_unique<SurveyGrid>();
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h)
            if ((v * 7 + h * 3) % 11 != 0)
                grid->set(v, h, ((v * 131 + h * 17) % 997) / 8.0 - 30);
    grid->set(0, 0, 123456.789);
    grid->set(0, 1, 0.001);
    grid->set(1, 0, 1.5e-7);
    grid->set(2, 0, -2.5e20);
    grid->set(127, 127, -0.5);
    grid->set(128, 5, 99);
    grid->set(5, 128, 99);
    return grid;
}

// Cells longer along V than along H, so that a swap of the two shows.
inline Georeference fixtureGeoreference(int epsg = 27700)
{
    Georeference g;
    g.originEasting = 523000.5;
    g.originNorthing = 181250;
    g.cellH = 0.5;
    g.cellV = 0.75;
    g.epsg = epsg;
    return g;
}
