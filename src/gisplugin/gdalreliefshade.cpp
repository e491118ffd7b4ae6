/*
 * Turns a raster's readings into one byte of hillshade per position with GDAL's DEM processing.
 * The readings go into an in-memory dataset with the raster's geotransform, so zero readings
 * become nodata. The hillshade is run with the settings' azimuth, altitude and exaggeration and
 * written to a MEM dataset. Band 1 is read back into a width × height vector. Any failure returns
 * an empty vector and sets the error from the GdalCapture's last message.
 */
#include "gdalbackend.h"

#include "gdalcapture.h"
#include "memraster.h"
#include "raster.h"

#include <QByteArray>

#include <cpl_string.h>
#include <gdal_utils.h>

std::vector<std::uint8_t> gdalReliefShade(const Raster &raster, const ReliefSettings &settings,
                                          QString &error)
{
    GdalCapture gdal;
    MemRaster source(raster, true);
    if (!source.isValid()) {
        error = gdal.lastFailure(QStringLiteral("GDAL cannot hold the readings"));
        return {};
    }
    // Seventeen significant digits let GDAL parse back the same double, so the shading uses
    // exactly the settings' values; 315 stays "315".
    const QByteArray az = QByteArray::number(settings.azimuth, 'g', 17);
    const QByteArray alt = QByteArray::number(settings.altitude, 'g', 17);
    const QByteArray z = QByteArray::number(settings.exaggeration, 'g', 17);
    // The null entry ends the list for GDAL's option parser, and -compute_edges also shades the
    // border positions instead of leaving them without a value.
    const char *argv[] = {"-of",           "MEM", "-compute_edges", "-az",  az.constData(), "-alt",
                          alt.constData(), "-z",  z.constData(),    nullptr};
    // Options that fail to parse come back null, which skips processing and leads to the error
    // path below.
    GDALDEMProcessingOptions *options = GDALDEMProcessingOptionsNew(const_cast<char **>(argv), nullptr);
    GDALDatasetH out =
        options ? GDALDEMProcessing("", source.dataset(), "hillshade", nullptr, options, nullptr) : nullptr;
    GDALDEMProcessingOptionsFree(options);
    std::vector<std::uint8_t> shades;
    if (out) {
        const int w = raster.width(), h = raster.height();
        // The width and height are multiplied as size_t so a large raster's count does not
        // overflow int.
        shades.resize(std::size_t(w) * std::size_t(h));
        // A failed read clears the vector so the empty check below reports it.
        if (GDALRasterIO(GDALGetRasterBand(out, 1), GF_Read, 0, 0, w, h, shades.data(), w, h, GDT_Byte, 0,
                         0) != CE_None)
            shades.clear();
        GDALClose(out);
    }
    if (shades.empty()) {
        error = gdal.lastFailure(QStringLiteral("GDAL could not shade the readings"));
        return {};
    }
    // GDAL leaves a shade of 0 only where it had nothing to work from; a position that holds a
    // reading keeps at least the darkest shade, so it never reads as "no reading".
    const std::vector<double> &in = raster.values();
    for (std::size_t i = 0; i < shades.size(); ++i) {
        // The readings are assumed to match the shades in count and row order; for example,
        // reading 0 gives 0, reading 12.5 shaded 0 gives 1, and shade 200 stays 200.
        if (in[i] == 0)
            shades[i] = 0;
        else if (shades[i] == 0)
            shades[i] = 1;
    }
    return shades;
}
