#pragma once

#include "georeference.h"
#include "georeferencefit.h"
#include "surveypicture.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

// The words that export and report share: the survey, the output, the slot, the picture
// options (those of render, plus the cell size in pixels) and the georeference overrides.
struct ExchangeOptions
{
    QString file;
    QString output;
    int slot = 0;   // as the program starts
    QString format; // --format, export only
    PictureSettings picture;
    // --correction, --multiply/--divide or --add/--subtract given: the picture follows the
    // value chain; without them it spreads over the readings' 2nd to 98th percentile.
    bool valueOptions = false;
    std::optional<std::pair<double, double>> origin;
    std::optional<std::pair<double, double>> cell;
    std::optional<double> bearing;
    std::vector<ControlPoint> points; // --point, in place of --origin and --bearing
    std::optional<int> epsg;
    bool help = false;

    // Parses args; returns an error text, or nothing when they are good. allowFormat says
    // whether --format belongs to the command.
    std::optional<QString> parse(const QStringList &args, bool allowFormat);

    // The picture settings for grid: as given, or clipped to its readings.
    PictureSettings pictureFor(const SurveyGrid &grid) const;

    // The side file's georeference with the options given here on top.
    Georeference georeference(Georeference fromSideFile) const;
    // The same, placed by the control points where they were given, each point's residual
    // printed to out and those over half a cell warned of on err; nothing (with the message on
    // err) when the points place nothing.
    std::optional<Georeference> place(const Georeference &fromSideFile, QTextStream &out, QTextStream &err,
                                      const QString &command) const;
};
