#pragma once

#include "georeference.h"
#include "rasterwriter.h"
#include "surveypicture.h"

#include <QString>
#include <QStringList>

#include <optional>

struct SurveyGrid;

// What an export writes: the readings of positions 0..127 as the slot read them, where
// they lie, and where they came from.
struct ExportSource
{
    const SurveyGrid *grid = nullptr;
    Georeference geo;
    QString sourceName; // the survey's file name, kept in a GeoTIFF's description
    QString recipe;     // the recipe of a processed survey, or empty
    PictureSettings picture;
};

// Writes a survey out through the raster writer. Each output appears whole or not at all.
class SurveyExporter
{
public:
    static constexpr double NoData = RasterWriter::NoData; // written where a position holds no reading

    // A format by name: GDAL's short driver name (GTiff, AAIGrid, GSAG, GS7BG, XYZ, in any
    // case), "csv", "png", "kmz", or "picture" (PNG or RGBA GeoTIFF by the output's extension).
    static std::optional<ExportFormat> formatNamed(const QString &name, const QString &path);
    // The format of an output's extension: .tif/.tiff, .asc, .grd (Surfer text), .xyz,
    // .csv, .png, .kmz.
    static std::optional<ExportFormat> formatForPath(const QString &path);
    static bool isPicture(ExportFormat format) { return RasterWriter::isPicture(format); }

    // False with error(); warnings() holds what GDAL remarked on the way either way.
    bool write(const ExportSource &source, ExportFormat format, const QString &path);
    QString error() const { return m_error; }
    QStringList warnings() const { return m_warnings; }
    // The program's own remarks on what it did (a grid written north-up).
    QStringList notes() const { return m_notes; }

    // The text kept in a GeoTIFF's image description.
    static QString description(const ExportSource &source);

private:
    QString m_error;
    QStringList m_warnings;
    QStringList m_notes;
};
