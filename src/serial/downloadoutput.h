#pragma once

#include "errorcodes.h"
#include "safefile.h"
#include "streamdecoder.h"
#include "streamframing.h"

#include <QDateTime>
#include <QString>

#include <array>

// Names of the three files of one download, from the time it began.
struct DownloadFileNames
{
    QString stamp;      // "25Dec26 14-03-59"
    QString surveyFile; // "Imaging 25Dec26 14-03-59.txt"
    QString rawFile;    // "ImagingOrigData25Dec26 14-03-59.txt"
    QString errorFile;  // "ImagingInputErrors25Dec26 14-03-59.txt"

    static DownloadFileNames fromStamp(const QString &stamp);
    // monthNames holds "Jan".."Dec" at positions 1..12 (an empty entry falls back to them).
    static DownloadFileNames fromDateTime(const QDateTime &when, const std::array<QString, 13> &monthNames);
    static QString stampOf(const QDateTime &when, const std::array<QString, 13> &monthNames);
};

// What the output phases show while they run: the download window's status text and
// progress bar, and the zoom window's report list. Every call has a do-nothing default.
class DownloadProgress
{
public:
    virtual ~DownloadProgress() = default;
    virtual void setStatusText(const QString &) {}
    // Value 0 and the given maximum.
    virtual void resetProgress(int) {}
    virtual void setProgress(int) {}
    // Clears the report list and shows the button that opens it (the list stays hidden).
    virtual void startReport() {}
    virtual void addReportItem(const QString &) {}
};

// The three output phases of a download: the raw file, the synchronisation check with its
// error file and report, and the survey file. Each returns the first failure to create or
// write its file. A file is written whole or not at all (a full disk never leaves a short
// file, nor replaces an older file of the same name); the files of earlier phases stay.
class DownloadOutput
{
public:
    // folder is where the files go; empty means the working directory.
    DownloadOutput(const ReceivedStream &stream, int dataStart, const DownloadFileNames &names,
                   const QString &folder = QString());

    // Writes one whole file; SafeFile::write unless a test keeps the files in memory.
    using FileWriter = AppError (*)(const QString &path, const QByteArray &bytes);
    void setFileWriter(FileWriter writer) { m_writer = writer; }

    AppError writeRawFile(DownloadProgress &progress);
    AppError checkSync(DownloadProgress &progress);
    AppError writeSurveyFile(DownloadProgress &progress);
    // The three phases in order, up to the first failure.
    AppError run(DownloadProgress &progress);

    const SyncResult &syncResult() const { return m_sync; }
    QStringList reportList() const { return StreamDecoder::reportList(m_sync, m_receivedCount); }
    QString pathOf(const QString &fileName) const;

private:
    QByteArray m_stream;
    int m_receivedCount;
    int m_dataStart;
    DownloadFileNames m_names;
    QString m_folder;
    SyncResult m_sync;
    FileWriter m_writer = &SafeFile::write;
};
