#pragma once

#include "georeference.h"
#include "reportheader.h"
#include "surveygrid.h"
#include "surveypicture.h"
#include "surveyview.h"

#include <QString>

#include <optional>

struct MapControls;

// What the Report window does, without its widgets: the survey's side files read for the
// summary and the page, the name the report takes, the checks before it is written, the
// writing, and the header kept in the side file afterwards.
class ReportController
{
public:
    // A new survey (an empty path: none); its header is read from the side file here only, so
    // that what is typed survives a refresh.
    void setSurvey(const SurveyGrid &grid, const QString &path);
    bool hasSurvey() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    const ReportHeader &savedHeader() const { return m_savedHeader; }

    // The name beside the survey that a new survey's report takes.
    QString suggestedName() const;
    // A typed name as a path: a relative one lies beside the survey; empty stays empty.
    QString targetPath(const QString &typed) const;

    // Reads the georeference and the recipe again (another window may have changed them) and
    // says what the page will show with the main map's controls.
    QString summary(const MapControls &controls);

    // Why the report cannot be written with header: a damaged side file, fields too long;
    // empty when it can.
    QString problem(const ReportHeader &header) const;

    // Writes the page to target; empty, or why it was not written.
    QString write(const QString &target, const ReportHeader &header, int slot, const PictureSettings &picture,
                  std::optional<ViewMode> view) const;

    // Keeps header in the side file beside the georeference there; empty, or why the side file
    // was not changed.
    QString saveHeader(const ReportHeader &header);
    QString sidePath() const;

private:
    SurveyGrid m_grid;
    QString m_path;
    Georeference m_geo;
    QString m_recipe;
    ReportHeader m_savedHeader; // as the side file holds it
};
