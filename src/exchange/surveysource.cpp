/*
 * Loads a survey file into a grid that the source owns, together with what lies beside it. That
 * includes the georeference side file, which carries the report header, and a recipe for a
 * processed survey. load clears all earlier state first, and then reads the survey, the side file
 * and the recipe in that order. A damaged survey or side file fails the load, while a damaged
 * recipe only adds a warning. exportSource hands out a pointer to the owned grid, along with the
 * georeference and picture settings that the caller chooses.
 */
#include "surveysource.h"

#include "recipe.h"
#include "sidefiles.h"
#include "surveygrid.h"
#include "surveyreader.h"

#include <QFileInfo>

namespace {
// The recipe sits beside the survey under recipeSuffix.
QString recipePath(const QString &surveyPath)
{
    return sideFilePath(surveyPath, recipeSuffix());
}
} // namespace

SurveySource::SurveySource() : m_grid(std::make_unique<SurveyGrid>()) {}

SurveySource::~SurveySource() = default;

QString SurveySource::sideFileRefusal(const QString &why)
{
    return why + QStringLiteral("; mend or remove the side file, nothing was written");
}

QString SurveySource::sideFileProblem(const QString &surveyPath)
{
    GeoreferenceFile side;
    Georeference geo;
    // Only a Refused read counts as a problem; every other status gives an empty string.
    return side.read(GeoreferenceFile::pathFor(surveyPath), geo) == GeoreferenceFile::Status::Refused
               ? sideFileRefusal(side.error())
               : QString();
}

bool SurveySource::load(const QString &path, int slot)
{
    // Every field is reset first, so nothing from an earlier load survives, even when this one
    // fails.
    m_grid->clear();
    m_path = path;
    m_error.clear();
    m_warnings.clear();
    m_geo = Georeference();
    m_header = ReportHeader();
    m_recipe.clear();

    SurveyReader reader(*m_grid, slot);
    // Ok and Finished are both accepted; Overflow and Failed end the load before the side file is
    // read.
    switch (reader.readAll(path)) {
    case SurveyReader::Status::Overflow:
        m_error = reader.overflowMessage();
        return false;
    case SurveyReader::Status::Failed:
        m_error = reader.error().description + QStringLiteral(": ") + path;
        return false;
    case SurveyReader::Status::Ok:
    case SurveyReader::Status::Finished:
        break;
    }

    // A damaged side file stops the export: going on at the default origin would put the
    // survey in the wrong place with nothing but a warning to say so.
    GeoreferenceFile side;
    // The read fills m_geo and m_header; on any status other than Refused, the load goes on with
    // what the read left there.
    if (side.read(GeoreferenceFile::pathFor(path), m_geo, &m_header) == GeoreferenceFile::Status::Refused) {
        m_error = sideFileRefusal(side.error());
        return false;
    }

    // A processed survey is known by its recipe beside it.
    if (QFileInfo::exists(recipePath(path))) {
        QString why;
        // A recipe that cannot be loaded leaves m_recipe empty, so the survey is reported as
        // unprocessed, with a warning.
        if (const std::optional<Recipe> recipe = Recipe::load(recipePath(path), &why))
            m_recipe = recipe->text().trimmed();
        else
            m_warnings.append(why + QStringLiteral("; the recipe is left out"));
    }
    return true;
}

QString SurveySource::fileName() const
{
    return QFileInfo(m_path).fileName();
}

ExportSource SurveySource::exportSource(const Georeference &geo, const PictureSettings &picture) const
{
    ExportSource s;
    // The pointer is valid only while this source lives, and its contents change with the next
    // load.
    s.grid = m_grid.get();
    s.geo = geo;
    s.sourceName = fileName();
    s.recipe = m_recipe;
    s.picture = picture;
    return s;
}
