/*
 * Fits a six-term geotransform to control points through GDAL's GCP solver, inside a GdalCapture
 * so a failure can quote GDAL.
 */
#include "gdalbackend.h"

#include "gdalcapture.h"
#include "georeferencefit.h"

#include <gdal.h>

bool gdalFitControlPoints(const std::vector<ControlPoint> &points, std::array<double, 6> &t, QString &error)
{
    GdalCapture gdal;
    std::vector<GDAL_GCP> gcps(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        GDAL_GCP &g = gcps[i];
        g = GDAL_GCP{};
        // GDAL's pixel and line coordinates start at the first cell's corner; adding 0.5 sets each
        // point at its cell's centre.
        g.dfGCPPixel = points[i].h + 0.5;
        g.dfGCPLine = points[i].v + 0.5;
        g.dfGCPX = points[i].easting;
        g.dfGCPY = points[i].northing;
    }
    // TRUE accepts the least-squares fit whatever its residuals.
    if (!GDALGCPsToGeoTransform(int(gcps.size()), gcps.data(), t.data(), TRUE)) {
        error = QStringLiteral("GDAL cannot fit the control points (are they all on one line?)%1")
                    .arg(gdal.failureCount() ? QStringLiteral(": ") + gdal.lastFailure() : QString());
        return false;
    }
    return true;
}
