/*
 * Builds the Export window's widgets and passes their values to ExportController, which reads the
 * side file, names the export and writes it. The window takes its survey from a ShownSurvey,
 * either the one shared by the Tools windows or its own, which follows the host. It resets its
 * fields only when that survey's revision has moved, so a refresh keeps what was typed. A format
 * change updates the file name and the picture note. The control-points table can replace the
 * georeference fields. Export checks the name against the write rule, writes under a busy cursor,
 * and reports the outcome in the status note or in a box.
 */
#include "exportwindow.h"

#include "busycursor.h"
#include "filechooser.h"
#include "georeferenceeditor.h"
#include "global.h"
#include "processpreview.h"
#include "rangespinbox.h"
#include "userdialogs.h"
#include "workbenchhost.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("Export");
} // namespace

// m_shown is bound to the caller's ShownSurvey when one is given, else to m_ownShown, which the
// class declares before m_shown.
ExportWindow::ExportWindow(WorkbenchHost &host, QWidget *parent, ShownSurvey *shown)
    : ToolWindow(QStringLiteral("ExportWindow"), kTitle,
                 QStringLiteral("No survey is shown. Open one with File > Open and export it here."),
                 QStringLiteral("export"), parent),
      m_host(host), m_shown(shown ? *shown : m_ownShown)
{
    // The window takes the size of its contents, so it grows and shrinks as the empty note and the
    // page are swapped.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    emptyNote()->setFixedWidth(420);
    QWidget *const page = content();
    auto *body = new QVBoxLayout(page);
    body->setContentsMargins(0, 0, 0, 0);

    auto *output = new QFormLayout;
    m_format = new QComboBox(page);
    m_format->setObjectName(QStringLiteral("format"));
    // Each item carries its ExportFormat as an int; format() and setFormat() go by that data, not
    // by the item's position.
    for (const ExportController::Format &f : ExportController::formats())
        m_format->addItem(f.caption, int(f.format));
    output->addRow(QStringLiteral("Format"), m_format);
    auto *fileRow = new QHBoxLayout;
    m_fileName = new QLineEdit(page);
    m_fileName->setObjectName(QStringLiteral("fileName"));
    m_fileName->setMinimumWidth(320);
    auto *browse = new QPushButton(QStringLiteral("Browse..."), page);
    browse->setObjectName(QStringLiteral("browse"));
    fileRow->addWidget(m_fileName);
    fileRow->addWidget(browse);
    output->addRow(QStringLiteral("File name"), fileRow);
    body->addLayout(output);

    m_geo = new GeoreferenceEditor(GeoreferenceEditor::Kind::Survey, page);
    m_geoNote = new QLabel(m_geo);
    m_geoNote->setObjectName(QStringLiteral("geoNote"));
    m_geoNote->setWordWrap(true);
    m_geo->addNote(m_geoNote);
    body->addWidget(m_geo);

    // Known places of a few positions, in place of typing the origin and the bearing.
    auto *pointsBox = new QGroupBox(QStringLiteral("Control points"), page);
    auto *points = new QVBoxLayout(pointsBox);
    // Four empty rows; the columns are in the order placeByPoints reads each row: H, V, easting,
    // northing.
    m_points = new QTableWidget(4, 4, pointsBox);
    m_points->setObjectName(QStringLiteral("controlPoints"));
    m_points->setHorizontalHeaderLabels(
        {QStringLiteral("H"), QStringLiteral("V"), QStringLiteral("Easting"), QStringLiteral("Northing")});
    m_points->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Room for the header and four rows at the default row height, plus a few pixels, so the table
    // does not scroll.
    m_points->setFixedHeight(m_points->verticalHeader()->defaultSectionSize() * 5 + 4);
    m_points->setToolTip(
        QStringLiteral("The centre of position H, V lies at the easting and northing given; two "
                       "or more rows give the origin, the bearing and the cell size"));
    points->addWidget(m_points);
    auto *fit = new QPushButton(QStringLiteral("Place by the points"), pointsBox);
    fit->setObjectName(QStringLiteral("fitPoints"));
    points->addWidget(fit, 0, Qt::AlignRight);
    m_pointsNote = new QLabel(pointsBox);
    m_pointsNote->setObjectName(QStringLiteral("pointsNote"));
    m_pointsNote->setWordWrap(true);
    points->addWidget(m_pointsNote);
    body->addWidget(pointsBox);
    connect(fit, &QPushButton::clicked, this, &ExportWindow::placeByControlPoints);

    auto *pictureBox = new QGroupBox(QStringLiteral("Picture"), page);
    auto *picture = new QFormLayout(pictureBox);
    m_pixels = new RangeSpinBox(pictureBox);
    m_pixels->setObjectName(QStringLiteral("pixelsPerCell"));
    // Only the picture formats use this; formatChanged() disables it for the others.
    m_pixels->setRange(1, 16);
    m_pixels->setValue(4);
    picture->addRow(QStringLiteral("Pixels per reading"), m_pixels);
    m_pictureNote = new QLabel(pictureBox);
    m_pictureNote->setObjectName(QStringLiteral("pictureNote"));
    m_pictureNote->setWordWrap(true);
    picture->addRow(m_pictureNote);
    body->addWidget(pictureBox);

    m_status = new QLabel(page);
    m_status->setObjectName(QStringLiteral("statusNote"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->addWidget(m_status);

    m_export = new QPushButton(QStringLiteral("Export"), page);
    m_export->setObjectName(QStringLiteral("export"));
    body->addWidget(m_export, 0, Qt::AlignRight);

    connect(m_format, &QComboBox::currentIndexChanged, this, &ExportWindow::formatChanged);
    connect(browse, &QPushButton::clicked, this, &ExportWindow::browse);
    connect(m_export, &QPushButton::clicked, this, &ExportWindow::exportSurvey);

    // Fills the fields from the first survey, or shows the empty note when there is none.
    setSurvey();
}

ExportFormat ExportWindow::format() const
{
    return ExportFormat(m_format->currentData().toInt());
}

void ExportWindow::setFormat(ExportFormat format)
{
    m_format->setCurrentIndex(m_format->findData(int(format)));
}

Georeference ExportWindow::georeference() const
{
    return m_geo->georeference();
}

void ExportWindow::setGeoreference(const Georeference &geo)
{
    m_geo->setGeoreference(geo);
}

void ExportWindow::refresh()
{
    m_shown.follow(m_host);
    // Only a new revision resets the name and the georeference. The picture note is redone every
    // time, because the main map's controls may have changed.
    if (m_revision != m_shown.revision())
        setSurvey();
    showPictureNote();
}

void ExportWindow::setSurvey()
{
    // Taken before the reset, so the next refresh compares against this survey.
    m_revision = m_shown.revision();
    m_controller.setSurvey(m_shown.grid(), m_shown.path());
    m_status->clear();
    showEmpty(!m_controller.hasSurvey(), QFileInfo(m_controller.path()).fileName());
    if (!m_controller.hasSurvey())
        return;
    m_geoNote->setText(m_controller.georeferenceNote());
    // Replaces whatever was in the editor with the side file's georeference, or the defaults.
    setGeoreference(m_controller.savedGeoreference());
    // A new survey gets a name beside it, not beside the one before.
    m_fileName->clear();
    // With the name field just cleared, nameFor gives the name beside the survey for the current
    // format.
    formatChanged();
}

void ExportWindow::formatChanged()
{
    // Done before the survey check, so the spin box follows the format even while no survey is
    // shown.
    m_pixels->setEnabled(SurveyExporter::isPicture(format()));
    if (!m_controller.hasSurvey())
        return;
    // Each change of format passes the field's text through nameFor, so the name takes the new
    // format's extension.
    m_fileName->setText(m_controller.nameFor(format(), m_fileName->text()));
    showPictureNote();
}

void ExportWindow::showPictureNote()
{
    if (m_controller.hasSurvey())
        m_pictureNote->setText(ExportController::pictureNote(format(), m_host.mapControls()));
}

void ExportWindow::placeByControlPoints()
{
    // One entry per table row. Cells that were never edited have no item and stay empty, so those
    // rows do not count in the fit.
    std::vector<std::array<QString, 4>> rows(std::size_t(m_points->rowCount()));
    for (int row = 0; row < m_points->rowCount(); ++row)
        for (int column = 0; column < 4; ++column)
            if (const QTableWidgetItem *item = m_points->item(row, column))
                rows[std::size_t(row)][std::size_t(column)] = item->text();
    // The editor's current georeference goes in with the rows, and a placed result replaces it as
    // a whole.
    const ExportController::Placement placement = ExportController::placeByPoints(rows, georeference());
    if (!placement.placed) {
        // On failure the editor and the points note keep their text.
        fail(QStringLiteral("The survey was not placed."), placement.text);
        return;
    }
    setGeoreference(placement.geo);
    m_pointsNote->setText(placement.text);
}

QString ExportWindow::targetPath() const
{
    return m_controller.targetPath(m_fileName->text());
}

void ExportWindow::browse()
{
    // The dialog opens on the name as it would be written; a cancel leaves the field as it was.
    const QString path = FileChooser::choose(this, FileChooser::Mode::Save, QStringLiteral("Export to"),
                                             targetPath(), QStringLiteral("All files (*)"));
    if (!path.isEmpty())
        m_fileName->setText(path);
}

void ExportWindow::exportSurvey()
{
    if (!m_controller.hasSurvey())
        return;
    // An empty field is refused here, before the write rule is asked.
    if (targetPath().isEmpty()) {
        fail(QStringLiteral("Nothing was exported."), QStringLiteral("Give a file name."));
        return;
    }
    // The survey's own path goes to the write rule as an input. The format's missing extension is
    // added and the name is checked again (writableName).
    const QString target = FileChooser::writableName(
        this, kTitle, targetPath(), ExportController::missingExtension(format(), targetPath()),
        WriteGuard::Writes::Export, {m_controller.path()});
    // Empty when the rule refused the name (its box already shown) or the path was empty.
    if (target.isEmpty())
        return;
    ExportController::Outcome outcome;
    {
        // The busy cursor lasts only for the write, so it is gone before any box appears.
        const BusyCursor busy;
        outcome = m_controller.write(
            target, format(), georeference(),
            pictureSettings(m_host.mapControls(), m_pixels->value(),
                            palette().color(QPalette::Disabled, QPalette::WindowText).rgb()));
    }
    // The fields stay as typed, so that nothing is lost while the side file is mended.
    if (!outcome.error.isEmpty()) {
        // Cleared so that an earlier export's status does not stand beside this failure.
        m_status->clear();
        fail(QStringLiteral("The export to %1 was not written.").arg(target), outcome.error);
        return;
    }
    m_status->setText(outcome.status);
    // The export exists but the side file was left as it was, so the georeference note keeps its
    // earlier text.
    if (!outcome.unsavedGeoreference.isEmpty()) {
        Global::dialogs().message(
            this, kTitle,
            QStringLiteral("The export was written to %1, but the georeference was not saved "
                           "to %2:\n\n%3\n\nThe side file was not changed.")
                .arg(target, m_controller.sidePath(), outcome.unsavedGeoreference),
            UserDialogs::Icon::Warning, UserDialogs::Ok);
        return;
    }
    // write() may have changed what the side file holds, so the note is read again.
    m_geoNote->setText(m_controller.georeferenceNote());
}
