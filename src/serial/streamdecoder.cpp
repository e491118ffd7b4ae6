#include "streamdecoder.h"

namespace {
constexpr int Rows = 128;
constexpr int Columns = 128;

inline int byteAt(const QByteArray &b, int i)
{
    return uchar(b.constData()[i]);
}

// Decimal digits of x (with its minus sign) into buf, returning their count. The files
// hold 50,000 numbers; this keeps them free of allocations.
int formatNumber(char *buf, int x)
{
    char tmp[12];
    int n = 0;
    unsigned u = x < 0 ? 0u - unsigned(x) : unsigned(x);
    do {
        tmp[n++] = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    int len = 0;
    if (x < 0)
        buf[len++] = '-';
    while (n > 0)
        buf[len++] = tmp[--n];
    return len;
}

void appendPad3(QByteArray &out, int x)
{
    char buf[12];
    const int len = formatNumber(buf, x);
    out.append(buf, len);
    for (int n = len; n < 3; ++n)
        out += ' ';
}

void appendRight6(QByteArray &out, int x)
{
    char buf[12];
    const int len = formatNumber(buf, x) + 1; // with its leading blank
    for (int n = len; n < 6; ++n)
        out += ' ';
    out += ' ';
    out.append(buf, len - 1);
}
} // namespace

int SyncResult::reading(int column, int row) const
{
    const int k = 2 * row + 256 * column;
    return pairBuffer[size_t(k)] + 128 * (pairBuffer[size_t(k) + 1] & 127);
}

namespace StreamDecoder {

SyncResult checkSync(QByteArray &streamBuffer, int dataStart, const std::function<void(int)> &progress)
{
    SyncResult result;
    Q_ASSERT(dataStart >= 1);
    const int f = dataStart - 1;
    const int last = f + 32768; // fixed before the walk; corrections do not move it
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
            --i;
            const int q = (i - dataStart) / 2;
            const int column = q / 128;
            result.errors.append(SyncError{column, q - 128 * column});
        }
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
    QByteArray out = x >= 0 ? ' ' + QByteArray::number(x) : QByteArray::number(x);
    while (out.size() < 8)
        out += ' ';
    return out;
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
    QByteArray line;
    line.reserve(Columns * 9 + 8);
    for (int c = 0; c < Columns; ++c) {
        const int k = f + 2 * row + 256 * c;
        appendPad3(line, byteAt(streamBuffer, k + 1) & 127);
        line += ',';
        appendPad3(line, byteAt(streamBuffer, k));
        line += "*,";
    }
    line += "Row ";
    line += QByteArray::number(row);
    return line;
}

QByteArray rawLabelLine()
{
    QByteArray line;
    for (int n = 0; n < Columns - 1; ++n) {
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
    QByteArray line;
    line.reserve(Columns * 7 + 8);
    for (int c = 0; c < Columns; ++c) {
        appendRight6(line, result.reading(c, row));
        line += ',';
    }
    line += " Row ";
    line += QByteArray::number(row);
    return line;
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
    return pad8(e.column) + "  " + pad8(e.row);
}

QList<QByteArray> errorFileTrailer(int syncErrorCount, int receivedCount)
{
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
    return QString::fromLatin1(pad8(e.column) + ' ' + pad8(e.row));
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
