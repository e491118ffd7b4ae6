#include "reportwindow.h"

#include "busycursor.h"
#include "filechooser.h"
#include "georeferencefile.h"
#include "global.h"
#include "mapcontrolstext.h"
#include "numberconv.h"
#include "ownfiles.h"
#include "processpreview.h"
#include "recipe.h"
#include "reportheaderfields.h"
#include "sidefiles.h"
#include "surveysource.h"
#include "surveyreport.h"
#include "urlopener.h"
#include "userdialogs.h"
#include "workbenchhost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("Report");
} // namespace

ReportWindow::ReportWindow(WorkbenchHost &host, UrlOpener &opener, QWidget *parent, ShownSurvey *shown)
    : ToolWindow(QStringLiteral("ReportWindow"), kTitle,
                 QStringLiteral("No survey is shown. Open one with File > Open and report on it here."),
                 QStringLiteral("writeReport"), parent),
      m_host(host), m_opener(opener), m_shown(shown ? *shown : m_ownShown)
{
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    emptyNote()->setFixedWidth(420);
    auto *body = new QVBoxLayout(content());
    body->setContentsMargins(0, 0, 0, 0);
    QWidget *const page = content();

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("File name"), page));
    m_fileName = new QLineEdit(page);
    m_fileName->setObjectName(QStringLiteral("fileName"));
    m_fileName->setMinimumWidth(340);
    auto *browse = new QPushButton(QStringLiteral("Browse..."), page);
    browse->setObjectName(QStringLiteral("browse"));
    fileRow->addWidget(m_fileName);
    fileRow->addWidget(browse);
    body->addLayout(fileRow);

    m_summary = new QLabel(page);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);
    m_summary->setFixedWidth(480);
    body->addWidget(m_summary);

    auto *viewRow = new QHBoxLayout;
    auto *viewLabel = new QLabel(QStringLiteral("Beside the map"), page);
    m_secondView = new QComboBox(page);
    m_secondView->setObjectName(QStringLiteral("secondView"));
    m_secondView->addItem(QStringLiteral("Nothing"));
    m_secondView->addItem(QStringLiteral("Relief"), int(ViewMode::Relief));
    m_secondView->addItem(QStringLiteral("Traces"), int(ViewMode::Traces));
    m_secondView->setToolTip(QStringLiteral("A second view of the survey beside the map, the same size"));
    viewLabel->setBuddy(m_secondView);
    viewRow->addWidget(viewLabel);
    viewRow->addWidget(m_secondView);
    viewRow->addStretch();
    body->addLayout(viewRow);

    auto *headerBox = new QGroupBox(QStringLiteral("Header of the page"), page);
    headerBox->setToolTip(QStringLiteral("Kept in the survey's NAME.geo.txt once the report is written"));
    auto *headerLayout = new QVBoxLayout(headerBox);
    m_header = new ReportHeaderFields(headerBox);
    headerLayout->addWidget(m_header);
    body->addWidget(headerBox);

    m_open =
        new QCheckBox(QStringLiteral("Open the report in the desktop's viewer once it is written"), page);
    m_open->setObjectName(QStringLiteral("openWhenWritten"));
    m_open->setChecked(true);
    body->addWidget(m_open);

    m_status = new QLabel(page);
    m_status->setObjectName(QStringLiteral("statusNote"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->addWidget(m_status);

    m_write = new QPushButton(QStringLiteral("Write report"), page);
    m_write->setObjectName(QStringLiteral("writeReport"));
    body->addWidget(m_write, 0, Qt::AlignRight);

    connect(browse, &QPushButton::clicked, this, &ReportWindow::browse);
    connect(m_write, &QPushButton::clicked, this, &ReportWindow::writeReport);

    setSurvey();
}

void ReportWindow::refresh()
{
    m_shown.follow(m_host);
    if (m_revision != m_shown.revision())
        setSurvey();
    else
        showSummary();
}

void ReportWindow::setSurvey()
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
    m_fileName->setText(besideSurvey(path, QStringLiteral(" report.pdf")));
    // The header is read here only: a refresh must not undo what is being typed.
    m_savedHeader = ReportHeader{};
    Georeference ignored;
    GeoreferenceFile().read(GeoreferenceFile::pathFor(path), ignored, &m_savedHeader);
    m_header->setHeader(m_savedHeader);
    showSummary();
}

void ReportWindow::showSummary()
{
    if (!m_haveSurvey)
        return;
    // The side files are read again each time: the export window may have changed them.
    m_geo = Georeference{};
    GeoreferenceFile side;
    const QString sidePath = GeoreferenceFile::pathFor(m_path);
    QString geoText;
    switch (side.read(sidePath, m_geo)) {
    case GeoreferenceFile::Status::Missing:
        geoText = QStringLiteral("a local grid of 1 m cells (no %1)").arg(QFileInfo(sidePath).fileName());
        break;
    case GeoreferenceFile::Status::Read:
        geoText = QStringLiteral("corner E %1, N %2, cells %3 by %4 m%5, from %6")
                      .arg(numberText(m_geo.originEasting), numberText(m_geo.originNorthing),
                           numberText(m_geo.cellH), numberText(m_geo.cellV),
                           m_geo.epsg ? QStringLiteral(", EPSG %1").arg(m_geo.epsg) : QString(),
                           QFileInfo(sidePath).fileName());
        break;
    case GeoreferenceFile::Status::Refused:
        geoText = QStringLiteral("a local grid of 1 m cells, because ") + side.error();
        break;
    }
    m_recipe.clear();
    if (const std::optional<Recipe> recipe = Recipe::load(sideFilePath(m_path, recipeSuffix())))
        m_recipe = recipe->text();
    const int steps = int(m_recipe.count(QLatin1Char('\n')));
    m_summary->setText(
        QStringLiteral("One A4 page: the picture, its colour bar, the statistics and the histogram.\n") +
        QStringLiteral("Colours: ") + mapControlsText(m_host.mapControls()) + QStringLiteral(".\n") +
        QStringLiteral("Georeference: ") + geoText + QStringLiteral(".\n") +
        (steps ? QStringLiteral("Processed survey: its recipe of %1 step(s) is listed.").arg(steps)
               : QStringLiteral("No recipe: the survey as read.")));
}

QString ReportWindow::targetPath() const
{
    const QString name = m_fileName->text().trimmed();
    return name.isEmpty() ? name : QDir(QFileInfo(m_path).path()).absoluteFilePath(name);
}

void ReportWindow::browse()
{
    const QString path =
        FileChooser::choose(this, FileChooser::Mode::Save, QStringLiteral("Write report to"), targetPath(),
                            QStringLiteral("PDF files (*.pdf);;All files (*)"));
    if (!path.isEmpty())
        m_fileName->setText(path);
}

void ReportWindow::writeReport()
{
    if (!m_haveSurvey)
        return;
    showSummary();
    if (targetPath().isEmpty()) {
        fail(QStringLiteral("No report was written."), QStringLiteral("Give a file name."));
        return;
    }
    const QString target = FileChooser::writableName(this, kTitle, targetPath(), QStringLiteral(".pdf"),
                                                     WriteGuard::Writes::Report, {m_path});
    if (target.isEmpty())
        return;
    const QString what = QStringLiteral("The report %1 was not written.").arg(target);
    // The fields stay as typed, so that nothing is lost while the side file is mended.
    if (const QString problem = SurveySource::sideFileProblem(m_path); !problem.isEmpty()) {
        m_status->clear();
        fail(what, problem);
        return;
    }
    const ReportHeader header = m_header->header();
    if (const QStringList problems = header.problems(); !problems.isEmpty()) {
        m_status->clear();
        fail(what, problems.join(QLatin1Char('\n')));
        return;
    }
    ReportInput input;
    input.header = header;
    input.grid = &m_grid;
    input.fileName = QFileInfo(m_path).fileName();
    input.slot = m_host.shownSurveySlot();
    input.geo = m_geo;
    input.recipe = m_recipe;
    input.picture = pictureSettings(m_host.mapControls(), 4,
                                    palette().color(QPalette::Disabled, QPalette::WindowText).rgb());
    input.date = QDate::currentDate();
    if (const QVariant view = m_secondView->currentData(); view.isValid())
        input.view = ViewMode(view.toInt());
    SurveyReport report(input);
    bool written = false;
    {
        const BusyCursor busy;
        written = report.write(target);
    }
    if (!written) {
        m_status->clear();
        fail(what, report.error());
        return;
    }
    m_status->setText(QStringLiteral("Written: %1").arg(target));
    if (header != m_savedHeader && !saveHeader(header, target))
        return;
    if (m_open->isChecked() && !m_opener.open(QUrl::fromLocalFile(target)))
        Global::dialogs().message(
            this, kTitle,
            QStringLiteral("The report was written to %1, but no viewer could be started "
                           "for it.")
                .arg(target),
            UserDialogs::Icon::Information, UserDialogs::Ok);
}

bool ReportWindow::saveHeader(const ReportHeader &header, const QString &target)
{
    // Only after the report, so that a failed report leaves the side file as it was.
    GeoreferenceFile side;
    const QString sidePath = GeoreferenceFile::pathFor(m_path);
    Georeference geo;
    ReportHeader before;
    if (side.read(sidePath, geo, &before) == GeoreferenceFile::Status::Refused ||
        !side.write(sidePath, geo, header)) {
        Global::dialogs().message(this, kTitle,
                                  QStringLiteral("The report was written to %1, but its header was not "
                                                 "saved to %2:\n\n%3\n\nThe side file was not changed.")
                                      .arg(target, sidePath, side.error()),
                                  UserDialogs::Icon::Warning, UserDialogs::Ok);
        return false;
    }
    m_savedHeader = header;
    return true;
}
