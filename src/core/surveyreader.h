#pragma once

#include "errorcodes.h"
#include "surveygrid.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>

// Reads a survey text file into a SurveyGrid, step by step, so that the caller can show
// its own prompt on a failure and repeat the failed step (Retry) or give up.
// It never opens a message box and never clears the grid: it writes only the positions
// that the file's lines and fields reach.
//
// Lines end at CR, CR LF or LF; bytes are Latin-1. At most 129 lines of 129 fields are
// stored. Memory stays bounded whatever the input: the file is read in fixed chunks, a
// line's fields are stored as they end, the rest of a line past its 129th field is
// skipped, and a field is read from its first FieldLimit bytes.
class SurveyReader
{
public:
    enum class Status
    {
        Ok,       // the step succeeded; call readNextLine() again
        Finished, // end of file or 129 lines read; the file is closed
        Overflow, // a number too large; overflowMessage() holds the text to show; file closed
        Failed,   // error() holds the failure; isDriveNotReady(error().code) means Retry/Cancel
    };

    static constexpr int MaxLines = SurveyGrid::Size;
    static constexpr int MaxFields = SurveyGrid::Size;
    static constexpr int FieldLimit = 65536;

    SurveyReader(SurveyGrid &grid, int activeSlot);
    ~SurveyReader();

    SurveyReader(const SurveyReader &) = delete;
    SurveyReader &operator=(const SurveyReader &) = delete;

    // Opens the file; on Failed it may be called again (Retry). In slot 0 a survey with
    // NAME.recipe.txt beside it is read as plain numbers, as every other slot reads.
    Status open(const QString &path);
    // Reads from a device that the caller has opened and keeps until the reader is done
    // (a buffer in memory, for tests and fuzzing). A failed read of it is code 57.
    Status open(QIODevice *device);
    // Reads and stores one line. On Failed nothing of the line is stored yet, and calling
    // it again goes on from where the failed read stopped.
    Status readNextLine();
    void close();

    const AppError &error() const { return m_error; }
    QString overflowMessage() const { return m_overflowMessage; }
    int linesRead() const { return m_linesRead; }

    // Opens, reads every line and closes; stops at the first failure (no retry).
    Status readAll(const QString &path);

    // The message shown when a field is too large; valueText is the number being unpacked
    // (for a number too large for a double, the number as the file writes it).
    static QString overflowText(const QString &valueText);

private:
    enum class FieldResult
    {
        Stored,
        LineFull,
        Overflow
    };

    void restart();
    bool fillChunk(); // false on a read failure
    FieldResult takeField(const char *begin, const char *end);
    void storeRow();
    Status endLine();
    Status overflow(); // stores the fields before the bad one and closes

    SurveyGrid &m_grid;
    const int m_activeSlot;
    bool m_packed; // slot 0 unpacks, except a processed survey (a recipe beside it)
    QFile m_file;
    QIODevice *m_source = nullptr; // m_file or the caller's device while one is open
    AppError m_error;
    QString m_overflowMessage;
    int m_linesRead = 0;

    QByteArray m_chunk;
    qint64 m_chunkPos = 0;
    qint64 m_chunkLen = 0;
    bool m_atEnd = false;

    // The line being read: its stored readings, the text of an unfinished field that
    // straddles two chunks, and whether the line has begun or its tail is being skipped.
    std::array<double, MaxFields> m_row{};
    int m_fieldCount = 0;
    QByteArray m_field;
    bool m_lineStarted = false;
    bool m_skippingTail = false;
    bool m_skipLineFeed = false; // the previous line ended with CR; a LF right after it belongs to it
};
