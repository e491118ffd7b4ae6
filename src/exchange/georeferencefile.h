#pragma once

#include "georeference.h"

#include <QString>

// The side file that keeps a survey's georeference, "NAME.geo.txt" beside "NAME.txt": plain
// text lines "origin E N", "cell DH DV", "bearing B", "epsg CODE" and "unit ohm|nT|mV", each optional;
// blank lines are skipped. A key left out keeps its default.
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

    // Reads the file at path into geo. On Refused geo is left as it was, so the caller can
    // go on with its defaults.
    Status read(const QString &path, Georeference &geo);
    const QString &error() const { return m_error; }

    // Writes the file in one piece (a failed write leaves the old file); false with error().
    bool write(const QString &path, const Georeference &geo);

    // The body write() puts into the file.
    static QByteArray text(const Georeference &geo);

private:
    Status refuse(const QString &message);

    QString m_error;
};
