/*
 * The Process window: a recipe editor, three canvases sharing one SiteView, a read-out, a contrast
 * choice and the step reports. Editor changes call updatePreview(), which applies the recipe
 * through the controller, then updates the pictures, the reports and Save as. Contrast changes,
 * and refresh() when the survey is unchanged, only redraw. refresh() starts over with setSurvey()
 * when the shown survey's revision has moved. Save as writes the processed survey and may open it
 * in the main window.
 */
#include "processwindow.h"

#include "appicons.h"
#include "busycursor.h"
#include "designfont.h"
#include "failurebox.h"
#include "filechooser.h"
#include "global.h"
#include "numberconv.h"
#include "processcanvas.h"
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

// m_shown refers to the ShownSurvey passed in when there is one, otherwise to the window's own
// m_ownShown.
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

    m_editor = new RecipeEditor(kTitle, page);
    m_editor->addShortcuts(this);
    row->addWidget(m_editor);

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
        // Every canvas gets the same m_view, so a pan or zoom in one moves them all.
        auto *canvas = new ProcessCanvas(m_view, page);
        canvas->setObjectName(mapNames[i]);
        m_canvases[std::size_t(i)] = canvas;
        maps->addWidget(canvas, 1, i);
        maps->setColumnStretch(i, 1);
    }
    // The difference canvas's tooltip puts its meaning in front of the gesture help that every
    // canvas sets on itself.
    m_canvases[std::size_t(ProcessPreview::Picture::Difference)]->setToolTip(
        QStringLiteral("What the recipe took away, on its own scale symmetric about 0. ") +
        m_canvases[0]->toolTip());
    maps->setRowStretch(1, 1);
    right->addLayout(maps, 1);
    auto *readRow = new QHBoxLayout;
    m_readout = new QLabel(kPointAt, page);
    m_readout->setObjectName(QStringLiteral("readout"));
    // Wide enough for a long read-out, so the row does not jump as the cursor moves.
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

    connect(m_editor, &RecipeEditor::recipeChanged, this, &ProcessWindow::updatePreview);
    connect(m_editor, &RecipeEditor::loadRequested, this, &ProcessWindow::loadRecipe);
    connect(m_editor, &RecipeEditor::saveRequested, this, &ProcessWindow::saveRecipe);
    connect(m_saveAs, &QPushButton::clicked, this, &ProcessWindow::saveAs);
    connect(fit, &QPushButton::clicked, this, &ProcessWindow::fitPictures);
    // Index 1 is the percentile choice. Only the pictures are redrawn; the recipe is not applied
    // again.
    connect(m_contrast, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_controller.preview().setContrast(index == 1 ? ProcessPreview::Contrast::OwnPictures
                                                      : ProcessPreview::Contrast::MapControls);
        showPictures();
    });
    for (ProcessCanvas *canvas : m_canvases) {
        // A pan or zoom clears m_fitted, so a later resize keeps the user's view. Every canvas is
        // repainted because they all share the view.
        connect(canvas, &ProcessCanvas::viewChanged, this, [this] {
            m_fitted = false;
            for (ProcessCanvas *c : m_canvases)
                c->update();
        });
        connect(canvas, &ProcessCanvas::hovered, this,
                [this, canvas](const QPointF &point) { showReadout(canvas, point); });
        // Leaving a canvas clears the mark on all of them and brings back the pointing hint.
        connect(canvas, &ProcessCanvas::left, this, [this] { showReadout(nullptr, {}); });
        // A block drawn on any canvas goes to the editor.
        connect(canvas, &ProcessCanvas::blockDrawn, m_editor, &RecipeEditor::takeBlock);
    }
    // Fitting uses the first canvas's size. While the view is still fitted, a resize fits it
    // again.
    connect(m_canvases[0], &ProcessCanvas::resized, this, [this] {
        if (m_fitted)
            fitPictures();
    });
    // Called last, once every widget it updates exists.
    setSurvey();
}

PictureSettings ProcessWindow::settings() const
{
    // Grey text takes the palette's disabled window-text colour.
    return pictureSettings(m_host.mapControls(), ProcessPreview::PixelsPerCell,
                           palette().color(QPalette::Disabled, QPalette::WindowText).rgb());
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
    // A null canvas (the cursor has left) or a point off the survey gives no position.
    const std::optional<QPoint> at = canvas ? canvas->positionAt(point) : std::nullopt;
    for (ProcessCanvas *c : m_canvases)
        c->setMark(at);
    // readout() takes V then H, which are y then x of the position.
    m_readout->setText(at ? m_controller.preview().readout(at->y(), at->x()) : kPointAt);
}

void ProcessWindow::refresh()
{
    m_shown.follow(m_host);
    // A new revision means a different survey or new readings, so the window starts over;
    // otherwise only the controls may have changed.
    if (m_revision != m_shown.revision())
        setSurvey();
    else
        showPictures();
}

void ProcessWindow::setSurvey()
{
    // Recorded first, so the next refresh() compares against this survey.
    m_revision = m_shown.revision();
    m_controller.setSurvey(m_shown.grid(), m_shown.path());
    showEmpty(!m_controller.hasSurvey(), QFileInfo(m_controller.path()).fileName());
    // Returns at once when there is no survey.
    updatePreview();
}

void ProcessWindow::updatePreview()
{
    if (!m_controller.hasSurvey())
        return;
    m_controller.apply(draft(), settings());
    showCanvases();
    m_reports->setPlainText(m_controller.stepReports(draft()));
    // Save as is enabled only while a survey is shown and the recipe went through.
    m_saveAs->setEnabled(m_controller.canSave());
}

void ProcessWindow::showPictures()
{
    if (!m_controller.hasSurvey())
        return;
    m_controller.preview().redraw(settings());
    showCanvases();
}

void ProcessWindow::showCanvases()
{
    for (int i = 0; i < 3; ++i)
        m_canvases[std::size_t(i)]->setPicture(m_controller.preview().picture(ProcessPreview::Picture(i)));
}

QString ProcessWindow::reportText() const
{
    return m_reports->toPlainText();
}

void ProcessWindow::loadRecipe()
{
    // The dialog opens in the survey's folder.
    const QString path =
        FileChooser::choose(this, FileChooser::Mode::Open, QStringLiteral("Load recipe"),
                            QFileInfo(m_controller.path()).path() + QLatin1Char('/'), kRecipeFilter);
    if (!path.isEmpty())
        loadRecipeFile(path);
}

void ProcessWindow::loadRecipeFile(const QString &path)
{
    m_editor->loadRecipeFile(path);
}

void ProcessWindow::saveRecipe()
{
    const QString path = FileChooser::chooseWritable(this, kTitle, QStringLiteral("Save recipe"),
                                                     m_controller.recipeName(), kRecipeFilter, recipeSuffix(),
                                                     WriteGuard::Writes::Recipe, {m_controller.path()});
    // An empty path means no file was chosen.
    if (path.isEmpty())
        return;
    if (const QString error = m_controller.saveRecipe(path, draft().recipe()); !error.isEmpty())
        fail(QStringLiteral("The recipe was not saved to %1.").arg(path), error);
}

void ProcessWindow::saveAs()
{
    if (!m_controller.canSave())
        return;
    const QString chosen = FileChooser::choose(
        this, FileChooser::Mode::Save, QStringLiteral("Save processed survey as"),
        m_controller.processedName(), QStringLiteral("Survey files (*.txt);;All files (*)"));
    // The refusal is checked on the chosen name, then again at 996 after .txt is added, since the
    // suffix can turn the name into one that is refused.
    if (chosen.isEmpty() || FileChooser::refused(this, kTitle, m_controller.refusal(chosen)))
        return;
    const QString target = WriteGuard::withSuffix(chosen, QStringLiteral(".txt"));
    if (FileChooser::refused(this, kTitle, m_controller.refusal(target)) ||
        !FileChooser::confirmReplace(this, kTitle, target))
        return;
    QString error;
    {
        // The busy cursor covers only the write; its scope ends before any message box.
        const BusyCursor busy;
        error = m_controller.writeProcessed(target, m_host.shownSurveySlot(), draft().recipe());
    }
    if (!error.isEmpty()) {
        fail(QStringLiteral("The processed survey was not written to %1.").arg(target), error);
        return;
    }
    QString text =
        QStringLiteral("The processed survey was written to %1, its recipe beside it.").arg(target);
    text += QStringLiteral("\n\nOpen it in the main window?");
    // Declining leaves the main window's survey as it is.
    if (Global::dialogs().message(this, kTitle, text, UserDialogs::Icon::Question,
                                  UserDialogs::Yes | UserDialogs::No) != UserDialogs::Yes)
        return;
    m_host.openSurvey(target);
    // The new survey already holds these steps (and its recipe records them): start afresh,
    // so that nothing is applied twice.
    if (QFileInfo(m_host.shownSurveyPath()).absoluteFilePath() == QFileInfo(target).absoluteFilePath()) {
        // An empty draft, so the new survey's steps are not applied to it again.
        m_editor->setDraft(RecipeDraft());
        refresh();
        updatePreview();
    }
}
