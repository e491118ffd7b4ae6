#pragma once

#include "surveyview.h"

#include <QString>
#include <QStringList>

#include <optional>

class Raster;

// The options of plot and mosaic that choose a view and its settings.
struct ViewOptions
{
    explicit ViewOptions(bool traces) : m_traces(traces) {}

    std::optional<ViewMode> mode;

    // When args[i] is a view option, takes it and its values (moving i on) and returns true;
    // error says what is wrong with them.
    bool take(const QStringList &args, int &i, QString &error);

    // The settings for raster: what was given, the rest from its readings.
    ViewSettings settingsFor(const Raster &raster) const;

private:
    bool m_traces; // the trace options belong to the command
    ReliefSettings m_relief;
    std::optional<bool> m_columns;
    std::optional<int> m_every;
    std::optional<double> m_units;
    std::optional<std::pair<double, double>> m_clip;
    bool m_hidden = false;
    std::optional<double> m_interval;
    std::optional<double> m_base;
};

// The lines of both helps.
#define RELIEF_AND_CONTOUR_OPTIONS                                                                           \
    "  --azimuth A       relief: where the sun stands, degrees clockwise from north\n"                       \
    "                    (default 315)\n"                                                                    \
    "  --altitude E      relief: the sun's height above the horizon in degrees, 0 to 90\n"                   \
    "                    (default 45)\n"                                                                     \
    "  --exaggeration Z  relief: vertical exaggeration, above 0 (default 1)\n"                               \
    "  --interval I      contours: the step between levels, above 0 (default about ten\n"                    \
    "                    levels over the readings' 2nd to 98th percentile)\n"                                \
    "  --base B          contours: a level that the others are I apart from (default 0)\n"
