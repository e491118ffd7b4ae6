#pragma once

#include "processpreview.h"
#include "recipedraft.h"
#include "siteview.h"
#include "shownsurvey.h"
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
    static constexpr int MaxFields = 3;

    // shown: the survey the Tools windows share; without one the window follows the host alone.
    explicit ProcessWindow(WorkbenchHost &host, QWidget *parent = nullptr, ShownSurvey *shown = nullptr);

    // Reads the survey and the controls again; the recipe is applied again only when the
    // survey changed.
    void refresh();

    // Adds the step chosen in the list with the values in its boxes.
    void addStep();
    // Puts the step in the boxes in the place of the selected one.
    void changeStep();
    void removeStep();
    void moveStep(int delta);
    void loadRecipe();
    // Takes the steps of a recipe file in place of the window's; a file that cannot be read
    // is reported and the steps stay.
    void loadRecipeFile(const QString &path);
    void saveRecipe();
    void saveAs();
    void undo();
    void redo();
    // Gives the block fields a block (x = H, y = V) and, when a step is selected, gives it
    // that block.
    void takeBlock(const QRect &positions);
    // The whole survey as large as the pictures allow.
    void fitPictures();

    const RecipeDraft &draft() const { return m_draft; }
    const ProcessPreview &preview() const { return m_preview; }
    QString reportText() const;

    QComboBox *stepChoice() const { return m_stepName; }
    QDoubleSpinBox *numberField(int i) const { return m_numbers[std::size_t(i)]; }
    QComboBox *choiceField(int i) const { return m_choices[std::size_t(i)]; }
    // "Only in block" and its positions V1, V2, H1, H2.
    QCheckBox *blockChoice() const { return m_inBlock; }
    RangeSpinBox *blockField(int i) const { return m_blockFields[std::size_t(i)]; }
    QListWidget *stepList() const { return m_steps; }
    ProcessCanvas *canvas(ProcessPreview::Picture which) const { return m_canvases[std::size_t(which)]; }
    ProcessCanvas *originalMap() const { return canvas(ProcessPreview::Picture::Original); }
    ProcessCanvas *processedMap() const { return canvas(ProcessPreview::Picture::Processed); }
    const SiteView &view() const { return m_view; }
    QLabel *readout() const { return m_readout; }
    QComboBox *contrastChoice() const { return m_contrast; }

private:
    void showFields();
    // The selected step's name and values in the boxes, ready to be changed.
    void showSelectedStep();
    std::optional<ProcessingStep> stepInFields();
    void showSteps();
    void showRowButtons();
    // The steps again after an undo or a redo.
    void showDraft();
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
    SurveyGrid m_original;  // as it was then
    QString m_path;
    bool m_haveSurvey = false;
    RecipeDraft m_draft;
    ProcessPreview m_preview;

    QComboBox *m_stepName = nullptr;
    std::array<QLabel *, MaxFields> m_fieldLabels{};
    std::array<QDoubleSpinBox *, MaxFields> m_numbers{};
    std::array<QComboBox *, MaxFields> m_choices{};
    QCheckBox *m_inBlock = nullptr;
    std::array<RangeSpinBox *, 4> m_blockFields{};
    QListWidget *m_steps = nullptr;
    std::array<QPushButton *, 3> m_rowButtons{};  // up, down, remove
    std::array<QPushButton *, 2> m_undoButtons{}; // undo, redo
    SiteView m_view;
    bool m_fitted = true; // the pictures follow the window's size until zoomed or moved
    std::array<ProcessCanvas *, 3> m_canvases{};
    QLabel *m_readout = nullptr;
    QComboBox *m_contrast = nullptr;
    QPlainTextEdit *m_reports = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_saveAs = nullptr;
};
