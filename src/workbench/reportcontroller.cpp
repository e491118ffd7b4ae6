/*
 * Keeps the state behind the Report window's page: the survey's grid and path, the georeference
 * and recipe text read from files beside the survey, and the header as the side file last held it.
 * setSurvey drops all of it and reads the saved header once. summary rereads the georeference and
 * recipe on every call, and write hands what summary left in m_geo and m_recipe to SurveyReport,
 * so summary runs before write for the page to carry the side files as they are. saveHeader
 * follows a written report and updates the saved header only when the side file took it.
 */
#include "reportcontroller.h"

#include "georeferencefile.h"
#include "mapcontrolstext.h"
#include "numberconv.h"
#include "ownfiles.h"
#include "recipe.h"
#include "sidefiles.h"
#include "surveyreport.h"
#include "surveysource.h"
#include "workbenchhost.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

void ReportController::setSurvey(const SurveyGrid &grid, const QString &path)
{
    m_grid = grid;
    m_path = path;
    // Everything from the previous survey is dropped first, so that an empty path leaves no
    // header, georeference or recipe of an earlier survey behind.
    m_savedHeader = ReportHeader{};
    m_geo = Georeference{};
    m_recipe.clear();
    if (path.isEmpty())
        return;
    Georeference ignored;
    // Only the header is taken here; the georeference is read again in summary. A missing or
    // refused side file leaves the header empty.
    GeoreferenceFile().read(sidePath(), ignored, &m_savedHeader);
}

QString ReportController::suggestedName() const
{
    return besideSurvey(m_path, QStringLiteral(" report.pdf"));
}

QString ReportController::targetPath(const QString &typed) const
{
    const QString name = typed.trimmed();
    // With the survey at /data/a.dat, a typed "site 3.pdf" becomes /data/site 3.pdf; an absolute
    // path passes through absoluteFilePath unchanged, and blanks alone give an empty path.
    return name.isEmpty() ? name : QDir(QFileInfo(m_path).path()).absoluteFilePath(name);
}

QString ReportController::sidePath() const
{
    return GeoreferenceFile::pathFor(m_path);
}

QString ReportController::summary(const MapControls &controls)
{
    // Reset first, so that a missing or refused side file leaves the default georeference for
    // write, not the one from an earlier call.
    m_geo = Georeference{};
    GeoreferenceFile side;
    const QString sidePath = this->sidePath();
    QString geoText;
    switch (side.read(sidePath, m_geo)) {
    case GeoreferenceFile::Status::Missing:
        geoText = QStringLiteral("a local grid of 1 m cells (no %1)").arg(QFileInfo(sidePath).fileName());
        break;
    case GeoreferenceFile::Status::Read:
        // The EPSG part is left out when epsg is zero.
        geoText = QStringLiteral("corner E %1, N %2, cells %3 by %4 m%5, from %6")
                      .arg(numberText(m_geo.originEasting), numberText(m_geo.originNorthing),
                           numberText(m_geo.cellH), numberText(m_geo.cellV),
                           m_geo.epsg ? QStringLiteral(", EPSG %1").arg(m_geo.epsg) : QString(),
                           QFileInfo(sidePath).fileName());
        break;
    case GeoreferenceFile::Status::Refused:
        geoText = QStringLiteral("a local grid of 1 m cells, because ") + side.error();
        break;
    }
    // Cleared first, so that a recipe file removed since the last call gives no recipe on the
    // page.
    m_recipe.clear();
    if (const std::optional<Recipe> recipe = Recipe::load(sideFilePath(m_path, recipeSuffix())))
        m_recipe = recipe->text();
    // The step count is the number of newlines in the recipe text: a text of two lines, each
    // ending in a newline, gives "2 step(s)", and an empty text gives "No recipe".
    const int steps = int(m_recipe.count(QLatin1Char('\n')));
    return QStringLiteral("One A4 page: the picture, its colour bar, the statistics and the histogram.\n") +
           QStringLiteral("Colours: ") + mapControlsText(controls) + QStringLiteral(".\n") +
           QStringLiteral("Georeference: ") + geoText + QStringLiteral(".\n") +
           (steps ? QStringLiteral("Processed survey: its recipe of %1 step(s) is listed.").arg(steps)
                  : QStringLiteral("No recipe: the survey as read."));
}

QString ReportController::problem(const ReportHeader &header) const
{
    // A problem with the side file is reported alone, before any problem with the header's fields.
    if (const QString problem = SurveySource::sideFileProblem(m_path); !problem.isEmpty())
        return problem;
    return header.problems().join(QLatin1Char('\n'));
}

QString ReportController::write(const QString &target, const ReportHeader &header, int slot,
                                const PictureSettings &picture, std::optional<ViewMode> view) const
{
    ReportInput input;
    input.header = header;
    // The report holds the grid by pointer; it lives only inside this call.
    input.grid = &m_grid;
    input.fileName = QFileInfo(m_path).fileName();
    input.slot = slot;
    input.geo = m_geo;
    input.recipe = m_recipe;
    input.picture = picture;
    input.date = QDate::currentDate();
    input.view = view;
    SurveyReport report(input);
    return report.write(target) ? QString() : report.error();
}

QString ReportController::saveHeader(const ReportHeader &header)
{
    // Only after the report, so that a failed report leaves the side file as it was.
    GeoreferenceFile side;
    Georeference geo;
    ReportHeader before;
    // The side file is read first so its georeference is written back with the new header. A
    // refused read stops before anything is written, so a damaged file is never overwritten.
    if (side.read(sidePath(), geo, &before) == GeoreferenceFile::Status::Refused ||
        !side.write(sidePath(), geo, header))
        return side.error();
    // Updated only after the write succeeded, so the window keeps comparing against what the file
    // really holds.
    m_savedHeader = header;
    return QString();
}
