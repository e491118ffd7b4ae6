#pragma once

#include "rasterwriter.h"

// The GDAL driver that writes a format ("GTiff", "AAIGrid", ...), or null for CSV.
const char *gdalDriverName(ExportFormat format);
