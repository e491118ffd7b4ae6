#pragma once

#include "recipedraft.h"

#include <QGroupBox>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRect;
class RangeSpinBox;

// The recipe as both the Process window and the site mosaic window edit it: a step chosen
// from the list with its values in boxes made from the step registry, optionally on a block,
// the list of steps (each can be switched off), and Undo and Redo of every edit. The window
// applies the recipe on recipeChanged(); loading and saving files are its own (the buttons
// only ask for them), since where a recipe goes depends on what it processes.
class RecipeEditor final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecipeEditor)

public:
    static constexpr int MaxFields = 3;

    // title: how boxes about a refused step are headed (the window's title).
    explicit RecipeEditor(const QString &title, QWidget *parent = nullptr);

    // Ctrl+Z and Ctrl+Shift+Z anywhere in window undo and redo the recipe's edits. A window
    // with an undo of its own leaves them to it; the buttons always work.
    void addShortcuts(QWidget *window);
    // The largest positions V and H the block boxes take.
    void setBlockLimits(int lastV, int lastH);

    const RecipeDraft &draft() const { return m_draft; }
    // Starts afresh with these steps, without anything to undo.
    void setDraft(const RecipeDraft &draft);
    // Takes the steps of a recipe in place of the editor's, as one edit that can be undone.
    void loadRecipe(const Recipe &recipe);
    // The same with the steps of a recipe file; a file that cannot be read is reported and the
    // steps stay.
    void loadRecipeFile(const QString &path);

    // Adds the step chosen in the list with the values in its boxes.
    void addStep();
    // Puts the step in the boxes in the place of the selected one.
    void changeStep();
    void removeStep();
    void moveStep(int delta);
    void undo();
    void redo();
    // Gives the block fields a block (x = H, y = V) and, when a step is selected, gives it
    // that block.
    void takeBlock(const QRect &positions);

    QComboBox *stepChoice() const { return m_stepName; }
    QDoubleSpinBox *numberField(int i) const { return m_numbers[std::size_t(i)]; }
    QComboBox *choiceField(int i) const { return m_choices[std::size_t(i)]; }
    // "Only in" and its positions V1, V2, H1, H2.
    QCheckBox *blockChoice() const { return m_inBlock; }
    RangeSpinBox *blockField(int i) const { return m_blockFields[std::size_t(i)]; }
    QListWidget *stepList() const { return m_steps; }

signals:
    // The steps, or whether one is on, changed: the recipe is to be applied again.
    void recipeChanged();
    void loadRequested();
    void saveRequested();

private:
    void showFields();
    // The selected step's name and values in the boxes, ready to be changed.
    void showSelectedStep();
    std::optional<ProcessingStep> stepInFields();
    void showSteps();
    void showRowButtons();
    // The steps again after an undo or a redo.
    void showDraft();

    QString m_title;
    RecipeDraft m_draft;
    QComboBox *m_stepName = nullptr;
    std::array<QLabel *, MaxFields> m_fieldLabels{};
    std::array<QDoubleSpinBox *, MaxFields> m_numbers{};
    std::array<QComboBox *, MaxFields> m_choices{};
    QCheckBox *m_inBlock = nullptr;
    std::array<RangeSpinBox *, 4> m_blockFields{};
    QListWidget *m_steps = nullptr;
    std::array<QPushButton *, 3> m_rowButtons{};  // up, down, remove
    std::array<QPushButton *, 2> m_undoButtons{}; // undo, redo
    QPushButton *m_change = nullptr;
};
