/*
 * A Tools window that writes the shown survey's one-page PDF report. Its widgets hold what the
 * user types and chooses, while ReportController reads the side files, checks, writes and saves
 * the header. refresh follows the host's shown survey through ShownSurvey and compares revisions.
 * A new revision reloads the file name and header, and otherwise only the summary is redone, so
 * typed fields survive. writeReport redoes the summary, gets a writable name, checks, writes under
 * a busy cursor, then saves a changed header and may open the file.
 */
#include "reportwindow.h"

#include "busycursor.h"
#include "filechooser.h"
#include "global.h"
#include "processpreview.h"
#include "reportheaderfields.h"
#include "secondviewchoice.h"
#include "urlopener.h"
#include "userdialogs.h"
#include "workbenchhost.h"

#include <QCheckBox>
#include <QComboBox>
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

// m_shown refers to the shared ShownSurvey when one is given, otherwise to this window's own
// m_ownShown. That member is declared before m_shown, so it exists when the reference is bound.
ReportWindow::ReportWindow(WorkbenchHost &host, UrlOpener &opener, QWidget *parent, ShownSurvey *shown)
    : ToolWindow(QStringLiteral("ReportWindow"), kTitle,
                 QStringLiteral("No survey is shown. Open one with File > Open and report on it here."),
                 QStringLiteral("writeReport"), parent),
      m_host(host), m_opener(opener), m_shown(shown ? *shown : m_ownShown)
{
    // The window takes the size its contents ask for and cannot be resized by hand.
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
    m_secondView = secondViewChoice(page);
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
    // Opening the written report is on by default.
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

    // Takes the shown survey as it stands now, so that the window starts filled; m_revision starts
    // at 0 until then.
    setSurvey();
}

void ReportWindow::refresh()
{
    // follow raises the revision only when the grid, path or slot differ. A refresh with an
    // unchanged survey therefore keeps what was typed and only rereads the side files for the
    // summary.
    m_shown.follow(m_host);
    if (m_revision != m_shown.revision())
        setSurvey();
    else
        showSummary();
}

void ReportWindow::setSurvey()
{
    m_revision = m_shown.revision();
    m_controller.setSurvey(m_shown.grid(), m_shown.path());
    m_status->clear();
    showEmpty(!m_controller.hasSurvey(), QFileInfo(m_controller.path()).fileName());
    if (!m_controller.hasSurvey())
        return;
    // The file name and header are replaced only for a new survey, never on a plain refresh.
    m_fileName->setText(m_controller.suggestedName());
    m_header->setHeader(m_controller.savedHeader());
    showSummary();
}

void ReportWindow::showSummary()
{
    if (m_controller.hasSurvey())
        m_summary->setText(m_controller.summary(m_host.mapControls()));
}

QString ReportWindow::targetPath() const
{
    return m_controller.targetPath(m_fileName->text());
}

void ReportWindow::browse()
{
    const QString path =
        FileChooser::choose(this, FileChooser::Mode::Save, QStringLiteral("Write report to"), targetPath(),
                            QStringLiteral("PDF files (*.pdf);;All files (*)"));
    // A cancelled chooser returns an empty path and leaves the typed name as it was.
    if (!path.isEmpty())
        m_fileName->setText(path);
}

void ReportWindow::writeReport()
{
    if (!m_controller.hasSurvey())
        return;
    // The summary is redone first, so the georeference and recipe that go on the page are the ones
    // the side files hold now.
    showSummary();
    if (targetPath().isEmpty()) {
        fail(QStringLiteral("No report was written."), QStringLiteral("Give a file name."));
        return;
    }
    const QString target = FileChooser::writableName(this, kTitle, targetPath(), QStringLiteral(".pdf"),
                                                     WriteGuard::Writes::Report, {m_controller.path()});
    // An empty name ends the write without a message.
    if (target.isEmpty())
        return;
    const QString what = QStringLiteral("The report %1 was not written.").arg(target);
    // The fields stay as typed, so that nothing is lost while the side file is mended.
    const ReportHeader header = m_header->header();
    // The check is made before writing, so a damaged side file or an overlong field stops the
    // report with nothing on disk.
    if (const QString problem = m_controller.problem(header); !problem.isEmpty()) {
        m_status->clear();
        fail(what, problem);
        return;
    }
    const std::optional<ViewMode> view = chosenSecondView(*m_secondView);
    QString error;
    {
        const BusyCursor busy;
        error = m_controller.write(target, header, m_host.shownSurveySlot(),
                                   pictureSettings(m_host.mapControls(), 4,
                                                   palette().color(QPalette::Disabled, QPalette::WindowText).rgb()),
                                   view);
    }
    if (!error.isEmpty()) {
        m_status->clear();
        fail(what, error);
        return;
    }
    m_status->setText(QStringLiteral("Written: %1").arg(target));
    // The header is saved only when it differs from the saved one, and only after the PDF was
    // written, so a failed report leaves the side file untouched.
    if (header != m_controller.savedHeader()) {
        if (const QString unsaved = m_controller.saveHeader(header); !unsaved.isEmpty()) {
            Global::dialogs().message(this, kTitle,
                                      QStringLiteral("The report was written to %1, but its header was not "
                                                     "saved to %2:\n\n%3\n\nThe side file was not changed.")
                                          .arg(target, m_controller.sidePath(), unsaved),
                                      UserDialogs::Icon::Warning, UserDialogs::Ok);
            // The viewer is not started after this warning; the report itself stays written.
            return;
        }
    }
    // A viewer that cannot be started only informs; the report counts as written.
    if (m_open->isChecked() && !m_opener.open(QUrl::fromLocalFile(target)))
        Global::dialogs().message(
            this, kTitle,
            QStringLiteral("The report was written to %1, but no viewer could be started "
                           "for it.")
                .arg(target),
            UserDialogs::Icon::Information, UserDialogs::Ok);
}
