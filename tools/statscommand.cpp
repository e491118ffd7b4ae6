/*
 * Implements the stats command. It parses FILE, --slot and --bins, reads the survey through
 * readSurveyFile, computes the statistics and histogram, and prints them as name and value lines.
 * The whole output is built in one byte buffer and written with a single checked fwrite and
 * fflush. A failed write therefore becomes status 2 rather than passing unnoticed. Every usage
 * error prints the help text after its message.
 */
#include "commands.h"

#include "clisurveyfile.h"
#include "numberconv.h"
#include "surveystatistics.h"

#include <QTextStream>

#include <cstdio>

namespace {

// DefaultBins is used when --bins is absent; MaxBins caps --bins so the histogram output stays
// bounded.
constexpr int DefaultBins = 50;
constexpr int MaxBins = 10000;

} // namespace

const char kStatsHelp[] =
    "Usage: quorvane-cli stats FILE [--slot N] [--bins K]\n"
    "\n"
    "Reads the survey file FILE as the program reads it into slot N (0 to 3; default 0, the\n"
    "slot the program starts in, which unpacks a download's survey; a processed survey, one\n"
    "with NAME.recipe.txt beside it, is read as plain numbers in every slot)\n"
    "and prints the statistics of its readings (positions V and H 0 to 127 whose value\n"
    "is not 0), one per line:\n"
    "  readings N\n"
    "  min, max, mean, sd (sample), median, p1, p5, p25, p75, p95, p99, each with its value\n"
    "then K lines (default 50, at most 10000) of a histogram of equal-width bins over\n"
    "[min, max], the last bin closed:\n"
    "  bin LOW HIGH COUNT\n"
    "A survey without readings prints \"readings 0\" alone.\n"
    "\n"
    "A file that cannot be read prints the program's message to standard error and\n"
    "exits with status 2.\n";

namespace {

int usageError(const QString &message)
{
    QTextStream(stderr) << "quorvane-cli stats: " << message << "\n\n" << kStatsHelp;
    return 2;
}

} // namespace

int runStats(const QStringList &args)
{
    QString path;
    int slot = 0;
    int bins = DefaultBins;
    bool havePath = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // Help is answered as soon as it is met, so options before it have already been checked
        // but later ones are not.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            QTextStream(stdout) << kStatsHelp;
            return 0;
        }
        if (a == QLatin1String("--slot") || a == QLatin1String("--bins")) {
            if (i + 1 >= args.size())
                return usageError(a + QStringLiteral(" needs a number"));
            const QString value = args.at(++i);
            if (a == QLatin1String("--slot")) {
                slot = slotOption(value);
                if (slot < 0)
                    return usageError(QStringLiteral("the slot is a number from 0 to 3"));
            } else {
                bool ok = false;
                bins = value.toInt(&ok);
                // toInt must succeed and the count must lie in 1 to MaxBins; for example 0, 10001
                // and 2.5 are all refused.
                if (!ok || bins < 1 || bins > MaxBins)
                    return usageError(QStringLiteral("the bins are a number from 1 to %1").arg(MaxBins));
            }
        } else if (!havePath && !(a.startsWith(QLatin1Char('-')) && a.size() > 1)) {
            // Reached for the first word that is not an option. A lone '-' is taken as FILE
            // because only words longer than one character count as options. A second FILE falls
            // through to the unexpected-argument error.
            path = a;
            havePath = true;
        } else {
            return usageError(QStringLiteral("unexpected argument '%1'").arg(a));
        }
    }
    if (!havePath)
        return usageError(QStringLiteral("no FILE given"));

    SurveyGrid grid;
    QString message;
    // A survey that cannot be read prints readSurveyFile's message alone, with no prefix or help,
    // and exits with 2.
    if (!readSurveyFile(path, slot, grid, &message)) {
        QTextStream(stderr) << message << '\n';
        return 2;
    }

    const SurveyStatistics s = computeStatistics(grid);
    // The count line always comes first; with no readings it is the only line printed.
    QByteArray out = "readings " + QByteArray::number(s.count) + '\n';
    if (s.count > 0) {
        auto line = [&out](const char *name, double value) {
            out += name;
            out += ' ';
            out += numberText(value).toLatin1();
            out += '\n';
        };
        line("min", s.minimum);
        line("max", s.maximum);
        line("mean", s.mean);
        if (s.count < 2)
            out += "sd -\n"; // one reading has no spread
        else
            line("sd", s.standardDeviation);
        line("median", s.median);
        // The six percentiles are printed as p1 to p99, each taken from s.percentile with its
        // whole-number percentage.
        for (int p : {1, 5, 25, 75, 95, 99})
            line(("p" + QByteArray::number(p)).constData(), s.percentile(p));
        // bins lines follow, each with the bin's bounds and count; with equal widths, 50 bins over
        // a min of 0 and a max of 100 are each 2 wide.
        const Histogram h = computeHistogram(s, bins);
        for (int i = 0; i < bins; ++i)
            out += "bin " + numberText(h.binLow(i)).toLatin1() + ' ' + numberText(h.binHigh(i)).toLatin1() +
                   ' ' + QByteArray::number(h.counts[std::size_t(i)]) + '\n';
    }
    // Writing the buffer in one call and checking both fwrite and fflush turns a closed or full
    // output into status 2.
    if (std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout) != std::size_t(out.size()) ||
        std::fflush(stdout) != 0) {
        std::fputs("quorvane-cli stats: cannot write the output\n", stderr);
        return 2;
    }
    return 0;
}
