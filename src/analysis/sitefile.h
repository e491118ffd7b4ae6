#pragma once

#include "site.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The site file (.qvsite): a JSON object that scripts can write too.
//   name, tileSize (1..129, default 128), cell [dH, dV] (default [1, 1]),
//   origin [easting, northing] (default [0, 0]), epsg (optional), and tiles: a list of
//   { file, slot (0), row, column, rotate (0), mirror (false), offset (0) }; and recipe
//   (optional): a list of step texts applied to the assembled site, in order.
// Keys it does not know are allowed and kept.
struct SiteReadResult
{
    Site site;
    QStringList problems; // empty when the site is usable

    bool ok() const { return problems.isEmpty(); }
};

SiteReadResult parseSite(const QByteArray &json);
SiteReadResult readSiteFile(const QString &path);

QByteArray siteToJson(const Site &site);
// Refuses a site with problems; writes through a temporary file so that a failed write
// leaves the previous site file as it was. On false, error holds the reason.
bool writeSiteFile(const QString &path, const Site &site, QString *error);
