/*
 * Builds the Recipe group box: a step choice with its value fields, a block row, the step list
 * with its row buttons, load and save buttons, and undo and redo buttons, all backed by a
 * RecipeDraft. Each edit changes m_draft first and then redraws the list through showSteps(). The
 * edits end by emitting recipeChanged(), while setDraft() does not. Selecting a row fills the
 * fields from that step through showSelectedStep(), and changeStep() writes the fields back to it.
 * Loading and saving a file are only passed on as loadRequested and saveRequested.
 */
#include "recipeeditor.h"

#include "failurebox.h"
#include "numberconv.h"
#include "rangespinbox.h"
#include "stepfields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// A survey's positions along each side: the block boxes' range until told otherwise.
constexpr int Positions = 128;
} // namespace

RecipeEditor::RecipeEditor(const QString &title, QWidget *parent)
    : QGroupBox(QStringLiteral("Recipe"), parent), m_title(title)
{
    setObjectName(QStringLiteral("recipeEditor"));
    auto *recipe = new QVBoxLayout(this);
    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Step"), this), 0, 0);
    m_stepName = new QComboBox(this);
    m_stepName->setObjectName(QStringLiteral("stepChoice"));
    for (const StepDefinition &d : stepDefinitions())
        m_stepName->addItem(d.name);
    // The tooltip is taken by position, which relies on the items having been added in
    // stepDefinitions() order just above.
    for (int i = 0; i < m_stepName->count(); ++i)
        m_stepName->setItemData(i, stepDefinitions()[std::size_t(i)].help, Qt::ToolTipRole);
    form->addWidget(m_stepName, 0, 1);
    for (int i = 0; i < MaxFields; ++i) {
        m_fieldLabels[std::size_t(i)] = new QLabel(this);
        m_fieldLabels[std::size_t(i)]->setMinimumWidth(40);
        auto *number = new RangeDoubleSpinBox(this);
        number->setObjectName(QStringLiteral("numberField%1").arg(i));
        number->setMinimumWidth(number->fontMetrics().horizontalAdvance(QStringLiteral("-1000000.000")) + 30);
        auto *choice = new QComboBox(this);
        choice->setObjectName(QStringLiteral("choiceField%1").arg(i));
        m_numbers[std::size_t(i)] = number;
        m_choices[std::size_t(i)] = choice;
        auto *cell = new QHBoxLayout;
        cell->addWidget(number);
        cell->addWidget(choice);
        form->addWidget(m_fieldLabels[std::size_t(i)], i + 1, 0);
        form->addLayout(cell, i + 1, 1);
        // A step with fewer fields leaves its rows empty rather than pulling the buttons up.
        form->setRowMinimumHeight(i + 1, std::max(number->sizeHint().height(), choice->sizeHint().height()));
    }
    // A step on a block alone: V1-V2 H1-H2, both ends included.
    m_inBlock = new QCheckBox(QStringLiteral("Only in"), this);
    m_inBlock->setObjectName(QStringLiteral("inBlock"));
    m_inBlock->setToolTip(
        QStringLiteral("The step works on this block alone, as if it were the whole survey; "
                       "every position outside keeps its reading"));
    auto *blockRow = new QHBoxLayout;
    const QString blockNames[] = {QStringLiteral("V"), QStringLiteral("to"), QStringLiteral("H"),
                                  QStringLiteral("to")};
    for (int i = 0; i < 4; ++i) {
        auto *box = new RangeSpinBox(this);
        box->setObjectName(QStringLiteral("blockField%1").arg(i));
        box->setRange(0, Positions - 1);
        // V1 and H1 (even i) start at 0, and V2 and H2 start at 127, so a fresh block covers the
        // whole default range.
        box->setValue(i % 2 == 0 ? 0 : Positions - 1);
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 30);
        box->setToolTip(i < 2 ? QStringLiteral("First and last row (V) of the block")
                              : QStringLiteral("First and last column (H) of the block"));
        m_blockFields[std::size_t(i)] = box;
        blockRow->addWidget(new QLabel(blockNames[i], this));
        blockRow->addWidget(box);
    }
    form->addWidget(m_inBlock, MaxFields + 1, 0);
    form->addLayout(blockRow, MaxFields + 1, 1);

    auto *add = new QPushButton(QStringLiteral("Add step"), this);
    add->setObjectName(QStringLiteral("addStep"));
    m_change = new QPushButton(QStringLiteral("Change step"), this);
    m_change->setObjectName(QStringLiteral("changeStep"));
    m_change->setToolTip(QStringLiteral("Gives the selected step the values in the boxes"));
    auto *formButtons = new QHBoxLayout;
    formButtons->addStretch(1);
    formButtons->addWidget(m_change);
    formButtons->addWidget(add);
    form->addLayout(formButtons, MaxFields + 2, 0, 1, 2);
    recipe->addLayout(form);

    m_steps = new QListWidget(this);
    m_steps->setObjectName(QStringLiteral("stepList"));
    m_steps->setToolTip(QStringLiteral("Untick a step to switch it off without losing it"));
    m_steps->setFixedWidth(260);
    m_steps->setMinimumHeight(150);
    recipe->addWidget(m_steps, 1);
    auto *rowButtons = new QHBoxLayout;
    const QString rowTexts[] = {QStringLiteral("Up"), QStringLiteral("Down"), QStringLiteral("Remove")};
    const QString rowNames[] = {QStringLiteral("moveUp"), QStringLiteral("moveDown"),
                                QStringLiteral("removeStep")};
    for (int i = 0; i < 3; ++i) {
        m_rowButtons[std::size_t(i)] = new QPushButton(rowTexts[i], this);
        m_rowButtons[std::size_t(i)]->setObjectName(rowNames[i]);
        rowButtons->addWidget(m_rowButtons[std::size_t(i)]);
    }
    recipe->addLayout(rowButtons);
    auto *fileButtons = new QHBoxLayout;
    auto *load = new QPushButton(QStringLiteral("Load recipe..."), this);
    load->setObjectName(QStringLiteral("loadRecipe"));
    auto *save = new QPushButton(QStringLiteral("Save recipe..."), this);
    save->setObjectName(QStringLiteral("saveRecipe"));
    fileButtons->addWidget(load);
    fileButtons->addWidget(save);
    recipe->addLayout(fileButtons);
    auto *undoButtons = new QHBoxLayout;
    const QString undoTexts[] = {QStringLiteral("Undo"), QStringLiteral("Redo")};
    const QString undoNames[] = {QStringLiteral("undoEdit"), QStringLiteral("redoEdit")};
    const QString undoTips[] = {QStringLiteral("Takes back the last change of the recipe (Ctrl+Z)"),
                                QStringLiteral("Makes the change taken back again (Ctrl+Shift+Z)")};
    for (int i = 0; i < 2; ++i) {
        m_undoButtons[std::size_t(i)] = new QPushButton(undoTexts[i], this);
        m_undoButtons[std::size_t(i)]->setObjectName(undoNames[i]);
        m_undoButtons[std::size_t(i)]->setToolTip(undoTips[i]);
        undoButtons->addWidget(m_undoButtons[std::size_t(i)]);
    }
    recipe->addLayout(undoButtons);

    // Switching the step type resets every field to that step's initial values.
    connect(m_stepName, &QComboBox::currentIndexChanged, this, &RecipeEditor::showFields);
    connect(add, &QPushButton::clicked, this, &RecipeEditor::addStep);
    connect(m_change, &QPushButton::clicked, this, &RecipeEditor::changeStep);
    connect(m_rowButtons[0], &QPushButton::clicked, this, [this] { moveStep(-1); });
    connect(m_rowButtons[1], &QPushButton::clicked, this, [this] { moveStep(1); });
    connect(m_rowButtons[2], &QPushButton::clicked, this, &RecipeEditor::removeStep);
    connect(load, &QPushButton::clicked, this, &RecipeEditor::loadRequested);
    connect(save, &QPushButton::clicked, this, &RecipeEditor::saveRequested);
    connect(m_undoButtons[0], &QPushButton::clicked, this, &RecipeEditor::undo);
    connect(m_undoButtons[1], &QPushButton::clicked, this, &RecipeEditor::redo);
    // A tick or untick switches that entry in the draft. setOn() ignores a state that is
    // unchanged. showSteps() blocks the list's signals while it rebuilds, so this handler does not
    // run for the items it creates.
    connect(m_steps, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        m_draft.setOn(m_steps->row(item), item->checkState() == Qt::Checked);
        showRowButtons();
        emit recipeChanged();
    });
    // Selecting another row loads that step into the fields, so Change step starts from its
    // current values.
    connect(m_steps, &QListWidget::currentRowChanged, this, [this](int) {
        showRowButtons();
        showSelectedStep();
    });

    // Fills the field rows for the first step and sets the buttons' enabled state before the box
    // is shown.
    showFields();
    showRowButtons();
}

void RecipeEditor::addShortcuts(QWidget *window)
{
    // The shortcuts belong to the given window, so they work while focus is anywhere in it, not
    // only in this box.
    connect(new QShortcut(QKeySequence::Undo, window), &QShortcut::activated, this, &RecipeEditor::undo);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), window), &QShortcut::activated,
            this, &RecipeEditor::redo);
}

void RecipeEditor::setBlockLimits(int lastV, int lastH)
{
    // The order is V1, V2, H1, H2, as in m_blockFields. std::max keeps each range valid for an
    // empty survey: lastV -1 gives a range of 0 to 0.
    const int last[] = {lastV, lastV, lastH, lastH};
    for (int i = 0; i < 4; ++i)
        m_blockFields[std::size_t(i)]->setRange(0, std::max(0, last[i]));
}

void RecipeEditor::setDraft(const RecipeDraft &draft)
{
    // Replaces the steps together with their undo and redo history, and emits nothing.
    m_draft = draft;
    showSteps();
}

void RecipeEditor::loadRecipe(const Recipe &recipe)
{
    // load() makes one undo step, or none when the steps are unchanged. recipeChanged() is emitted
    // either way.
    m_draft.load(recipe);
    showSteps();
    // For an empty recipe this is row -1, which leaves no row selected.
    m_steps->setCurrentRow(m_draft.size() - 1);
    emit recipeChanged();
}

void RecipeEditor::loadRecipeFile(const QString &path)
{
    QString error;
    const std::optional<Recipe> recipe = Recipe::load(path, &error);
    if (!recipe) {
        // The draft and the list stay as they were.
        showFailure(this, m_title, QStringLiteral("The recipe was not loaded."), error);
        return;
    }
    loadRecipe(*recipe);
}

void RecipeEditor::showFields()
{
    const QList<StepField> fields = stepFields(m_stepName->currentText());
    for (int i = 0; i < MaxFields; ++i) {
        const bool used = i < fields.size();
        const StepField f = used ? fields[i] : StepField{};
        QDoubleSpinBox *number = m_numbers[std::size_t(i)];
        QComboBox *choice = m_choices[std::size_t(i)];
        // An unused row keeps its empty label, so that the layout keeps the row's spacing.
        m_fieldLabels[std::size_t(i)]->setText(f.label);
        m_fieldLabels[std::size_t(i)]->setToolTip(f.toolTip);
        // A row a step does not use hides both of its widgets. A used row shows a number box or a
        // choice box, depending on the field's type.
        number->setVisible(used && f.type != StepField::Type::Choice);
        choice->setVisible(used && f.type == StepField::Type::Choice);
        if (!used)
            continue;
        if (f.type == StepField::Type::Choice) {
            choice->clear();
            choice->addItems(f.choices);
            choice->setToolTip(f.toolTip);
        } else {
            // The decimals are set before the range and the value, because a QDoubleSpinBox rounds
            // both to its current decimals.
            number->setDecimals(f.decimals);
            number->setRange(f.minimum, f.maximum);
            // Every call resets the value to the field's initial one. For this reason
            // showSelectedStep() fills in values only after calling it.
            number->setValue(f.initial);
            number->setToolTip(f.toolTip);
        }
    }
}

std::optional<ProcessingStep> RecipeEditor::stepInFields()
{
    const QString name = m_stepName->currentText();
    const QList<StepField> fields = stepFields(name);
    QStringList values;
    // One text per field used, in field order: the choice's text, or the number written by
    // numberText().
    for (int i = 0; i < fields.size() && i < MaxFields; ++i)
        values << (fields[i].type == StepField::Type::Choice
                       ? m_choices[std::size_t(i)]->currentText()
                       : numberText(m_numbers[std::size_t(i)]->value()));
    std::optional<ProcessingStep::Block> block;
    if (m_inBlock->isChecked())
        block = ProcessingStep::Block{m_blockFields[0]->value(), m_blockFields[1]->value(),
                                      m_blockFields[2]->value(), m_blockFields[3]->value()};
    QString error;
    // The step is written out as text and parsed, so it passes the same checks as any step text.
    // On failure the reason is shown and no step is returned.
    const std::optional<ProcessingStep> step = ProcessingStep::parse(stepText(name, values, block), &error);
    if (!step)
        showFailure(this, m_title, QStringLiteral("The step was not taken into the recipe."), error);
    return step;
}

void RecipeEditor::addStep()
{
    const std::optional<ProcessingStep> step = stepInFields();
    if (!step)
        return;
    m_draft.append(*step);
    showSteps();
    m_steps->setCurrentRow(m_draft.size() - 1);
    emit recipeChanged();
}

void RecipeEditor::changeStep()
{
    // Works only with a selected row. With none, nothing happens and no failure is shown.
    const int row = m_steps->currentRow();
    if (row < 0)
        return;
    const std::optional<ProcessingStep> step = stepInFields();
    if (!step)
        return;
    // replace() keeps the step on or off. An unchanged step records no undo step, but the list is
    // still redrawn and recipeChanged() still emitted.
    m_draft.replace(row, *step);
    showSteps();
    emit recipeChanged();
}

void RecipeEditor::takeBlock(const QRect &positions)
{
    // Top and bottom give V, left and right give H. QRect's bottom() and right() are inclusive, as
    // the block is: QRect(5, 2, 3, 4) gives V 2 to 5 and H 5 to 7. Values outside a box's range
    // are clamped by setValue().
    const int ends[] = {positions.top(), positions.bottom(), positions.left(), positions.right()};
    for (int i = 0; i < 4; ++i)
        m_blockFields[std::size_t(i)]->setValue(ends[i]);
    m_inBlock->setChecked(true);
    // The selected step is rewritten from all the current fields, not only the block, so values
    // typed but not yet applied go in as well.
    if (m_steps->currentRow() >= 0)
        changeStep();
}

void RecipeEditor::undo()
{
    // Nothing is redrawn or emitted when there is no history.
    if (m_draft.undo())
        showDraft();
}

void RecipeEditor::redo()
{
    if (m_draft.redo())
        showDraft();
}

void RecipeEditor::showDraft()
{
    showSteps();
    // showSteps() keeps the selected row index, clamped to the new size, so the fields reload from
    // whichever step now sits there.
    showSelectedStep();
    emit recipeChanged();
}

void RecipeEditor::showSelectedStep()
{
    const int row = m_steps->currentRow();
    // With no selection, or a row past the end, the fields keep what they show.
    if (row < 0 || row >= m_draft.size())
        return;
    const ProcessingStep &step = m_draft.entries()[std::size_t(row)].step;
    m_stepName->setCurrentText(step.name());
    // Called directly because setCurrentText() emits no change when the step type is the same, and
    // the fields must still be reset before the values go in.
    showFields();
    const QStringList values = stepValues(step);
    for (int i = 0; i < values.size() && i < MaxFields; ++i) {
        m_numbers[std::size_t(i)]->setValue(values[i].toDouble());
        m_choices[std::size_t(i)]->setCurrentText(values[i]);
    }
    // The block stays with the step when it is changed through the boxes.
    m_inBlock->setChecked(step.block().has_value());
    // Without a block, the block boxes keep their earlier numbers and only the tick is cleared.
    if (const std::optional<ProcessingStep::Block> &b = step.block()) {
        const int ends[] = {b->firstV, b->lastV, b->firstH, b->lastH};
        for (int i = 0; i < 4; ++i)
            m_blockFields[std::size_t(i)]->setValue(ends[i]);
    }
}

void RecipeEditor::removeStep()
{
    const int row = m_steps->currentRow();
    if (row < 0)
        return;
    m_draft.remove(row);
    showSteps();
    // The selection stays on the same row, or on the new last row: removing row 2 of 3 selects row
    // 1. An empty list gives -1.
    m_steps->setCurrentRow(std::min(row, m_draft.size() - 1));
    emit recipeChanged();
}

void RecipeEditor::moveStep(int delta)
{
    const int row = m_steps->currentRow();
    // move() refuses with no selection or at either end, so nothing is redrawn or emitted.
    if (!m_draft.move(row, delta))
        return;
    showSteps();
    // The selection follows the moved step.
    m_steps->setCurrentRow(row + delta);
    emit recipeChanged();
}

void RecipeEditor::showSteps()
{
    {
        // Signals stay blocked only inside this scope, so clearing and refilling neither changes
        // the draft nor reloads the fields. showRowButtons() then runs with them on again.
        const QSignalBlocker quiet(m_steps);
        // The row is read before clear(), and std::min keeps it within the new size.
        const int current = m_steps->currentRow();
        m_steps->clear();
        for (const RecipeDraft::Entry &e : m_draft.entries()) {
            auto *item = new QListWidgetItem(e.step.text(), m_steps);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(e.on ? Qt::Checked : Qt::Unchecked);
        }
        m_steps->setCurrentRow(std::min(current, m_draft.size() - 1));
    }
    showRowButtons();
}

void RecipeEditor::showRowButtons()
{
    const int row = m_steps->currentRow();
    m_rowButtons[0]->setEnabled(row > 0);
    // Down needs a row after the selected one: with 3 steps it is enabled for rows 0 and 1 only.
    m_rowButtons[1]->setEnabled(row >= 0 && row + 1 < m_draft.size());
    m_rowButtons[2]->setEnabled(row >= 0);
    m_change->setEnabled(row >= 0);
    // Undo and Redo follow the draft's history, so every path that redraws the list also updates
    // them.
    m_undoButtons[0]->setEnabled(m_draft.canUndo());
    m_undoButtons[1]->setEnabled(m_draft.canRedo());
}
