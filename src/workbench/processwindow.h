#pragma once

#include "processcontroller.h"
#include "processpreview.h"
#include "recipeeditor.h"
#include "shownsurvey.h"
#include "siteview.h"
#include "surveygrid.h"
#include "toolwindow.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class ProcessCanvas;
class RangeSpinBox;
class WorkbenchHost;

// Tools > Process: a recipe built from the list of steps, previewed on the whole survey
// beside the original and what it removed, with each step's report, and saved as a
// processed survey. The three pictures zoom and pan together; every edit of the recipe can
// be undone.
class ProcessWindow final : public ToolWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProcessWindow)

public:
    static constexpr int MaxFields = RecipeEditor::MaxFields;

    // shown: the survey the Tools windows share; without one the window follows the host alone.
    explicit ProcessWindow(WorkbenchHost &host, QWidget *parent = nullptr, ShownSurvey *shown = nullptr);

    // Reads the survey and the controls again; the recipe is applied again only when the
    // survey changed.
    void refresh();

    // The recipe's edits, as the editor's buttons run them.
    void addStep() { m_editor->addStep(); }
    void changeStep() { m_editor->changeStep(); }
    void removeStep() { m_editor->removeStep(); }
    void moveStep(int delta) { m_editor->moveStep(delta); }
    void loadRecipe();
    // Takes the steps of a recipe file in place of the window's; a file that cannot be read
    // is reported and the steps stay.
    void loadRecipeFile(const QString &path);
    void saveRecipe();
    void saveAs();
    void undo() { m_editor->undo(); }
    void redo() { m_editor->redo(); }
    // Gives the block fields a block (x = H, y = V) and, when a step is selected, gives it
    // that block.
    void takeBlock(const QRect &positions) { m_editor->takeBlock(positions); }
    // The whole survey as large as the pictures allow.
    void fitPictures();

    const RecipeDraft &draft() const { return m_editor->draft(); }
    RecipeEditor *editor() const { return m_editor; }
    const ProcessPreview &preview() const { return m_controller.preview(); }
    QString reportText() const;

    QComboBox *stepChoice() const { return m_editor->stepChoice(); }
    QDoubleSpinBox *numberField(int i) const { return m_editor->numberField(i); }
    QComboBox *choiceField(int i) const { return m_editor->choiceField(i); }
    // "Only in block" and its positions V1, V2, H1, H2.
    QCheckBox *blockChoice() const { return m_editor->blockChoice(); }
    RangeSpinBox *blockField(int i) const { return m_editor->blockField(i); }
    QListWidget *stepList() const { return m_editor->stepList(); }
    ProcessCanvas *canvas(ProcessPreview::Picture which) const { return m_canvases[std::size_t(which)]; }
    ProcessCanvas *originalMap() const { return canvas(ProcessPreview::Picture::Original); }
    ProcessCanvas *processedMap() const { return canvas(ProcessPreview::Picture::Processed); }
    const SiteView &view() const { return m_view; }
    QLabel *readout() const { return m_readout; }
    QComboBox *contrastChoice() const { return m_contrast; }

private:
    void showReadout(ProcessCanvas *canvas, const QPointF &point);
    void updatePreview();
    void showPictures();
    void showCanvases();
    void setSurvey();
    PictureSettings settings() const;

    WorkbenchHost &m_host;
    ShownSurvey m_ownShown;
    ShownSurvey &m_shown;
    quint64 m_revision = 0; // of the shown survey this window last took
    ProcessController m_controller;

    RecipeEditor *m_editor = nullptr;
    SiteView m_view;
    bool m_fitted = true; // the pictures follow the window's size until zoomed or moved
    std::array<ProcessCanvas *, 3> m_canvases{};
    QLabel *m_readout = nullptr;
    QComboBox *m_contrast = nullptr;
    QPlainTextEdit *m_reports = nullptr;
    QPushButton *m_saveAs = nullptr;
};
