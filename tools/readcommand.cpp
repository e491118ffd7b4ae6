/*
 * Implements the read subcommand: it reads one survey file into a grid as the given slot would,
 * then prints the grid's data extent and every reading. The output is one extent line, then one
 * comma-joined line per row, produced in one buffer and written in a single call. Usage errors and
 * unreadable files both return status 2.
 */
#include "commands.h"

#include "numberconv.h"
#include "surveygrid.h"
#include "surveyreader.h"

#include <QTextStream>

#include <cstdio>

const char kReadHelp[] = "Usage: quorvane-cli read FILE [--slot N]\n"
                         "Print the readings of the survey file FILE exactly as the program reads them.\n"
                         "\n"
                         "  --slot N   read as into slot N, 0 to 3 (default 0, the slot the program starts\n"
                         "             in); slot 0 files carry packed readings, which are unpacked, except\n"
                         "             a processed survey (NAME.recipe.txt beside it): plain numbers in\n"
                         "             every slot\n"
                         "\n"
                         "The output is the line\n"
                         "  extent H <dataMinHz> <dataMaxHz> V <dataMinVt> <dataMaxVt>\n"
                         "then 129 lines, one per V from 0 to 128, each the 129 readings of that row\n"
                         "(H from 0 to 128) joined by commas.\n"
                         "\n"
                         "Exit status: 0 when the file was read; 2 on a usage error or when the file\n"
                         "cannot be read (the program's message for it goes to standard error).\n";

namespace {

// Prints the message and then the whole read help to standard error.
int usageError(const QString &message)
{
    QTextStream(stderr) << "quorvane-cli read: " << message << "\n\n" << kReadHelp;
    return 2;
}

} // namespace

int runRead(const QStringList &args)
{
    QString path;
    int slot = 0;
    bool havePath = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // Only words starting with two dashes count as options here, so a word such as "-x" is
        // taken as FILE.
        if (a == QLatin1String("--slot")) {
            if (i + 1 >= args.size())
                return usageError(QStringLiteral("--slot needs a number"));
            bool ok = false;
            // toInt fails on anything but a whole number; a repeated --slot is allowed and the
            // last one wins.
            slot = args.at(++i).toInt(&ok);
            if (!ok || slot < 0 || slot > 3)
                return usageError(QStringLiteral("the slot is a number from 0 to 3"));
        } else if (a.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("unknown option '%1'").arg(a));
        } else if (!havePath) {
            path = a;
            havePath = true;
        } else {
            return usageError(QStringLiteral("unexpected argument '%1'").arg(a));
        }
    }
    if (!havePath)
        return usageError(QStringLiteral("no FILE given"));

    SurveyGrid grid;
    SurveyReader reader(grid, slot);
    // Ok and Finished both count as a completed read; only Overflow and Failed stop with status 2.
    switch (reader.readAll(path)) {
    case SurveyReader::Status::Overflow:
        QTextStream(stderr) << reader.overflowMessage() << '\n';
        return 2;
    case SurveyReader::Status::Failed:
        // The reader's description comes first, then the path that could not be read.
        QTextStream(stderr) << reader.error().description << ": " << path << '\n';
        return 2;
    case SurveyReader::Status::Ok:
    case SurveyReader::Status::Finished:
        break;
    }

    const DataExtent e = computeExtent(grid);
    QByteArray out;
    // Reserves about eight bytes per reading, so the appends below rarely need to grow the buffer.
    out.reserve(SurveyGrid::Size * SurveyGrid::Size * 8);
    out += "extent H " + QByteArray::number(e.dataMinHz) + ' ' + QByteArray::number(e.dataMaxHz) + " V " +
           QByteArray::number(e.dataMinVt) + ' ' + QByteArray::number(e.dataMaxVt) + '\n';
    for (int v = 0; v < SurveyGrid::Size; ++v) {
        for (int h = 0; h < SurveyGrid::Size; ++h) {
            // Commas go only between readings, so no line ends with a comma.
            if (h > 0)
                out += ',';
            // appendNumberText writes each reading in the number form the program uses.
            appendNumberText(out, grid.at(v, h));
        }
        out += '\n';
    }
    // The whole buffer goes out in one fwrite; a short write or a failed flush, such as into a
    // closed pipe, gives status 2.
    if (std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout) != std::size_t(out.size()) ||
        std::fflush(stdout) != 0) {
        std::fputs("quorvane-cli read: cannot write the output\n", stderr);
        return 2;
    }
    return 0;
}
