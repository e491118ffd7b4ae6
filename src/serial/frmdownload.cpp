#include "frmdownload.h"

#include "bytesource.h"
#include "clock.h"
#include "designfont.h"
#include "windowfont.h"
#include "downloadhost.h"
#include "downloadoutput.h"
#include "global.h"
#include "sessionstate.h"
#include "streamframing.h"
#include "userdialogs.h"

#include <QAbstractSlider>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QScreen>

#include <algorithm>

const QString kNotCleanlyReceived =
    QStringLiteral("File not cleanly received.\n\r\rClick OK to return to main "
                   "window.\n\rThen resend data.");

namespace {
// The hourglass for the length of a download; restoring twice is harmless.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    void restore()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
        m_set = false;
    }

private:
    bool m_set = true;
};

// A number as the logger's software wrote it into texts: a blank where a minus would be.
QString signedNumber(int n)
{
    return n >= 0 ? QLatin1Char(' ') + QString::number(n) : QString::number(n);
}

// Shows the output phases in the download window and fills the zoom window's report.
class WindowProgress final : public DownloadProgress
{
public:
    WindowProgress(frmDownload &window, DownloadHost &host, const std::function<void(int)> &show)
        : m_window(window), m_host(host), m_show(show)
    {
    }

    void setStatusText(const QString &text) override
    {
        m_window.RecordingText->setText(text);
        m_window.RecordingText->repaint();
    }
    void resetProgress(int maximum) override
    {
        m_window.ProgressBar1->setMaximum(maximum);
        m_window.ProgressBar1->setValue(0);
    }
    void setProgress(int value) override { m_show(value); }
    void startReport() override
    {
        const ZoomDownloadControls zoom = m_host.zoomControls();
        zoom.List1->clear();
        zoom.Sync->show();
        zoom.List1->hide();
    }
    void addReportItem(const QString &item) override { m_host.zoomControls().List1->addItem(item); }

private:
    frmDownload &m_window;
    DownloadHost &m_host;
    std::function<void(int)> m_show;
};
} // namespace

frmDownload::frmDownload(DownloadHost &host, ByteSource &port)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      m_host(host), m_port(port)
{
    setObjectName(QStringLiteral("frmDownload"));
    setWindowTitle(QStringLiteral("Download..."));
    setFixedSize(290, 156);
    useDesignFont(*this);

    RecordingText = new QLabel(this);
    RecordingText->setObjectName(QStringLiteral("RecordingText"));
    RecordingText->setGeometry(8, 8, 273, 57);
    RecordingText->setFrameStyle(QFrame::Box | QFrame::Plain);
    RecordingText->setAlignment(Qt::AlignCenter);
    RecordingText->setWordWrap(true);
    RecordingText->setFont(sansSerifFont(9.75, true));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(12, 72, 263, 23);
    ProgressBar1->setTextVisible(false);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(16, 104, 265, 41);
    Label2->setWordWrap(true);
    Label2->setText(QStringLiteral("Your survey results will be available on screen in less than 1 minute. "
                                   "In case of a problem refer to your users manual."));
}

void frmDownload::setProgressShown(int value)
{
    // The last read can carry the count a little past the maximum: show a full bar then.
    ProgressBar1->setValue(std::min(value, ProgressBar1->maximum()));
}

void frmDownload::DownLoad()
{
    SessionState &state = Global::state();
    UserDialogs &dialogs = Global::dialogs();

    ProgressBar1->setValue(0);
    ProgressBar1->setMaximum(StreamFraming::ReadStop);
    ProgressBar1->repaint();
    if (!isVisible()) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    show();
    repaint();

    const DownloadFileNames names = DownloadFileNames::fromDateTime(Global::clock().now(), state.monthNames);

    WaitCursor cursor;

    RecordingText->setText(QStringLiteral("Expect for Quorvane data via serial port ") +
                           signedNumber(state.portNumber));
    RecordingText->show();
    RecordingText->repaint();
    Label2->show();
    Label2->repaint();

    RecordingText->setText(QStringLiteral("Inputting data for output to disk as ") + names.surveyFile +
                           QLatin1Char(' '));
    RecordingText->repaint();

    m_portClosed = false;
    const ReceivedStream stream = receiveStream(m_port, [this](int receivedCount) {
        setProgressShown(receivedCount);
        QCoreApplication::processEvents();
        // A command may have closed the port and opened it again inside those events
        // (About, Select Port): the bytes sent meanwhile are lost, so the stream ends here.
        return !m_portClosed;
    });

    RecordingText->setText(QStringLiteral("Download finished - outputting raw data to disk as ") +
                           names.rawFile + QLatin1Char(' '));
    RecordingText->repaint();
    ProgressBar1->setValue(0);
    ProgressBar1->setMaximum(35000);

    const int dataStart = StreamFraming::findDataStart(stream.streamBuffer, state.downloadFormat);

    if (stream.timedOut || dataStart == 0) {
        cursor.restore();
        dialogs.beep();
        dialogs.message(m_host.mainWindow(), kProgramTitle, kNotCleanlyReceived, UserDialogs::Icon::Warning,
                        UserDialogs::Ok);
        hide();
        m_host.mainWindow()->repaint();
        m_host.PlotIt_Click();
        return;
    }

    auto fail = [&](const AppError &error) {
        cursor.restore();
        state.currentError = error;
        m_host.showErrorWindow();
        hide();
    };

    DownloadOutput output(stream, dataStart, names);
    WindowProgress progress(*this, m_host, [this](int value) { setProgressShown(value); });
    const AppError written = output.run(progress);
    if (written.isError()) {
        fail(written);
        return;
    }

    const int slot = state.activeSlot;
    if (slot < 0 || slot >= SessionState::SlotCount) {
        fail(makeError(SubscriptOutOfRange));
        return;
    }
    state.slotFilePath[size_t(slot)] = names.surveyFile;
    state.slotFileName[size_t(slot)] = names.surveyFile;

    hide();

    state.loadingFromDownload = 1;
    m_host.InputSamples();
    state.loadingFromDownload = 0;

    const AppError saved = m_host.SaveDefaults();
    if (saved.isError()) {
        // The new survey is already active and loaded into the grid. Ending here, as the
        // earlier failures do, would leave the map and Label6 showing the previous survey
        // over the new data; so report the settings file, then still show the survey.
        cursor.restore();
        state.currentError = saved;
        m_host.showErrorWindow();
    }
    m_host.RefreshIt_Click();

    m_host.setLabel6(QStringLiteral("Loaded disk file = ") + state.slotFileName[size_t(state.activeSlot)]);
}
