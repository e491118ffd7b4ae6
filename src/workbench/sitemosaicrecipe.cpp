// The site mosaic window's recipe: the steps applied to the assembled site as one raster,
// edited as the Process window edits a survey's, with an undo of their own.
#include "sitemosaicwindow.h"

#include "failurebox.h"
#include "recipedraft.h"
#include "recipeeditor.h"

#include <QFileInfo>
#include <QLabel>

namespace {
const QString kRecipeTitle = QStringLiteral("Site mosaic");
const QString kRecipeFilter = QStringLiteral("Recipes (*.txt);;All files (*)");
} // namespace

QWidget *SiteMosaicWindow::buildRecipe()
{
    m_recipe = new RecipeEditor(kRecipeTitle, this);
    m_recipe->setTitle(QStringLiteral("Recipe for the whole site"));
    m_recipe->setToolTip(QStringLiteral("Steps applied to the assembled site as one grid, across the tiles' "
                                        "borders, after the offsets; kept in the site file"));
    // Ctrl+Z stays with the tiles' undo; the recipe has its own buttons.
    connect(m_recipe, &RecipeEditor::recipeChanged, this, [this] {
        // Each edit copies the editor's recipe into the site, then reapplies it to the assembly
        // and redraws.
        m_site.recipe = m_recipe->draft().recipe();
        setModified(true);
        processSite();
        redrawPicture();
    });
    connect(m_recipe, &RecipeEditor::loadRequested, this, &SiteMosaicWindow::loadRecipe);
    connect(m_recipe, &RecipeEditor::saveRequested, this, &SiteMosaicWindow::saveRecipe);
    return m_recipe;
}

void SiteMosaicWindow::showRecipe()
{
    // Called when a site is made or opened, so the editor starts from the site's stored recipe.
    m_recipe->setDraft(RecipeDraft(m_site.recipe));
}

const Raster &SiteMosaicWindow::processed() const
{
    // Falls back to the assembled raster while there is no recipe or it failed, since processSite
    // clears m_processed first.
    return m_processed.isEmpty() ? m_assembly.raster : m_processed;
}

void SiteMosaicWindow::processSite()
{
    // Cleared first so a failed or removed recipe leaves no stale result or error.
    m_processed = Raster();
    m_recipeError.clear();
    const Raster &raster = m_assembly.raster;
    // The editor is told the last row and column index: 255 and 383 for an assembly of 256 rows by
    // 384 columns.
    m_recipe->setBlockLimits(raster.height() - 1, raster.width() - 1);
    // The status line joins the assembly's problems with any recipe error.
    QStringList status = m_assembly.problems;
    if (!m_site.recipe.isEmpty() && !raster.isEmpty()) {
        RasterOutcome outcome = m_site.recipe.apply(raster);
        if (outcome.ok()) {
            m_processed = std::move(outcome.raster);
        } else {
            m_recipeError =
                QStringLiteral("The site's recipe could not be applied, so the site is shown without "
                               "it: ") +
                outcome.error;
            status << m_recipeError;
        }
    }
    m_status->setText(status.join(QLatin1Char('\n')));
}

bool SiteMosaicWindow::recipeRefused()
{
    // Export and report call this first, so nothing is written without the recipe while it fails.
    if (m_recipeError.isEmpty())
        return false;
    showFailure(this, kRecipeTitle, QStringLiteral("Nothing was written."), m_recipeError);
    return true;
}

void SiteMosaicWindow::loadRecipe()
{
    const QStringList files = chooseFiles(FileChooser::Mode::Open, QStringLiteral("Load recipe"),
                                          kRecipeFilter, QStringLiteral("loadRecipeDialog"));
    if (!files.isEmpty())
        loadRecipeFile(files.first());
}

void SiteMosaicWindow::loadRecipeFile(const QString &path)
{
    m_recipe->loadRecipeFile(path);
}

void SiteMosaicWindow::saveRecipe()
{
    const QString path =
        chosenTarget(QStringLiteral("Save recipe"), kRecipeFilter, QStringLiteral("saveRecipeDialog"),
                     QStringLiteral("txt"), WriteGuard::Writes::Recipe);
    if (path.isEmpty())
        return;
    // The saved recipe's note names the site, or the site file when the site has no name.
    const QString name = m_site.name.isEmpty() ? QFileInfo(m_path).fileName() : m_site.name;
    const AppError e =
        m_recipe->draft().recipe().save(path, {QStringLiteral("Recipe made on the site ") + name});
    if (e.isError())
        showFailure(this, kRecipeTitle, QStringLiteral("The recipe was not saved to %1.").arg(path),
                    e.description);
}
