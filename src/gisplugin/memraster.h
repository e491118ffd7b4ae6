#pragma once

#include <gdal.h>

#include <memory>

class Raster;

// A raster as one Float32 band of an in-memory GDAL dataset, laid out as an export's GeoTIFF
// (no reading = its nodata value), so that GDAL's algorithms see what they would see on the
// exported file. Make it inside a GdalCapture.
class MemRaster
{
public:
    // placed: with the raster's geotransform; else in pixel and line units (v downwards).
    MemRaster(const Raster &raster, bool placed);

    bool isValid() const { return m_dataset != nullptr; }
    GDALDatasetH dataset() const { return m_dataset.get(); }
    GDALRasterBandH band() const { return GDALGetRasterBand(m_dataset.get(), 1); }

private:
    struct Closer
    {
        void operator()(void *ds) const { GDALClose(static_cast<GDALDatasetH>(ds)); }
    };
    std::unique_ptr<void, Closer> m_dataset;
};
