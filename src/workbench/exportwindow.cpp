#include "exportwindow.h"

#include "busycursor.h"
#include "filechooser.h"
#include "georeferencecheck.h"
#include "georeferenceeditor.h"
#include "georeferencefile.h"
#include "georeferencefit.h"
#include "global.h"
#include "mapcontrolstext.h"
#include "ownfiles.h"
#include "processpreview.h"
#include "rangespinbox.h"
#include "recipe.h"
#include "sidefiles.h"
#include "surveysource.h"
#include "userdialogs.h"
#include "workbenchhost.h"

#include <QComboBox>
#include <QDir>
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

#include <algorithm>
#include <cmath>

namespace {
const QString kTitle = QStringLiteral("Export");

struct FormatEntry
{
    ExportFormat format;
    const char *caption;
    const char *extension;
};
const FormatEntry kFormats[] = {
    {ExportFormat::GeoTiff, "GeoTIFF of the readings (.tif)", ".tif"},
    {ExportFormat::AsciiGrid, "ASCII grid (.asc)", ".asc"},
    {ExportFormat::SurferText, "Surfer text grid (.grd)", ".grd"},
    {ExportFormat::SurferBinary, "Surfer binary grid (.grd)", ".grd"},
    {ExportFormat::Xyz, "XYZ points (.xyz)", ".xyz"},
    {ExportFormat::Csv, "CSV table (.csv)", ".csv"},
    {ExportFormat::Png, "PNG picture with world file (.png)", ".png"},
    {ExportFormat::PictureTiff, "GeoTIFF picture (.tif)", ".tif"},
    {ExportFormat::Kmz, "KMZ picture for Google Earth (.kmz)", ".kmz"},
};
} // namespace

ExportWindow::ExportWindow(WorkbenchHost &host, QWidget *parent, ShownSurvey *shown)
    : ToolWindow(QStringLiteral("ExportWindow"), kTitle,
                 QStringLiteral("No survey is shown. Open one with File > Open and export it here."),
                 QStringLiteral("export"), parent),
      m_host(host), m_shown(shown ? *shown : m_ownShown)
{
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    emptyNote()->setFixedWidth(420);
    QWidget *const page = content();
    auto *body = new QVBoxLayout(page);
    body->setContentsMargins(0, 0, 0, 0);

    auto *output = new QFormLayout;
    m_format = new QComboBox(page);
    m_format->setObjectName(QStringLiteral("format"));
    for (const FormatEntry &f : kFormats)
        m_format->addItem(QString::fromLatin1(f.caption), int(f.format));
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
    m_points = new QTableWidget(4, 4, pointsBox);
    m_points->setObjectName(QStringLiteral("controlPoints"));
    m_points->setHorizontalHeaderLabels(
        {QStringLiteral("H"), QStringLiteral("V"), QStringLiteral("Easting"), QStringLiteral("Northing")});
    m_points->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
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

    setSurvey();
}

QString ExportWindow::formatExtension(const QString &name) const
{
    for (const FormatEntry &entry : kFormats)
        if (entry.format == format()) {
            const QString extension = QLatin1String(entry.extension);
            // ".tiff" is a GeoTIFF's name too.
            if (extension == QLatin1String(".tif") &&
                name.endsWith(QLatin1String(".tiff"), Qt::CaseInsensitive))
                return QString();
            return extension;
        }
    return QString();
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
    if (m_revision != m_shown.revision())
        setSurvey();
    showPictureNote();
}

void ExportWindow::setSurvey()
{
    m_revision = m_shown.revision();
    m_grid = m_shown.grid();
    const QString path = m_shown.path();
    m_path = path;
    m_haveSurvey = !path.isEmpty();
    m_status->clear();
    showEmpty(!m_haveSurvey, QFileInfo(path).fileName());
    if (!m_haveSurvey)
        return;

    m_savedGeo = Georeference{};
    GeoreferenceFile side;
    const QString sidePath = GeoreferenceFile::pathFor(path);
    switch (side.read(sidePath, m_savedGeo)) {
    case GeoreferenceFile::Status::Missing:
        m_geoNote->setText(
            QStringLiteral(
                "No %1 yet: a local grid of 1 m cells, north up. An export keeps what you set here.")
                .arg(QFileInfo(sidePath).fileName()));
        break;
    case GeoreferenceFile::Status::Read:
        m_geoNote->setText(
            QStringLiteral("From %1; an export keeps changes there.").arg(QFileInfo(sidePath).fileName()));
        break;
    case GeoreferenceFile::Status::Refused:
        m_geoNote->setText(side.error() +
                           QStringLiteral(" The defaults are shown; nothing is exported until the "
                                          "file is mended or removed."));
        break;
    }
    setGeoreference(m_savedGeo);
    // A new survey gets a name beside it, not beside the one before.
    m_fileName->clear();
    formatChanged();
}

void ExportWindow::formatChanged()
{
    const ExportFormat f = format();
    m_pixels->setEnabled(SurveyExporter::isPicture(f));
    if (!m_haveSurvey)
        return;
    QString extension;
    for (const FormatEntry &e : kFormats)
        if (e.format == f)
            extension = QString::fromLatin1(e.extension);
    const QString current = m_fileName->text().trimmed();
    if (current.isEmpty()) {
        m_fileName->setText(besideSurvey(m_path, extension));
    } else {
        // Keep the name the user gave; only the extension follows the format.
        const QFileInfo info(current);
        m_fileName->setText(QDir(info.path()).filePath(info.completeBaseName() + extension));
    }
    showPictureNote();
}

void ExportWindow::showPictureNote()
{
    if (!m_haveSurvey)
        return;
    const QString colours = QStringLiteral("Coloured as the main map shows it now: ") +
                            mapControlsText(m_host.mapControls()) + QLatin1Char('.');
    m_pictureNote->setText(SurveyExporter::isPicture(format())
                               ? colours
                               : QStringLiteral("Only the picture formats use these. ") + colours);
}

void ExportWindow::placeByControlPoints()
{
    std::vector<ControlPoint> points;
    for (int row = 0; row < m_points->rowCount(); ++row) {
        double values[4];
        int filled = 0;
        for (int column = 0; column < 4; ++column) {
            const QTableWidgetItem *item = m_points->item(row, column);
            bool ok = false;
            values[column] = item ? item->text().trimmed().toDouble(&ok) : 0;
            filled += ok && std::isfinite(values[column]);
        }
        if (filled == 4)
            points.push_back({values[0], values[1], values[2], values[3]});
    }
    const GeoreferenceFit fit(points, georeference(), false);
    if (!fit.isValid()) {
        fail(QStringLiteral("The survey was not placed."),
                    fit.error() + QStringLiteral(" A row counts when it holds all four numbers."));
        return;
    }
    setGeoreference(fit.georeference());
    const QString unit = GeoreferenceCheck(fit.georeference()).unit();
    m_pointsNote->setText((fit.report(unit) + fit.warnings(unit)).join(QLatin1Char('\n')));
}

QString ExportWindow::targetPath() const
{
    const QString name = m_fileName->text().trimmed();
    if (name.isEmpty())
        return name;
    // A bare name goes beside the survey, not into the program's working folder.
    return QDir(QFileInfo(m_path).path()).absoluteFilePath(name);
}

void ExportWindow::browse()
{
    const QString path = FileChooser::choose(this, FileChooser::Mode::Save, QStringLiteral("Export to"),
                                             targetPath(), QStringLiteral("All files (*)"));
    if (!path.isEmpty())
        m_fileName->setText(path);
}

void ExportWindow::exportSurvey()
{
    if (!m_haveSurvey)
        return;
    if (targetPath().isEmpty()) {
        fail(QStringLiteral("Nothing was exported."),
                    QStringLiteral("Give a file name."));
        return;
    }
    const QString target = FileChooser::writableName(
        this, kTitle, targetPath(), formatExtension(targetPath()), WriteGuard::Writes::Export, {m_path});
    if (target.isEmpty())
        return;
    const QString what = QStringLiteral("The export to %1 was not written.").arg(target);
    // The fields stay as typed, so that nothing is lost while the side file is mended.
    if (const QString problem = SurveySource::sideFileProblem(m_path); !problem.isEmpty()) {
        m_status->clear();
        fail(what, problem);
        return;
    }

    ExportSource source;
    source.grid = &m_grid;
    source.geo = georeference();
    source.sourceName = QFileInfo(m_path).fileName();
    if (const std::optional<Recipe> recipe = Recipe::load(sideFilePath(m_path, recipeSuffix())))
        source.recipe = recipe->text();
    source.picture = pictureSettings(m_host.mapControls(), m_pixels->value(),
                                     palette().color(QPalette::Disabled, QPalette::WindowText).rgb());
    SurveyExporter exporter;
    bool written = false;
    {
        const BusyCursor busy;
        written = exporter.write(source, format(), target);
    }
    if (!written) {
        m_status->clear();
        fail(what, exporter.error());
        return;
    }
    QStringList done = {QStringLiteral("Written: %1").arg(target)};
    done += exporter.notes();
    m_status->setText(done.join(QLatin1Char('\n')));

    if (source.geo == m_savedGeo)
        return;
    // Only after the export, so that a failed export leaves the side file as it was.
    GeoreferenceFile side;
    const QString sidePath = GeoreferenceFile::pathFor(m_path);
    if (!side.write(sidePath, source.geo)) {
        Global::dialogs().message(
            this, kTitle,
            QStringLiteral("The export was written to %1, but the georeference was not saved "
                           "to %2:\n\n%3\n\nThe side file was not changed.")
                .arg(target, sidePath, side.error()),
            UserDialogs::Icon::Warning, UserDialogs::Ok);
        return;
    }
    m_savedGeo = source.geo;
    m_geoNote->setText(QStringLiteral("Saved to %1.").arg(QFileInfo(sidePath).fileName()));
}
