#pragma once

#include "georeference.h"
#include "surveyexporter.h"
#include "surveygrid.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

struct MapControls;

// What the Export window does, without its widgets: the survey's georeference read from its
// side file, the names an export takes, the checks before it is written, the writing, and the
// georeference kept in the side file afterwards.
class ExportController
{
public:
    struct Format
    {
        ExportFormat format;
        QString caption;
        QString extension; // with its dot
    };
    // The formats offered, in the order shown.
    static const std::vector<Format> &formats();

    // A new survey (an empty path: none); its side file is read here only, so that what is
    // typed survives a refresh.
    void setSurvey(const SurveyGrid &grid, const QString &path);
    bool hasSurvey() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    // As the side file holds it, or the defaults without one.
    const Georeference &savedGeoreference() const { return m_savedGeo; }
    // What the side file gave, said under the georeference's fields.
    QString georeferenceNote() const { return m_geoNote; }

    // The name for format: beside the survey when nothing is typed, else the typed name with
    // the format's extension.
    QString nameFor(ExportFormat format, const QString &typed) const;
    // A typed name as a path: a relative one lies beside the survey; empty stays empty.
    QString targetPath(const QString &typed) const;
    // The extension of format that name lacks, or empty.
    static QString missingExtension(ExportFormat format, const QString &name);
    // The note beside the picture settings.
    static QString pictureNote(ExportFormat format, const MapControls &controls);

    struct Placement
    {
        bool placed = false;
        Georeference geo;
        QString text; // the fit's report, or why there is none
    };
    // Fits geo to the control points' rows as typed (H, V, easting, northing); a row counts
    // when it holds four numbers.
    static Placement placeByPoints(const std::vector<std::array<QString, 4>> &rows, const Georeference &geo);

    struct Outcome
    {
        QString error;  // empty once written
        QString status; // what was written, and the exporter's notes
        // Why a changed georeference was not kept in the side file, though the export was written.
        QString unsavedGeoreference;
    };
    // Writes the export, then keeps geo in the side file when it was changed (and says so in
    // georeferenceNote()). A damaged side file stops the export.
    Outcome write(const QString &target, ExportFormat format, const Georeference &geo,
                  const PictureSettings &picture);
    QString sidePath() const;

private:
    SurveyGrid m_grid;
    QString m_path;
    Georeference m_savedGeo;
    QString m_geoNote;
};
