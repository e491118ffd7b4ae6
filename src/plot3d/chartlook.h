#pragma once

#include <QSize>
#include <QString>

// How the 3-D chart is drawn, worked out without OpenGL so that tests can check it.
namespace ChartLook {
// All light ambient and none from a direction: a lit surface darkens the faces turned away
// from the light and adds white highlights, so its colours could no longer be read against
// the colour table.
constexpr float AmbientLight = 1.0f;
constexpr float DirectionalLight = 0.0f;

constexpr int MaxSegments = 5;

// Segments of an axis of whole positions from min to max: never more than its span, so that
// no two labels show the same number, and where the span allows it a count that puts every
// grid line on a whole position.
int positionSegments(double min, double max);

// Label format of the reading axis over min..max in the given segments: enough decimals that
// neighbouring labels differ, and the exponent form for readings of a million or more.
QString readingLabelFormat(double min, double max, int segments);

// Camera zoom that keeps the whole plot, labels included, inside a graph of the given size,
// wide or narrow, as large as it fits.
float cameraZoom(const QSize &graphSize);

// Point size of the axis labels for a graph drawn at the given size: readable at the plot
// window's opening size, growing more slowly than the graph when the window is enlarged.
double labelPointSize(const QSize &graphSize);
} // namespace ChartLook
