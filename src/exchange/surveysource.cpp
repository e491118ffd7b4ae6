#include "surveysource.h"

#include "recipe.h"
#include "sidefiles.h"
#include "surveygrid.h"
#include "surveyreader.h"

#include <QFileInfo>

namespace {
QString recipePath(const QString &surveyPath)
{
    return sideFilePath(surveyPath, recipeSuffix());
}
} // namespace

SurveySource::SurveySource() : m_grid(std::make_unique<SurveyGrid>()) {}

SurveySource::~SurveySource() = default;

bool SurveySource::load(const QString &path, int slot)
{
    m_grid->clear();
    m_path = path;
    m_error.clear();
    m_warnings.clear();
    m_geo = Georeference();
    m_recipe.clear();

    SurveyReader reader(*m_grid, slot);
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

    GeoreferenceFile side;
    if (side.read(GeoreferenceFile::pathFor(path), m_geo) == GeoreferenceFile::Status::Refused) {
        // A FIFO, a device or a folder in the side file's place is no georeference at all.
        if (!QFileInfo(GeoreferenceFile::pathFor(path)).isFile()) {
            m_error = side.error();
            return false;
        }
        m_warnings.append(side.error() + QStringLiteral("; the georeference keeps its defaults"));
    }

    // A processed survey is known by its recipe beside it.
    if (QFileInfo::exists(recipePath(path))) {
        QString why;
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
    s.grid = m_grid.get();
    s.geo = geo;
    s.sourceName = fileName();
    s.recipe = m_recipe;
    s.picture = picture;
    return s;
}
