/*
 * Backs the export dialog: it holds a survey grid and its path, reads and writes the georeference
 * side file beside the survey, builds target names for each format, fits a placement from control
 * points and runs the export. setSurvey comes first, since sidePath, nameFor, targetPath and write
 * all derive from the stored path. write saves the georeference only after an export succeeds and
 * only when it differs from the one last read or saved.
 */
#include "exportcontroller.h"

#include "georeferencecheck.h"
#include "georeferencefile.h"
#include "georeferencefit.h"
#include "mapcontrolstext.h"
#include "ownfiles.h"
#include "recipe.h"
#include "sidefiles.h"
#include "surveysource.h"
#include "workbenchhost.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

const std::vector<ExportController::Format> &ExportController::formats()
{
    // Built once on first call; two formats share .tif and two share .grd, so an extension alone
    // does not name a format.
    static const std::vector<Format> all = {
        {ExportFormat::GeoTiff, QStringLiteral("GeoTIFF of the readings (.tif)"), QStringLiteral(".tif")},
        {ExportFormat::AsciiGrid, QStringLiteral("ASCII grid (.asc)"), QStringLiteral(".asc")},
        {ExportFormat::SurferText, QStringLiteral("Surfer text grid (.grd)"), QStringLiteral(".grd")},
        {ExportFormat::SurferBinary, QStringLiteral("Surfer binary grid (.grd)"), QStringLiteral(".grd")},
        {ExportFormat::Xyz, QStringLiteral("XYZ points (.xyz)"), QStringLiteral(".xyz")},
        {ExportFormat::Csv, QStringLiteral("CSV table (.csv)"), QStringLiteral(".csv")},
        {ExportFormat::Png, QStringLiteral("PNG picture with world file (.png)"), QStringLiteral(".png")},
        {ExportFormat::PictureTiff, QStringLiteral("GeoTIFF picture (.tif)"), QStringLiteral(".tif")},
        {ExportFormat::Kmz, QStringLiteral("KMZ picture for Google Earth (.kmz)"), QStringLiteral(".kmz")},
    };
    return all;
}

namespace {
QString extensionOf(ExportFormat format)
{
    for (const ExportController::Format &f : ExportController::formats())
        if (f.format == format)
            return f.extension;
    // A format missing from the list gives an empty extension.
    return QString();
}
} // namespace

void ExportController::setSurvey(const SurveyGrid &grid, const QString &path)
{
    m_grid = grid;
    m_path = path;
    // The georeference and note are reset first, so an empty path leaves defaults and no note.
    m_savedGeo = Georeference{};
    m_geoNote.clear();
    if (path.isEmpty())
        return;
    GeoreferenceFile side;
    const QString sideName = QFileInfo(sidePath()).fileName();
    // Each outcome of reading the side file sets the note the dialog shows next to the
    // georeference.
    switch (side.read(sidePath(), m_savedGeo)) {
    case GeoreferenceFile::Status::Missing:
        m_geoNote = QStringLiteral(
                        "No %1 yet: a local grid of 1 m cells, north up. An export keeps what you set here.")
                        .arg(sideName);
        break;
    case GeoreferenceFile::Status::Read:
        m_geoNote = QStringLiteral("From %1; an export keeps changes there.").arg(sideName);
        break;
    case GeoreferenceFile::Status::Refused:
        m_geoNote = side.error() + QStringLiteral(" The defaults are shown; nothing is exported until the "
                                                  "file is mended or removed.");
        break;
    }
}

QString ExportController::sidePath() const
{
    return GeoreferenceFile::pathFor(m_path);
}

QString ExportController::nameFor(ExportFormat format, const QString &typed) const
{
    const QString extension = extensionOf(format);
    const QString current = typed.trimmed();
    // With no name typed, the name comes from besideSurvey with the format's extension.
    if (current.isEmpty())
        return besideSurvey(m_path, extension);
    // Keep the name the user gave; only the extension follows the format.
    const QFileInfo info(current);
    // Only the last suffix is swapped: "site.old.csv" chosen as PNG becomes "site.old.png" in the
    // same folder.
    return QDir(info.path()).filePath(info.completeBaseName() + extension);
}

QString ExportController::targetPath(const QString &typed) const
{
    const QString name = typed.trimmed();
    // A bare name goes beside the survey, not into the program's working folder.
    return name.isEmpty() ? name : QDir(QFileInfo(m_path).path()).absoluteFilePath(name);
}

QString ExportController::missingExtension(ExportFormat format, const QString &name)
{
    // The format's extension is returned as the one to add, except empty for a .tif format whose
    // name already ends in .tiff.
    const QString extension = extensionOf(format);
    // ".tiff" is a GeoTIFF's name too.
    if (extension == QLatin1String(".tif") && name.endsWith(QLatin1String(".tiff"), Qt::CaseInsensitive))
        return QString();
    return extension;
}

QString ExportController::pictureNote(ExportFormat format, const MapControls &controls)
{
    const QString colours = QStringLiteral("Coloured as the main map shows it now: ") +
                            mapControlsText(controls) + QLatin1Char('.');
    // Non-picture formats get the same colour text, prefixed with a note that they ignore it.
    return SurveyExporter::isPicture(format)
               ? colours
               : QStringLiteral("Only the picture formats use these. ") + colours;
}

ExportController::Placement ExportController::placeByPoints(const std::vector<std::array<QString, 4>> &rows,
                                                            const Georeference &geo)
{
    std::vector<ControlPoint> points;
    for (const std::array<QString, 4> &row : rows) {
        double values[4];
        int filled = 0;
        // A row counts only when all four cells parse to finite numbers; other rows are dropped
        // without notice.
        for (std::size_t column = 0; column < 4; ++column) {
            bool ok = false;
            values[column] = row[column].trimmed().toDouble(&ok);
            filled += ok && std::isfinite(values[column]);
        }
        if (filled == 4)
            points.push_back({values[0], values[1], values[2], values[3]});
    }
    const GeoreferenceFit fit(points, geo, false);
    Placement placement;
    // On failure the placement stays unplaced and carries the fit's error as its text.
    if (!fit.isValid()) {
        placement.text = fit.error() + QStringLiteral(" A row counts when it holds all four numbers.");
        return placement;
    }
    placement.placed = true;
    placement.geo = fit.georeference();
    const QString unit = GeoreferenceCheck(placement.geo).unit();
    // The fit's report and warnings, both worded in the georeference's unit, are joined one per
    // line.
    placement.text = (fit.report(unit) + fit.warnings(unit)).join(QLatin1Char('\n'));
    return placement;
}

ExportController::Outcome ExportController::write(const QString &target, ExportFormat format,
                                                  const Georeference &geo, const PictureSettings &picture)
{
    Outcome outcome;
    // Nothing is written over a side file that is not understood.
    if (const QString problem = SurveySource::sideFileProblem(m_path); !problem.isEmpty()) {
        outcome.error = problem;
        return outcome;
    }
    ExportSource source;
    source.grid = &m_grid;
    source.geo = geo;
    source.sourceName = QFileInfo(m_path).fileName();
    // A recipe is attached to the export only when one loads from its side file.
    if (const std::optional<Recipe> recipe = Recipe::load(sideFilePath(m_path, recipeSuffix())))
        source.recipe = recipe->text();
    source.picture = picture;
    SurveyExporter exporter;
    // A failed export returns its error with an empty status, and the side file is not touched.
    if (!exporter.write(source, format, target)) {
        outcome.error = exporter.error();
        return outcome;
    }
    QStringList done = {QStringLiteral("Written: %1").arg(target)};
    done += exporter.notes();
    outcome.status = done.join(QLatin1Char('\n'));
    // An unchanged georeference is not written again.
    if (geo == m_savedGeo)
        return outcome;
    // Only after the export, so that a failed export leaves the side file as it was.
    GeoreferenceFile side;
    // A failed side-file write still reports the export as written; m_savedGeo keeps its old
    // value, so the next export tries the save again.
    if (!side.write(sidePath(), geo)) {
        outcome.unsavedGeoreference = side.error();
        return outcome;
    }
    m_savedGeo = geo;
    m_geoNote = QStringLiteral("Saved to %1.").arg(QFileInfo(sidePath()).fileName());
    return outcome;
}
