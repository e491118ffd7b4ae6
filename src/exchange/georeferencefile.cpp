/*
 * Reads and writes a survey's georeference side file as keyed text lines. read() parses into
 * copies of the caller's georeference and header, and copies them back only once every line has
 * passed, so a refusal recorded through refuse() changes nothing. The two-argument write() first
 * reads the existing file to recover its header fields. The three-argument write() checks the
 * write guard and the header, then writes text() in one call. read() clears m_error and write()
 * resets it, so error() describes the last call only.
 */
#include "georeferencefile.h"

#include "errorcodes.h"
#include "numberconv.h"
#include "safefile.h"
#include "sidefiles.h"
#include "writeguard.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cmath>

namespace {
// Three short lines, with room for comments.
constexpr qint64 kMaxFileBytes = 64 * 1024;
// Two finite numbers after the key, or nothing.
bool twoNumbers(const QList<QByteArray> &words, double &a, double &b)
{
    // Only the key plus exactly two words passes: "origin 10" or "origin 1 2 3" fails. a and b may
    // already be overwritten when false is returned, which read() tolerates because it passes its
    // own copy.
    if (words.size() != 3)
        return false;
    bool okA = false, okB = false;
    a = words[1].toDouble(&okA);
    b = words[2].toDouble(&okB);
    return okA && okB && std::isfinite(a) && std::isfinite(b);
}
} // namespace

QString GeoreferenceFile::pathFor(const QString &surveyPath)
{
    return sideFilePath(surveyPath, geoSuffix());
}

GeoreferenceFile::Status GeoreferenceFile::refuse(const QString &message)
{
    m_error = message;
    return Status::Refused;
}

GeoreferenceFile::Status GeoreferenceFile::read(const QString &path, Georeference &geo, ReportHeader *header)
{
    // Cleared first, so a Missing or Read result carries no message from an earlier call.
    m_error.clear();
    if (!QFileInfo::exists(path))
        return Status::Missing;
    // A few short lines: a FIFO, a device or a huge file in its place is refused at once.
    QByteArray bytes;
    const AppError e = SafeFile::readAll(path, bytes, kMaxFileBytes);
    if (e.isError())
        return refuse(QStringLiteral("%1: %2").arg(path, e.description));

    // Starting from the caller's values lets omitted keys keep them, and an early return leaves
    // geo and header untouched.
    Georeference read = geo;
    ReportHeader readHeader = header ? *header : ReportHeader{};
    QSet<QByteArray> seenHeader;
    bool seenOrigin = false, seenCell = false, seenEpsg = false, seenUnit = false, seenBearing = false;
    QByteArray normalised = bytes;
    // CRLF must be turned into LF before lone CRs are, or each CRLF would split into two lines and
    // the line numbers in messages would drift.
    normalised.replace("\r\n", "\n").replace('\r', '\n');
    const QList<QByteArray> lines = normalised.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        // simplified() trims the line and collapses whitespace runs, so single-space splitting
        // gives the words; a blank line yields one empty word and is skipped.
        const QList<QByteArray> words = lines[i].simplified().split(' ');
        const QByteArray &key = words[0];
        if (key.isEmpty())
            continue;
        auto bad = [&](const char *why) {
            return refuse(QStringLiteral("%1, line %2: %3").arg(path).arg(i + 1).arg(QLatin1String(why)));
        };
        // Header keys go whole, as the raw line, to ReportHeaderLines; seenHeader carries its
        // record of repeats from line to line.
        if (ReportHeaderLines::isKey(key)) {
            if (const QString why = ReportHeaderLines::read(lines[i], readHeader, seenHeader); !why.isEmpty())
                return bad(qPrintable(why));
            continue;
        }
        // Each known key maps to its own flag, so one lookup both rejects unknown keys and catches
        // a key given twice.
        bool *seen = key == "origin"    ? &seenOrigin
                     : key == "cell"    ? &seenCell
                     : key == "epsg"    ? &seenEpsg
                     : key == "unit"    ? &seenUnit
                     : key == "bearing" ? &seenBearing
                                        : nullptr;
        if (!seen)
            return bad("unknown key (the keys are origin, cell, bearing, epsg, unit and the report's site, "
                       "client, surveyor, surveyed and notes)");
        if (*seen)
            return bad("the key is given twice");
        *seen = true;
        if (key == "origin") {
            if (!twoNumbers(words, read.originEasting, read.originNorthing))
                return bad("origin needs an easting and a northing");
        } else if (key == "cell") {
            double h = 0, v = 0;
            // Zero or negative sizes are refused; for example "cell 0.5 0" fails here.
            if (!twoNumbers(words, h, v) || h <= 0 || v <= 0)
                return bad("cell needs two sizes above 0 (along H, along V)");
            // Without an origin line, the local default follows the cell (whatever the order).
            if (!seenOrigin)
                read.setCell(h, v);
            else
                read.cellH = h, read.cellV = v;
        } else if (key == "bearing") {
            bool ok = words.size() == 2;
            read.bearing = ok ? words[1].toDouble(&ok) : 0;
            if (!ok || !std::isfinite(read.bearing))
                return bad("bearing needs one number (degrees clockwise from grid north)");
        } else if (key == "unit") {
            // A wrong word count gives an empty string, which is left to the units() check below.
            read.unit = words.size() == 2 ? QString::fromLatin1(words[1]) : QString();
            if (!Georeference::units().contains(read.unit))
                return bad("unit needs one of ohm, nT and mV");
        } else {
            // Only epsg reaches this branch. toInt rejects fractions and text, and 0 or below is
            // refused because 0 means a local grid.
            bool ok = words.size() == 2;
            read.epsg = ok ? words[1].toInt(&ok) : 0;
            if (!ok || read.epsg <= 0)
                return bad("epsg needs a whole number above 0");
        }
    }
    // This is reached only when every line passed; georeference and header are applied together.
    geo = read;
    if (header)
        *header = readHeader;
    return Status::Read;
}

QByteArray GeoreferenceFile::text(const Georeference &geo, const ReportHeader &header)
{
    // Lines end in CRLF, which read() accepts. origin and cell are always written; the other keys
    // appear only when they differ from their defaults.
    QByteArray out = "origin " + numberText(geo.originEasting).toLatin1() + ' ' +
                     numberText(geo.originNorthing).toLatin1() + "\r\n";
    out += "cell " + numberText(geo.cellH).toLatin1() + ' ' + numberText(geo.cellV).toLatin1() + "\r\n";
    if (geo.bearing != 0)
        out += "bearing " + numberText(geo.bearing).toLatin1() + "\r\n";
    if (geo.epsg > 0)
        out += "epsg " + QByteArray::number(geo.epsg) + "\r\n";
    if (!geo.unit.isEmpty())
        out += "unit " + geo.unit.toLatin1() + "\r\n";
    return out + ReportHeaderLines::text(header);
}

bool GeoreferenceFile::write(const QString &path, const Georeference &geo)
{
    // The old file is read only for its header. Missing leaves the header empty, and Refused stops
    // the write so that damaged header lines are not overwritten.
    Georeference before;
    ReportHeader header;
    if (read(path, before, &header) == Status::Refused)
        return false;
    return write(path, geo, header);
}

bool GeoreferenceFile::write(const QString &path, const Georeference &geo, const ReportHeader &header)
{
    // The guard's answer both tests the write and sets m_error, clearing any earlier message when
    // the write is allowed.
    m_error = WriteGuard::refusal(path, WriteGuard::Writes::Georeference);
    if (!m_error.isEmpty())
        return false;
    const QStringList problems = header.problems();
    if (!problems.isEmpty()) {
        m_error = QStringLiteral("%1: %2").arg(path, problems.join(QLatin1Char(' ')));
        return false;
    }
    // The whole body is handed over in one call; on failure the message is prefixed with the path.
    const AppError failure = SafeFile::write(path, text(geo, header));
    if (failure.isError())
        m_error = QStringLiteral("%1: %2").arg(path, failure.description);
    return !failure.isError();
}
