#pragma once

#include <QWidget>

class ByteSource;
class DownloadHost;
class QLabel;
class QProgressBar;

// The window shown while a survey comes in; DownLoad receives, checks and stores it.
class frmDownload final : public QWidget
{
    Q_OBJECT

public:
    frmDownload(DownloadHost &host, ByteSource &port);

    // Receives one stream and, when it arrived cleanly, writes the three files and makes the
    // new survey the active one. Returns when the download has ended, whatever the outcome.
    void DownLoad();

    // The serial port has been closed: a running reception ends as on a gap.
    void portClosed() { m_portClosed = true; }

    QLabel *RecordingText = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *Label2 = nullptr;

private:
    void setProgressShown(int value);

    DownloadHost &m_host;
    ByteSource &m_port;
    bool m_portClosed = false;
};

// Text of the refusal box, line breaks as the logger's software always showed them.
extern const QString kNotCleanlyReceived;
