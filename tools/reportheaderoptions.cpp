/*
 * Takes the report header options out of an argument list and lays them over a header. Each option
 * given is kept as a set optional. applyTo copies only the set ones, so a text set to empty still
 * replaces the survey's value.
 */
#include "reportheaderoptions.h"

std::optional<QString> ReportHeaderOptions::take(QStringList &args)
{
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // text points at the field the option fills; it is null both for --survey-date and for
        // words that are not header options.
        std::optional<QString> *text = a == QLatin1String("--site-name")  ? &siteName
                                       : a == QLatin1String("--client")   ? &client
                                       : a == QLatin1String("--surveyor") ? &surveyor
                                       : a == QLatin1String("--notes")    ? &notes
                                                                          : nullptr;
        if (!text && a != QLatin1String("--survey-date")) {
            rest << a;
            continue;
        }
        // A header option as the last word has no value; on this and every other early error, args
        // is left as it was given.
        if (i + 1 >= args.size())
            return QStringLiteral("%1 needs a value").arg(a);
        const QString value = args[++i];
        if (text) {
            *text = value.trimmed();
            continue;
        }
        const QDate date = QDate::fromString(value.trimmed(), Qt::ISODate);
        // A blank date is accepted and stores a null QDate, which applyTo then writes over the
        // header's date; only a non-blank value that does not parse as ISO is an error.
        if (!value.trimmed().isEmpty() && !date.isValid())
            return QStringLiteral("--survey-date takes a date written YYYY-MM-DD");
        surveyed = date;
    }
    args = rest;
    // The values are checked by applying them to an empty header and returning its first problem,
    // so the rules live in ReportHeader::problems.
    const QStringList problems = applyTo(ReportHeader{}).problems();
    if (!problems.isEmpty())
        return problems.first();
    return std::nullopt;
}

ReportHeader ReportHeaderOptions::applyTo(ReportHeader header) const
{
    if (siteName)
        header.siteName = *siteName;
    if (client)
        header.client = *client;
    if (surveyor)
        header.surveyor = *surveyor;
    if (surveyed)
        header.surveyed = *surveyed;
    if (notes)
        header.notes = *notes;
    return header;
}
