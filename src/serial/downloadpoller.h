#pragma once

#include <memory>

class ByteSource;
class DownloadHost;
class frmDownload;

// The handler of the main window's tmrScanForData: polls the port and runs a download
// when the instrument has begun to send. Owns the download window, created at the first
// download and kept.
class DownloadPoller
{
public:
    DownloadPoller(DownloadHost &host, ByteSource &port);
    ~DownloadPoller();

    // The Timer event of tmrScanForData.
    void tmrScanForData_Timer();

    // To be called whenever the port is closed (CloseSerialPort), so that a download never
    // goes on reading after the port was closed and opened again under it.
    void portClosed();

    bool isDownloading() const { return m_downloading; }
    frmDownload *window() const { return m_window.get(); }

    static constexpr int TickBarLength = 30;

private:
    DownloadHost &m_host;
    ByteSource &m_port;
    std::unique_ptr<frmDownload> m_window;
    bool m_downloading = false;
};
