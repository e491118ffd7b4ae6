/*
 * Turns the 32768 data bytes that follow the header tag into a grid of 128 columns by 128 rows of
 * 14-bit readings, and builds the text lines of the raw, survey and error files and the zoom
 * report. checkSync walks the stream in byte pairs, clears the positions it takes and fills
 * SyncResult.pairBuffer, which reading() indexes and surveyFileLine prints. All numbers are
 * written by small writers into fixed char arrays; each writer returns the position just after its
 * text, so calls chain. The QByteArray and append forms are thin wrappers over them.
 */
#include "streamdecoder.h"

namespace {
constexpr int Columns = 128;

inline int byteAt(const QByteArray &b, int i)
{
    return uchar(b.constData()[i]);
}

// Characters of x in decimal, with its minus sign.
int numberLength(int x)
{
    // Negating in unsigned keeps the most negative int representable. For example, -305 starts at
    // len 2 for the sign and one digit, grows at 305 and at 30, and ends at 4 for "-305".
    unsigned u = x < 0 ? 0u - unsigned(x) : unsigned(x);
    int len = x < 0 ? 2 : 1;
    for (; u >= 10; u /= 10)
        ++len;
    return len;
}

// Decimal digits of x (with its minus sign) into buf, returning their count. The files
// hold 50,000 numbers; this keeps them free of allocations and of scratch buffers.
int formatNumber(char *buf, int x)
{
    const int len = numberLength(x);
    unsigned u = x < 0 ? 0u - unsigned(x) : unsigned(x);
    // Digits are produced lowest first, so they are written backwards from the end of the field.
    char *p = buf + len;
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (x < 0)
        buf[0] = '-';
    return len;
}

// The padded forms are written straight into a line's characters: a download writes 32768
// of them, and growing a QByteArray a character at a time was most of the cost.
char *putPad3(char *p, int x)
{
    const int len = formatNumber(p, x);
    for (int n = len; n < 3; ++n)
        p[n] = ' ';
    // A number longer than 3 characters is not cut: 1234 takes 4 characters and the writer moves
    // on by 4.
    return p + (len < 3 ? 3 : len);
}

char *putRight6(char *p, int x)
{
    // There is always at least one leading blank. For 5 (length 1) the loop writes 4 blanks and
    // the extra blank makes 5, which gives "     5". For 16383 (length 5) only the extra blank is
    // written.
    for (int n = numberLength(x) + 1; n < 6; ++n)
        *p++ = ' ';
    *p++ = ' ';
    return p + formatNumber(p, x);
}

// Sign place (blank or minus), digits, blanks up to 8.
char *putPad8(char *p, int x)
{
    char *const start = p;
    if (x >= 0)
        *p++ = ' ';
    p += formatNumber(p, x);
    while (p - start < 8)
        *p++ = ' ';
    return p;
}

// The two numbers of a sync error with the given separator between them.
int putSyncError(char *p, const SyncError &e, const char *separator)
{
    char *const start = p;
    p = putPad8(p, e.column);
    while (*separator)
        *p++ = *separator++;
    p = putPad8(p, e.row);
    // The result fits the 40-byte buffers of the callers: each number takes at most 12 characters,
    // and the separators used are 1 or 2.
    return int(p - start);
}

void appendPad3(QByteArray &out, int x)
{
    char buf[16];
    out.append(buf, putPad3(buf, x) - buf);
}

void appendRight6(QByteArray &out, int x)
{
    char buf[16];
    out.append(buf, putRight6(buf, x) - buf);
}
} // namespace

int SyncResult::reading(int column, int row) const
{
    // Each column holds 128 pairs, so 256 entries. Row r of column c starts at entry 2r + 256c.
    // With lo 5 and hi 3 the reading is 5 + 128*3 = 389.
    const int k = 2 * row + 256 * column;
    return pairBuffer[size_t(k)] + 128 * (pairBuffer[size_t(k) + 1] & 127);
}

namespace StreamDecoder {

SyncResult checkSync(QByteArray &streamBuffer, int dataStart, const std::function<void(int)> &progress)
{
    SyncResult result;
    Q_ASSERT(dataStart >= 1);
    // f is the 0-based index of the first data byte. The walk is inclusive of last, so it covers
    // at least 16385 pairs.
    const int f = dataStart - 1;
    const int last = f + 32768; // fixed before the walk; corrections do not move it
    // The zero padding keeps s[i + 1] inside the buffer when i reaches last.
    if (streamBuffer.size() < last + 2)
        streamBuffer.append(QByteArray(last + 2 - streamBuffer.size(), '\0'));
    char *s = streamBuffer.data();
    for (int i = f; i <= last; i += 2) {
        if (progress && i % 100 == 0)
            progress(i);
        int lo = uchar(s[i]);
        int hi = uchar(s[i + 1]);
        s[i] = 0;
        s[i + 1] = 0;
        if ((lo & 128) == 128) {
            lo = 0;
            hi = 0;
            // With i one lower, the loop's += 2 moves the walk on by only one byte. The error
            // position is taken from that lowered i: with dataStart 22, a bad byte at i = 279
            // gives q = 128, so column 1 and row 0.
            --i;
            const int q = (i - dataStart) / 2;
            const int column = q / 128;
            result.errors.append(SyncError{column, q - 128 * column});
        }
        // Extra pairs that come from errors can push past PairLimit; those pairs are walked but
        // not stored.
        if (result.outputIndex < SyncResult::PairLimit) {
            result.pairBuffer[size_t(result.outputIndex)] = qint16(lo);
            result.pairBuffer[size_t(result.outputIndex) + 1] = qint16(hi);
            result.outputIndex += 2;
        }
    }
    return result;
}

QByteArray pad3(int x)
{
    QByteArray out;
    appendPad3(out, x);
    return out;
}

QByteArray pad8(int x)
{
    char buf[16];
    return QByteArray(buf, putPad8(buf, x) - buf);
}

QByteArray right6(int x)
{
    QByteArray out;
    appendRight6(out, x);
    return out;
}

QByteArray rawFileLine(const QByteArray &streamBuffer, int dataStart, int row)
{
    const int f = dataStart - 1;
    // Each column takes at most 9 characters: "127," then up to 3 digits and "*,". The 16 spare
    // bytes hold "Row " and the row.
    char text[Columns * 9 + 16]; // "127,255*," a column (bytes), then "Row " and the row
    char *p = text;
    for (int c = 0; c < Columns; ++c) {
        const int k = f + 2 * row + 256 * c;
        // The bytes are read as they stand in streamBuffer. checkSync zeroes the positions it
        // takes, so a line built after it has run on the same buffer shows zeros.
        p = putPad3(p, byteAt(streamBuffer, k + 1) & 127);
        *p++ = ',';
        p = putPad3(p, byteAt(streamBuffer, k));
        *p++ = '*';
        *p++ = ',';
    }
    for (const char ch : {'R', 'o', 'w', ' '})
        *p++ = ch;
    p += formatNumber(p, row);
    return QByteArray(text, p - text);
}

QByteArray rawLabelLine()
{
    QByteArray line;
    for (int n = 0; n < Columns - 1; ++n) {
        // With n = 0 this gives "COL 0   ,": the pad3 field, then a blank and the comma. The last
        // column has no comma.
        line += "COL ";
        appendPad3(line, n);
        line += " ,";
    }
    line += "COL ";
    appendPad3(line, Columns - 1);
    return line;
}

QByteArray rawFooterLine()
{
    return QByteArrayLiteral(" Bytes in order of MSB comma LSB *. Max value of any byte 127.");
}

QByteArray surveyFileLine(const SyncResult &result, int row)
{
    // An int in the right6 form takes at most 12 characters, and the comma makes 13.
    char text[Columns * 13 + 16]; // room for any int a column, then " Row " and the row
    char *p = text;
    for (int c = 0; c < Columns; ++c) {
        p = putRight6(p, result.reading(c, row));
        *p++ = ',';
    }
    for (const char ch : {' ', 'R', 'o', 'w', ' '})
        *p++ = ch;
    p += formatNumber(p, row);
    return QByteArray(text, p - text);
}

QByteArray surveyLabelLine()
{
    QByteArray line;
    for (int n = 0; n < Columns - 1; ++n) {
        line += "COL";
        appendPad3(line, n);
        line += ',';
    }
    line += "COL";
    appendPad3(line, Columns - 1);
    return line;
}

QList<QByteArray> errorFileHeader()
{
    return {QByteArrayLiteral("Sync errors found and corrected"), QByteArrayLiteral("Sync"),
            QByteArrayLiteral("corrections"),
            QByteArrayLiteral("Col Row (if nothing follows, then no synch errors detected)")};
}

QByteArray errorFileLine(const SyncError &e)
{
    char buf[40];
    return QByteArray(buf, putSyncError(buf, e, "  "));
}

QList<QByteArray> errorFileTrailer(int syncErrorCount, int receivedCount)
{
    // With errors, the blank line is followed by the byte count; without errors, it is followed by
    // the no-errors sentence instead.
    if (syncErrorCount != 0)
        return {QByteArray(), "Bytes received = " + QByteArray::number(receivedCount)};
    return {QByteArray(), QByteArrayLiteral("No synch errors detected.")};
}

QStringList reportHeader()
{
    return {QStringLiteral("Sync"), QStringLiteral("corrections"), QStringLiteral("Col Row")};
}

QString reportItem(const SyncError &e)
{
    char buf[40];
    // The report uses one blank between column and row, while the error file line uses two.
    return QString::fromLatin1(buf, putSyncError(buf, e, " "));
}

QStringList reportTrailer(int syncErrorCount, int receivedCount)
{
    QStringList items;
    if (syncErrorCount == 0)
        items << QString() << QStringLiteral("None");
    items << QString() << QStringLiteral("Bytes")
          << QStringLiteral("input ") + QString::number(receivedCount);
    return items;
}

QStringList reportList(const SyncResult &result, int receivedCount)
{
    QStringList items = reportHeader();
    for (const SyncError &e : result.errors)
        items << reportItem(e);
    items << reportTrailer(result.syncErrorCount(), receivedCount);
    return items;
}

} // namespace StreamDecoder
