#pragma once

#include "errorcodes.h"
#include "surveygrid.h"

#include <QFile>
#include <QString>

// Reads a survey text file into a SurveyGrid, step by step, so that the caller can show
// its own prompt on a failure and repeat the failed step (Retry) or give up.
// It never opens a message box.
class SurveyReader
{
public:
    enum class Status {
        Ok,        // the step succeeded; call readNextLine() again
        Finished,  // end of file or 129 lines read; the file is closed
        Overflow,  // a number too large; overflowMessage() holds the text to show
        Failed,    // error() holds the failure; isDriveNotReady(error().code) means Retry/Cancel
    };

    SurveyReader(SurveyGrid &grid, int activeSlot);
    ~SurveyReader();

    Status open(const QString &path);
    Status readNextLine();
    void close();

    const AppError &error() const { return m_error; }
    QString overflowMessage() const { return m_overflowMessage; }
    int linesRead() const { return m_linesRead; }

    // Opens, reads every line and closes; stops at the first failure (no retry).
    Status readAll(const QString &path);

    // The message shown when a field is too large; valueText is the number being unpacked.
    static QString overflowText(const QString &valueText);

private:
    SurveyGrid &m_grid;
    int m_activeSlot;
    QFile m_file;
    AppError m_error;
    QString m_overflowMessage;
    int m_linesRead = 0;
};
