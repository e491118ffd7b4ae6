#include "processwindow.h"

#include "appicons.h"
#include "busycursor.h"
#include "designfont.h"
#include "failurebox.h"
#include "filechooser.h"
#include "global.h"
#include "numberconv.h"
#include "ownfiles.h"
#include "processcanvas.h"
#include "processedsurvey.h"
#include "rangespinbox.h"
#include "sidefiles.h"
#include "stepfields.h"
#include "userdialogs.h"
#include "workbenchhost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int Positions = ProcessPreview::Positions;
const QString kTitle = QStringLiteral("Process");
const QString kRecipeFilter = QStringLiteral("Recipes (*.txt);;All files (*)");
const QString kPointAt = QStringLiteral("Point at a picture to read the position under the cursor.");
} // namespace

ProcessWindow::ProcessWindow(WorkbenchHost &host, QWidget *parent, ShownSurvey *shown)
    : ToolWindow(QStringLiteral("ProcessWindow"), kTitle,
                 QStringLiteral("No survey is shown. Open one with File > Open and process it here."),
                 QStringLiteral("addStep"), parent),
      m_host(host), m_shown(shown ? *shown : m_ownShown)
{
    emptyNote()->setMinimumWidth(520);
    QWidget *const page = content();
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    pageLayout->addLayout(row, 1);

    // The recipe: a step with its values, and the list of steps.
    auto *recipeBox = new QGroupBox(QStringLiteral("Recipe"), page);
    auto *recipe = new QVBoxLayout(recipeBox);
    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Step"), recipeBox), 0, 0);
    m_stepName = new QComboBox(recipeBox);
    m_stepName->setObjectName(QStringLiteral("stepChoice"));
    for (const StepDefinition &d : stepDefinitions())
        m_stepName->addItem(d.name);
    for (int i = 0; i < m_stepName->count(); ++i)
        m_stepName->setItemData(i, stepDefinitions()[std::size_t(i)].help, Qt::ToolTipRole);
    form->addWidget(m_stepName, 0, 1);
    for (int i = 0; i < MaxFields; ++i) {
        m_fieldLabels[std::size_t(i)] = new QLabel(recipeBox);
        m_fieldLabels[std::size_t(i)]->setMinimumWidth(40);
        auto *number = new RangeDoubleSpinBox(recipeBox);
        number->setObjectName(QStringLiteral("numberField%1").arg(i));
        number->setMinimumWidth(number->fontMetrics().horizontalAdvance(QStringLiteral("-1000000.000")) + 30);
        auto *choice = new QComboBox(recipeBox);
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
    m_inBlock = new QCheckBox(QStringLiteral("Only in"), recipeBox);
    m_inBlock->setObjectName(QStringLiteral("inBlock"));
    m_inBlock->setToolTip(
        QStringLiteral("The step works on this block alone, as if it were the whole survey; "
                       "every position outside keeps its reading"));
    auto *blockRow = new QHBoxLayout;
    const QString blockNames[] = {QStringLiteral("V"), QStringLiteral("to"), QStringLiteral("H"),
                                  QStringLiteral("to")};
    for (int i = 0; i < 4; ++i) {
        auto *box = new RangeSpinBox(recipeBox);
        box->setObjectName(QStringLiteral("blockField%1").arg(i));
        box->setRange(0, Positions - 1);
        box->setValue(i % 2 == 0 ? 0 : Positions - 1);
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 30);
        box->setToolTip(i < 2 ? QStringLiteral("First and last row (V) of the block")
                              : QStringLiteral("First and last column (H) of the block"));
        m_blockFields[std::size_t(i)] = box;
        blockRow->addWidget(new QLabel(blockNames[i], recipeBox));
        blockRow->addWidget(box);
    }
    form->addWidget(m_inBlock, MaxFields + 1, 0);
    form->addLayout(blockRow, MaxFields + 1, 1);

    auto *add = new QPushButton(QStringLiteral("Add step"), recipeBox);
    add->setObjectName(QStringLiteral("addStep"));
    m_change = new QPushButton(QStringLiteral("Change step"), recipeBox);
    m_change->setObjectName(QStringLiteral("changeStep"));
    m_change->setToolTip(QStringLiteral("Gives the selected step the values in the boxes"));
    auto *formButtons = new QHBoxLayout;
    formButtons->addStretch(1);
    formButtons->addWidget(m_change);
    formButtons->addWidget(add);
    form->addLayout(formButtons, MaxFields + 2, 0, 1, 2);
    recipe->addLayout(form);

    m_steps = new QListWidget(recipeBox);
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
        m_rowButtons[std::size_t(i)] = new QPushButton(rowTexts[i], recipeBox);
        m_rowButtons[std::size_t(i)]->setObjectName(rowNames[i]);
        rowButtons->addWidget(m_rowButtons[std::size_t(i)]);
    }
    recipe->addLayout(rowButtons);
    auto *fileButtons = new QHBoxLayout;
    auto *load = new QPushButton(QStringLiteral("Load recipe..."), recipeBox);
    load->setObjectName(QStringLiteral("loadRecipe"));
    auto *save = new QPushButton(QStringLiteral("Save recipe..."), recipeBox);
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
        m_undoButtons[std::size_t(i)] = new QPushButton(undoTexts[i], recipeBox);
        m_undoButtons[std::size_t(i)]->setObjectName(undoNames[i]);
        m_undoButtons[std::size_t(i)]->setToolTip(undoTips[i]);
        undoButtons->addWidget(m_undoButtons[std::size_t(i)]);
    }
    recipe->addLayout(undoButtons);
    row->addWidget(recipeBox);

    // The three pictures side by side, growing with the window, the read-out and the
    // reports underneath.
    auto *right = new QVBoxLayout;
    auto *maps = new QGridLayout;
    const QString mapTexts[] = {QStringLiteral("Original"), QStringLiteral("Processed"),
                                QStringLiteral("Removed (original minus processed)")};
    const QString mapNames[] = {QStringLiteral("originalMap"), QStringLiteral("processedMap"),
                                QStringLiteral("differenceMap")};
    for (int i = 0; i < 3; ++i) {
        auto *title = new QLabel(mapTexts[i], page);
        title->setWordWrap(true);
        maps->addWidget(title, 0, i);
        auto *canvas = new ProcessCanvas(m_view, page);
        canvas->setObjectName(mapNames[i]);
        m_canvases[std::size_t(i)] = canvas;
        maps->addWidget(canvas, 1, i);
        maps->setColumnStretch(i, 1);
    }
    m_canvases[std::size_t(ProcessPreview::Picture::Difference)]->setToolTip(
        QStringLiteral("What the recipe took away, on its own scale symmetric about 0. ") +
        m_canvases[0]->toolTip());
    maps->setRowStretch(1, 1);
    right->addLayout(maps, 1);
    auto *readRow = new QHBoxLayout;
    m_readout = new QLabel(kPointAt, page);
    m_readout->setObjectName(QStringLiteral("readout"));
    m_readout->setMinimumWidth(m_readout->fontMetrics().horizontalAdvance(
        QStringLiteral("V 127, H 127: before -1000.00, after -1000.00, difference -1000.00")));
    readRow->addWidget(m_readout, 1);
    readRow->addWidget(new QLabel(QStringLiteral("Contrast"), page));
    m_contrast = new QComboBox(page);
    m_contrast->setObjectName(QStringLiteral("contrastChoice"));
    m_contrast->addItems({QStringLiteral("Main map's controls"),
                          QStringLiteral("Each picture's own (2nd to 98th percentile)")});
    m_contrast->setToolTip(QStringLiteral("How the original and processed pictures are coloured"));
    readRow->addWidget(m_contrast);
    auto *fit = new QPushButton(QStringLiteral("Whole survey"), page);
    fit->setObjectName(QStringLiteral("fitPictures"));
    fit->setToolTip(QStringLiteral("Shows the whole survey in each picture again"));
    readRow->addWidget(fit);
    right->addLayout(readRow);
    right->addWidget(new QLabel(QStringLiteral("What each step did"), page));
    m_reports = new QPlainTextEdit(page);
    m_reports->setObjectName(QStringLiteral("stepReports"));
    m_reports->setReadOnly(true);
    m_reports->setFixedHeight(110);
    right->addWidget(m_reports);
    row->addLayout(right, 1);

    m_saveAs = new QPushButton(QStringLiteral("Save as..."), page);
    m_saveAs->setObjectName(QStringLiteral("saveAs"));
    m_saveAs->setToolTip(QStringLiteral("Writes the processed survey and its recipe; the original is kept"));
    pageLayout->addWidget(m_saveAs, 0, Qt::AlignRight);

    connect(m_stepName, &QComboBox::currentIndexChanged, this, &ProcessWindow::showFields);
    connect(add, &QPushButton::clicked, this, &ProcessWindow::addStep);
    connect(m_change, &QPushButton::clicked, this, &ProcessWindow::changeStep);
    connect(m_rowButtons[0], &QPushButton::clicked, this, [this] { moveStep(-1); });
    connect(m_rowButtons[1], &QPushButton::clicked, this, [this] { moveStep(1); });
    connect(m_rowButtons[2], &QPushButton::clicked, this, &ProcessWindow::removeStep);
    connect(load, &QPushButton::clicked, this, &ProcessWindow::loadRecipe);
    connect(save, &QPushButton::clicked, this, &ProcessWindow::saveRecipe);
    connect(m_saveAs, &QPushButton::clicked, this, &ProcessWindow::saveAs);
    connect(m_undoButtons[0], &QPushButton::clicked, this, &ProcessWindow::undo);
    connect(m_undoButtons[1], &QPushButton::clicked, this, &ProcessWindow::redo);
    connect(new QShortcut(QKeySequence::Undo, this), &QShortcut::activated, this, &ProcessWindow::undo);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this), &QShortcut::activated, this,
            &ProcessWindow::redo);
    connect(fit, &QPushButton::clicked, this, &ProcessWindow::fitPictures);
    connect(m_contrast, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_preview.setContrast(index == 1 ? ProcessPreview::Contrast::OwnPictures
                                         : ProcessPreview::Contrast::MapControls);
        showPictures();
    });
    for (ProcessCanvas *canvas : m_canvases) {
        connect(canvas, &ProcessCanvas::viewChanged, this, [this] {
            m_fitted = false;
            for (ProcessCanvas *c : m_canvases)
                c->update();
        });
        connect(canvas, &ProcessCanvas::hovered, this,
                [this, canvas](const QPointF &point) { showReadout(canvas, point); });
        connect(canvas, &ProcessCanvas::left, this, [this] { showReadout(nullptr, {}); });
        connect(canvas, &ProcessCanvas::blockDrawn, this, &ProcessWindow::takeBlock);
    }
    connect(m_canvases[0], &ProcessCanvas::resized, this, [this] {
        if (m_fitted)
            fitPictures();
    });
    connect(m_steps, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        m_draft.setOn(m_steps->row(item), item->checkState() == Qt::Checked);
        showRowButtons();
        updatePreview();
    });
    connect(m_steps, &QListWidget::currentRowChanged, this, [this](int) {
        showRowButtons();
        showSelectedStep();
    });

    showFields();
    setSurvey();
}

PictureSettings ProcessWindow::settings() const
{
    return pictureSettings(m_host.mapControls(), ProcessPreview::PixelsPerCell,
                           palette().color(QPalette::Disabled, QPalette::WindowText).rgb());
}

void ProcessWindow::showFields()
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
        number->setVisible(used && f.type != StepField::Type::Choice);
        choice->setVisible(used && f.type == StepField::Type::Choice);
        if (!used)
            continue;
        if (f.type == StepField::Type::Choice) {
            choice->clear();
            choice->addItems(f.choices);
            choice->setToolTip(f.toolTip);
        } else {
            number->setDecimals(f.decimals);
            number->setRange(f.minimum, f.maximum);
            number->setValue(f.initial);
            number->setToolTip(f.toolTip);
        }
    }
}

std::optional<ProcessingStep> ProcessWindow::stepInFields()
{
    const QString name = m_stepName->currentText();
    const QList<StepField> fields = stepFields(name);
    QStringList values;
    for (int i = 0; i < fields.size() && i < MaxFields; ++i)
        values << (fields[i].type == StepField::Type::Choice
                       ? m_choices[std::size_t(i)]->currentText()
                       : numberText(m_numbers[std::size_t(i)]->value()));
    std::optional<ProcessingStep::Block> block;
    if (m_inBlock->isChecked())
        block = ProcessingStep::Block{m_blockFields[0]->value(), m_blockFields[1]->value(),
                                      m_blockFields[2]->value(), m_blockFields[3]->value()};
    QString error;
    const std::optional<ProcessingStep> step = ProcessingStep::parse(stepText(name, values, block), &error);
    if (!step)
        fail(QStringLiteral("The step was not taken into the recipe."), error);
    return step;
}

void ProcessWindow::addStep()
{
    const std::optional<ProcessingStep> step = stepInFields();
    if (!step)
        return;
    m_draft.append(*step);
    showSteps();
    m_steps->setCurrentRow(m_draft.size() - 1);
    updatePreview();
}

void ProcessWindow::changeStep()
{
    const int row = m_steps->currentRow();
    if (row < 0)
        return;
    const std::optional<ProcessingStep> step = stepInFields();
    if (!step)
        return;
    m_draft.replace(row, *step);
    showSteps();
    updatePreview();
}

void ProcessWindow::takeBlock(const QRect &positions)
{
    const int ends[] = {positions.top(), positions.bottom(), positions.left(), positions.right()};
    for (int i = 0; i < 4; ++i)
        m_blockFields[std::size_t(i)]->setValue(ends[i]);
    m_inBlock->setChecked(true);
    if (m_steps->currentRow() >= 0)
        changeStep();
}

void ProcessWindow::undo()
{
    if (m_draft.undo())
        showDraft();
}

void ProcessWindow::redo()
{
    if (m_draft.redo())
        showDraft();
}

void ProcessWindow::showDraft()
{
    showSteps();
    showSelectedStep();
    updatePreview();
}

void ProcessWindow::fitPictures()
{
    m_view.fit(QSizeF(Positions, Positions), QSizeF(m_canvases[0]->size()));
    m_fitted = true;
    for (ProcessCanvas *c : m_canvases)
        c->update();
}

void ProcessWindow::showReadout(ProcessCanvas *canvas, const QPointF &point)
{
    const std::optional<QPoint> at = canvas ? canvas->positionAt(point) : std::nullopt;
    for (ProcessCanvas *c : m_canvases)
        c->setMark(at);
    m_readout->setText(at ? m_preview.readout(at->y(), at->x()) : kPointAt);
}

void ProcessWindow::showSelectedStep()
{
    const int row = m_steps->currentRow();
    if (row < 0 || row >= m_draft.size())
        return;
    const ProcessingStep &step = m_draft.entries()[std::size_t(row)].step;
    m_stepName->setCurrentText(step.name());
    showFields();
    const QStringList values = stepValues(step);
    for (int i = 0; i < values.size() && i < MaxFields; ++i) {
        m_numbers[std::size_t(i)]->setValue(values[i].toDouble());
        m_choices[std::size_t(i)]->setCurrentText(values[i]);
    }
    // The block stays with the step when it is changed through the boxes.
    m_inBlock->setChecked(step.block().has_value());
    if (const std::optional<ProcessingStep::Block> &b = step.block()) {
        const int ends[] = {b->firstV, b->lastV, b->firstH, b->lastH};
        for (int i = 0; i < 4; ++i)
            m_blockFields[std::size_t(i)]->setValue(ends[i]);
    }
}

void ProcessWindow::removeStep()
{
    const int row = m_steps->currentRow();
    if (row < 0)
        return;
    m_draft.remove(row);
    showSteps();
    m_steps->setCurrentRow(std::min(row, m_draft.size() - 1));
    updatePreview();
}

void ProcessWindow::moveStep(int delta)
{
    const int row = m_steps->currentRow();
    if (!m_draft.move(row, delta))
        return;
    showSteps();
    m_steps->setCurrentRow(row + delta);
    updatePreview();
}

void ProcessWindow::showSteps()
{
    {
        const QSignalBlocker quiet(m_steps);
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

void ProcessWindow::showRowButtons()
{
    const int row = m_steps->currentRow();
    m_rowButtons[0]->setEnabled(row > 0);
    m_rowButtons[1]->setEnabled(row >= 0 && row + 1 < m_draft.size());
    m_rowButtons[2]->setEnabled(row >= 0);
    m_change->setEnabled(row >= 0);
    m_undoButtons[0]->setEnabled(m_draft.canUndo());
    m_undoButtons[1]->setEnabled(m_draft.canRedo());
}

void ProcessWindow::refresh()
{
    m_shown.follow(m_host);
    if (m_revision != m_shown.revision())
        setSurvey();
    else
        showPictures();
}

void ProcessWindow::setSurvey()
{
    m_revision = m_shown.revision();
    m_original = m_shown.grid();
    m_path = m_shown.path();
    m_haveSurvey = !m_path.isEmpty();
    showEmpty(!m_haveSurvey, QFileInfo(m_path).fileName());
    if (!m_haveSurvey)
        return;
    updatePreview();
}

void ProcessWindow::updatePreview()
{
    if (!m_haveSurvey)
        return;
    m_preview.update(m_original, m_draft.recipe(), settings());
    showCanvases();

    const RecipeOutcome &outcome = m_preview.outcome();
    QStringList lines;
    int applied = 0;
    for (const RecipeDraft::Entry &e : m_draft.entries()) {
        if (!e.on)
            lines << e.step.text() + QStringLiteral(": off");
        else if (applied < outcome.reports.size())
            lines << outcome.reports[applied++];
        else if (!outcome.ok() && applied++ == outcome.reports.size())
            lines << outcome.error;
    }
    if (lines.isEmpty())
        lines << QStringLiteral("No steps yet: the processed survey is the original.");
    m_reports->setPlainText(lines.join(QLatin1Char('\n')));
    m_saveAs->setEnabled(outcome.ok());
}

void ProcessWindow::showPictures()
{
    if (!m_haveSurvey)
        return;
    m_preview.redraw(settings());
    showCanvases();
}

void ProcessWindow::showCanvases()
{
    for (int i = 0; i < 3; ++i)
        m_canvases[std::size_t(i)]->setPicture(m_preview.picture(ProcessPreview::Picture(i)));
}

QString ProcessWindow::reportText() const
{
    return m_reports->toPlainText();
}

void ProcessWindow::loadRecipe()
{
    const QString path = FileChooser::choose(this, FileChooser::Mode::Open, QStringLiteral("Load recipe"),
                                             QFileInfo(m_path).path() + QLatin1Char('/'), kRecipeFilter);
    if (!path.isEmpty())
        loadRecipeFile(path);
}

void ProcessWindow::loadRecipeFile(const QString &path)
{
    QString error;
    const std::optional<Recipe> recipe = Recipe::load(path, &error);
    if (!recipe) {
        fail(QStringLiteral("The recipe was not loaded."), error);
        return;
    }
    m_draft.load(*recipe);
    showSteps();
    m_steps->setCurrentRow(m_draft.size() - 1);
    updatePreview();
}

void ProcessWindow::saveRecipe()
{
    const QString path =
        FileChooser::chooseWritable(this, kTitle, QStringLiteral("Save recipe"),
                                    besideSurvey(m_path, QStringLiteral(" steps") + recipeSuffix()),
                                    kRecipeFilter, recipeSuffix(), WriteGuard::Writes::Recipe, {m_path});
    if (path.isEmpty())
        return;
    const QString what = QStringLiteral("The recipe was not saved to %1.").arg(path);
    const AppError e =
        m_draft.recipe().save(path, {QStringLiteral("Recipe made on ") + QFileInfo(m_path).fileName()});
    if (e.isError())
        fail(what, e.description);
}

void ProcessWindow::saveAs()
{
    if (!m_haveSurvey || !m_preview.outcome().ok())
        return;
    // The rule for the survey and for the recipe beside it.
    const QString chosen =
        FileChooser::choose(this, FileChooser::Mode::Save, QStringLiteral("Save processed survey as"),
                            besideSurvey(m_path, QStringLiteral(" processed.txt")),
                            QStringLiteral("Survey files (*.txt);;All files (*)"));
    if (chosen.isEmpty() || FileChooser::refused(this, kTitle, ProcessedSurvey::refusal(chosen, m_path)))
        return;
    const QString target = WriteGuard::withSuffix(chosen, QStringLiteral(".txt"));
    if (FileChooser::refused(this, kTitle, ProcessedSurvey::refusal(target, m_path)) ||
        !FileChooser::confirmReplace(this, kTitle, target))
        return;
    const QString what = QStringLiteral("The processed survey was not written to %1.").arg(target);
    const ProcessedSurvey survey(m_preview.outcome().grid, m_host.shownSurveySlot(), m_draft.recipe(),
                                 m_path);
    ProcessedSurvey::Outcome outcome;
    {
        const BusyCursor busy;
        outcome = survey.write(target);
    }
    if (!outcome.ok()) {
        fail(what, outcome.message);
        return;
    }
    QString text =
        QStringLiteral("The processed survey was written to %1, its recipe beside it.").arg(target);
    text += QStringLiteral("\n\nOpen it in the main window?");
    if (Global::dialogs().message(this, kTitle, text, UserDialogs::Icon::Question,
                                  UserDialogs::Yes | UserDialogs::No) != UserDialogs::Yes)
        return;
    m_host.openSurvey(target);
    // The new survey already holds these steps (and its recipe records them): start afresh,
    // so that nothing is applied twice.
    if (QFileInfo(m_host.shownSurveyPath()).absoluteFilePath() == QFileInfo(target).absoluteFilePath()) {
        m_draft = RecipeDraft();
        showSteps();
        refresh();
        updatePreview();
    }
}
