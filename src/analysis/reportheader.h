#pragma once

#include <QByteArray>
#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

// The units readings may be given in.
inline QStringList readingUnits()
{
    return {QStringLiteral("ohm"), QStringLiteral("nT"), QStringLiteral("mV")};
}

// The optional fields at the head of a report: kept in a survey's NAME.geo.txt and in a
// site file, edited in the report windows, given on the command line.
struct ReportHeader
{
    static constexpr int MaxFieldLength = 200;
    static constexpr int MaxNotesLength = 2000;

    QString siteName;
    QString client;
    QString surveyor;
    QDate surveyed; // null when not given
    QString notes;  // may hold line breaks

    bool isEmpty() const
    {
        return siteName.isEmpty() && client.isEmpty() && surveyor.isEmpty() && surveyed.isNull() &&
               notes.isEmpty();
    }
    // Each field too long or holding control characters, one message each; empty when sound.
    QStringList problems() const;

    bool operator==(const ReportHeader &o) const
    {
        return siteName == o.siteName && client == o.client && surveyor == o.surveyor &&
               surveyed == o.surveyed && notes == o.notes;
    }
    bool operator!=(const ReportHeader &o) const { return !(*this == o); }
};

// The lines of a header in a side file: "site TEXT", "client TEXT", "surveyor TEXT",
// "surveyed YYYY-MM-DD" and "notes TEXT", the text in UTF-8 with a line break written "\n"
// and a backslash "\\".
namespace ReportHeaderLines {
bool isKey(const QByteArray &key);
// Reads one line whose first word is a header key into header; the error, or empty. A key
// already in seen is refused.
QString read(const QByteArray &line, ReportHeader &header, QSet<QByteArray> &seen);
// The lines of the fields given, each ended by CR LF.
QByteArray text(const ReportHeader &header);
} // namespace ReportHeaderLines
