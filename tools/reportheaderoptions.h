#pragma once

#include "reportheader.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The report's header fields given on the command line; each wins over the one kept in the
// side file or the site file, and an empty text clears it.
struct ReportHeaderOptions
{
    std::optional<QString> siteName;
    std::optional<QString> client;
    std::optional<QString> surveyor;
    std::optional<QDate> surveyed; // a null date clears it
    std::optional<QString> notes;

    // Takes the header options out of args; an error text, or nothing.
    std::optional<QString> take(QStringList &args);
    ReportHeader applyTo(ReportHeader header) const;
};

// Their lines in a command's help.
#define REPORT_HEADER_OPTIONS                                                                                \
    "  --site-name TEXT, --client TEXT, --surveyor TEXT, --survey-date YYYY-MM-DD,\n"                        \
    "  --notes TEXT      the report's header fields; each wins over the one kept in the\n"                   \
    "                    side file NAME.geo.txt or the site file, an empty TEXT leaves\n"                    \
    "                    it out\n"
