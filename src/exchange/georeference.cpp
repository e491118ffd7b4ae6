#include "georeference.h"

std::array<double, 6> Georeference::geoTransform(int pixelsPerCell) const
{
    return {originEasting, cellH / pixelsPerCell, 0.0, originNorthing, 0.0, -cellV / pixelsPerCell};
}
