#pragma once

#include "chartcommands.h"

#include <QList>
#include <QString>
#include <QVector>

// One axis of the chart as the settings leave it.
struct ChartAxis
{
    double min = 0.0;
    double max = 0.0;
    QString title;
};

// The chart as a list of steps describes it, free of OpenGL: the surface grid, the three axes,
// the titles, the colour table (lowest readings first), the polygon-border switch and the
// missing-point value. Steps without a role in the plot are kept in withoutEffect.
struct ChartState
{
    int rows = 0;    // H positions
    int columns = 0; // V positions
    QVector<float> x, y, z;
    double missingValue = 0.0;
    ChartAxis vAxis;       // V, drawn as the chart's X axis
    ChartAxis readingAxis; // drawn upwards
    ChartAxis hAxis;       // H, drawn as the chart's Z axis
    QString title;
    QString subtitle;
    QVector<quint32> colours;
    bool polygonBorders = true;
    QList<ChartSetting> withoutEffect;

    // The grid can be drawn: rows and columns match the arrays.
    bool hasSurface() const;

    static ChartState fromSettings(const QList<ChartSetting> &settings);
};
