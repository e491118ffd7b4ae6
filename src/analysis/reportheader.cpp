/*
 * Checks a report header's fields and reads and writes them as key-value lines. text writes each
 * field that is given as its key, a space and the value, with backslashes and line breaks escaped.
 * read splits a line at its first white space and refuses a repeated key. It then parses the date,
 * or unescapes the text and checks that field alone with problems. seen carries the keys read so
 * far, so the same set must be passed for every line of one header.
 */
#include "reportheader.h"

namespace {
const char *const kKeys[] = {"site", "client", "surveyor", "surveyed", "notes"};

// Works on UTF-8 bytes. Backslashes are doubled, so a text holding a backslash and an "n" is
// written as three bytes and reads back as those two characters, not as a line break.
QByteArray escaped(const QString &text)
{
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// False on a backslash that starts no known escape.
bool unescaped(const QByteArray &text, QString &out)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        // A backslash as the last byte has nothing to escape and fails the whole value.
        if (++i >= text.size())
            return false;
        if (text[i] == 'n')
            bytes += '\n';
        else if (text[i] == '\\')
            bytes += '\\';
        else
            return false;
    }
    out = QString::fromUtf8(bytes);
    return true;
}

// Any key other than site, client or notes maps to surveyor; read handles surveyed before calling
// this.
QString *field(ReportHeader &header, const QByteArray &key)
{
    return key == "site"     ? &header.siteName
           : key == "client" ? &header.client
           : key == "notes"  ? &header.notes
                             : &header.surveyor;
}

bool hasControl(const QString &text, bool allowLineBreaks)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control && !(allowLineBreaks && c == QLatin1Char('\n')))
            return true;
    return false;
}
} // namespace

QStringList ReportHeader::problems() const
{
    QStringList out;
    const struct
    {
        const char *name;
        const QString &text;
        int limit;
    } fields[] = {{"Site name", siteName, MaxFieldLength},
                  {"Client", client, MaxFieldLength},
                  {"Surveyor", surveyor, MaxFieldLength},
                  {"Notes", notes, MaxNotesLength}};
    for (const auto &f : fields) {
        // Notes is told apart by address, since only notes may hold line breaks and its message
        // leaves out "or a line break".
        const bool isNotes = &f.text == &notes;
        if (f.text.size() > f.limit)
            out << QStringLiteral("%1 has %2 characters; at most %3 fit the report.")
                       .arg(QLatin1String(f.name))
                       .arg(f.text.size())
                       .arg(f.limit);
        if (hasControl(f.text, isNotes))
            out << QStringLiteral("%1 holds a control character%2.")
                       .arg(QLatin1String(f.name), isNotes ? QString() : QStringLiteral(" or a line break"));
    }
    return out;
}

namespace ReportHeaderLines {

bool isKey(const QByteArray &key)
{
    for (const char *k : kKeys)
        if (key == k)
            return true;
    return false;
}

QString read(const QByteArray &line, ReportHeader &header, QSet<QByteArray> &seen)
{
    const QByteArray trimmed = line.trimmed();
    qsizetype gap = 0;
    // gap stops at the first white space byte; with none, the whole line is the key and the value
    // is empty.
    while (gap < trimmed.size() && !QChar::isSpace(uchar(trimmed[gap])))
        ++gap;
    if (gap == trimmed.size())
        gap = -1;
    const QByteArray key = gap < 0 ? trimmed : trimmed.left(gap);
    const QByteArray value = gap < 0 ? QByteArray() : trimmed.mid(gap + 1).trimmed();
    // The key counts as seen even when its value is refused below, so the same key on a later line
    // is refused too.
    if (seen.contains(key))
        return QStringLiteral("the key is given twice");
    seen.insert(key);
    if (key == "surveyed") {
        header.surveyed = QDate::fromString(QString::fromLatin1(value), Qt::ISODate);
        // A date that fails to parse is reset to a null date, so surveyed stays "not given" for
        // isEmpty and text.
        if (!header.surveyed.isValid()) {
            header.surveyed = QDate();
            return QStringLiteral("surveyed needs a date written YYYY-MM-DD");
        }
        return QString();
    }
    QString text;
    if (!unescaped(value, text))
        return QStringLiteral("a backslash starts neither \\n nor \\\\");
    // The text is checked in a header of its own, so problems reports only this field. The value
    // is stored in header even when it has a problem.
    ReportHeader one;
    *field(one, key) = text;
    *field(header, key) = text;
    const QStringList problems = one.problems();
    return problems.isEmpty() ? QString() : problems.first();
}

QByteArray text(const ReportHeader &header)
{
    QByteArray out;
    auto add = [&](const char *key, const QString &value) {
        if (!value.isEmpty())
            out += QByteArray(key) + ' ' + escaped(value) + "\r\n";
    };
    add("site", header.siteName);
    add("client", header.client);
    add("surveyor", header.surveyor);
    // The ISO date holds no backslash or line break, so it is written without escaping.
    if (header.surveyed.isValid())
        out += "surveyed " + header.surveyed.toString(Qt::ISODate).toLatin1() + "\r\n";
    add("notes", header.notes);
    return out;
}

} // namespace ReportHeaderLines
