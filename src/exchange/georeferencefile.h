#pragma once

#include "georeference.h"
#include "reportheader.h"

#include <QString>

// The side file that keeps a survey's georeference, "NAME.geo.txt" beside "NAME.txt": plain
// text lines "origin E N", "cell DH DV", "bearing B", "epsg CODE" and "unit ohm|nT|mV", each
// optional; blank lines are skipped. A key left out keeps its default. The report's header
// fields may follow (see ReportHeaderLines).
class GeoreferenceFile
{
public:
    enum class Status
    {
        Missing, // no side file: the defaults hold
        Read,    // read and applied
        Refused, // unreadable or damaged: error() names the file and the line; nothing applied
    };

    // The side file of a survey file.
    static QString pathFor(const QString &surveyPath);

    // Reads the file at path into geo (and the report's header fields into header, when
    // given). On Refused both are left as they were, so the caller can go on with its defaults.
    Status read(const QString &path, Georeference &geo, ReportHeader *header = nullptr);
    const QString &error() const { return m_error; }

    // Writes the file in one piece (a failed write leaves the old file); false with error().
    // The report's header fields already in the file are kept; a damaged file is refused,
    // so that none of them is lost.
    bool write(const QString &path, const Georeference &geo);
    // The same with the header given.
    bool write(const QString &path, const Georeference &geo, const ReportHeader &header);

    // The body write() puts into the file.
    static QByteArray text(const Georeference &geo, const ReportHeader &header = {});

private:
    Status refuse(const QString &message);

    QString m_error;
};
