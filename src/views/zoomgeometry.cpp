/*
 * Derives the zoom view's cell size and block span from a magnification, the magnification from a
 * slider position, and the range of indices shown around a centre.
 */
#include "zoomgeometry.h"

#include <algorithm>
#include <cmath>

ZoomGeometry ZoomGeometry::forFactor(double zoomFactor, const ZoomFrame &frame)
{
    ZoomGeometry g;
    g.zoomFactor = zoomFactor;
    g.cellWidth = frame.width / 129.2 * zoomFactor;
    g.cellHeight = frame.height / 129.5 * zoomFactor;
    // At slider position 5 the factor is 3.0, giving span floor(128 / 3) = 42 and halfSpan 21;
    // cellWidth for the default frame is 10110 / 129.2 * 3 ≈ 234.8.
    g.span = int(std::floor(128.0 / zoomFactor));
    g.halfSpan = int(std::floor(g.span / 2.0));
    return g;
}

double zoomFactorForPosition(int zoomerPosition)
{
    // Positions 1 to 10 give factors 1.0 to 5.5 in steps of 0.5.
    return zoomerPosition / 2.0 + 0.5;
}

ZoomBlock zoomBlock(int centre, const ZoomGeometry &geometry)
{
    ZoomBlock b;
    b.first = std::max(0, centre - geometry.halfSpan);
    b.last = centre + geometry.halfSpan;
    // With span 42 and halfSpan 21, centre 10 gives 0..31, widened to 0..42; centre 120 gives
    // 99..141, which the cut makes 99..127.
    if (b.last - b.first < geometry.span)
        b.last = b.first + geometry.span;
    b.last = std::min(b.last, kLastShownIndex);
    return b;
}
