/*
 * Builds a one-band Float32 MEM dataset the size of the raster and copies in the readings, turning
 * zero into RasterWriter::NoData. It then sets that nodata value and a geotransform. If any step
 * fails, no dataset is held and isValid is false.
 */
#include "memraster.h"

#include "raster.h"
#include "rasterwriter.h"

#include <vector>

MemRaster::MemRaster(const Raster &raster, bool placed)
{
    const int w = raster.width();
    const int h = raster.height();
    // An empty raster gets no dataset.
    if (w <= 0 || h <= 0)
        return;
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("MEM"), "", w, h, 1, GDT_Float32, nullptr);
    if (!ds)
        return;
    m_dataset.reset(ds);
    GDALRasterBandH b = band();
    std::vector<float> values(std::size_t(w) * std::size_t(h));
    const std::vector<double> &in = raster.values();
    // GDAL compares the stored floats with the nodata value, so the marker is written in its float
    // form.
    constexpr auto noData = float(RasterWriter::NoData);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = in[i] == 0 ? noData : float(in[i]);
    // Unplaced, pixel and line units, v growing downwards as we draw.
    Raster::GeoTransform transform = placed ? raster.geoTransform() : Raster::GeoTransform{0, 1, 0, 0, 0, 1};
    // Resetting closes the dataset through Closer, so a half-built one is never kept.
    if (GDALRasterIO(b, GF_Write, 0, 0, w, h, values.data(), w, h, GDT_Float32, 0, 0) != CE_None ||
        GDALSetRasterNoDataValue(b, RasterWriter::NoData) != CE_None ||
        GDALSetGeoTransform(ds, transform.data()) != CE_None)
        m_dataset.reset();
}
