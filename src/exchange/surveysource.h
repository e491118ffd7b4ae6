#pragma once

#include "georeference.h"
#include "georeferencefile.h"
#include "surveyexporter.h"

#include <QString>

#include <memory>

struct SurveyGrid;

// A survey file loaded for an export or a report, with what lies beside it: its
// georeference side file and, for a processed survey, its recipe.
class SurveySource
{
public:
    SurveySource();
    ~SurveySource();

    // Reads the survey as slot `slot` reads it; false with error() when the survey or its
    // georeference side file cannot be read. A damaged recipe only leaves a warning.
    bool load(const QString &path, int slot);
    QString error() const { return m_error; }
    QStringList warnings() const { return m_warnings; }
    // The message that refuses an export over a damaged georeference side file; the
    // windows give the same one.
    static QString sideFileRefusal(const QString &why);
    // That message when the georeference side file of the survey at surveyPath is damaged,
    // else empty.
    static QString sideFileProblem(const QString &surveyPath);

    const SurveyGrid &grid() const { return *m_grid; }
    QString path() const { return m_path; }
    QString fileName() const;
    // The side file's georeference, or the defaults.
    const Georeference &georeference() const { return m_geo; }
    // The report's header fields kept in the side file.
    const ReportHeader &reportHeader() const { return m_header; }
    // The recipe text of a processed survey, or empty.
    QString recipe() const { return m_recipe; }

    ExportSource exportSource(const Georeference &geo, const PictureSettings &picture) const;

private:
    std::unique_ptr<SurveyGrid> m_grid;
    QString m_path;
    QString m_error;
    QStringList m_warnings;
    Georeference m_geo;
    ReportHeader m_header;
    QString m_recipe;
};
