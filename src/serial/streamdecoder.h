#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One synchronisation error as the check reports it.
struct SyncError
{
    int column = 0;
    int row = 0;

    bool operator==(const SyncError &o) const { return column == o.column && row == o.row; }
};

// Result of the synchronisation check: the corrected byte pairs and the errors found.
struct SyncResult
{
    static constexpr int PairBufferSize = 34001;
    static constexpr int PairLimit = 33000; // pairs stop being stored at this index

    std::vector<qint16> pairBuffer = std::vector<qint16>(PairBufferSize, 0);
    int outputIndex = 0;
    QList<SyncError> errors;

    int syncErrorCount() const { return int(errors.size()); }
    // Reading of column c, row r of the corrected grid, 0..16383.
    int reading(int column, int row) const;
};

// Turns the 32768 data bytes after the header tag into readings, and writes the texts of
// the raw, error and survey files. Every routine works on bytes in memory.
namespace StreamDecoder {

// The walk over the stream, as the logger's own software did it: a first byte with bit 7
// set is an error; its pair is stored as 0 and the walk resumes one position earlier. The
// stream positions taken are cleared, so streamBuffer is changed. progress sees every
// position that is a multiple of 100.
SyncResult checkSync(QByteArray &streamBuffer, int dataStart,
                     const std::function<void(int position)> &progress = {});

// "0  ", "127": decimal text padded with blanks to 3.
QByteArray pad3(int x);
// " 2      ", "-1      ": sign place (blank or minus), digits, blanks up to 8.
QByteArray pad8(int x);
// "     5", " 16383": blank and digits right-aligned in 6.
QByteArray right6(int x);

// One line of the raw file (without line end): row r of the stream as received, second
// byte (7 bits) before first byte, then "Row" and the row label.
QByteArray rawFileLine(const QByteArray &streamBuffer, int dataStart, int row);
QByteArray rawLabelLine();  // "COL 0   ,COL 1   ,...COL 127"
QByteArray rawFooterLine(); // " Bytes in order of MSB comma LSB *. Max value of any byte 127."

// One line of the survey file (without line end) and its column label line.
QByteArray surveyFileLine(const SyncResult &result, int row);
QByteArray surveyLabelLine(); // "COL0  ,COL1  ,...COL127"

// The lines of the error file as they are written.
QList<QByteArray> errorFileHeader();
QByteArray errorFileLine(const SyncError &e);
QList<QByteArray> errorFileTrailer(int syncErrorCount, int receivedCount);

// The zoom window's report list after a download, top to bottom.
QStringList reportHeader();
QString reportItem(const SyncError &e);
QStringList reportTrailer(int syncErrorCount, int receivedCount);
QStringList reportList(const SyncResult &result, int receivedCount);

} // namespace StreamDecoder
