/*
 * Implements the render subcommand, which draws the main window's map of a survey into a PNG and
 * prints its range and location lines. Arguments are parsed into RenderOptions, and a headless GUI
 * application is made when no application exists yet. The output path is checked by WriteGuard
 * before the survey is read. The grid, a filled colour table and palette colours feed
 * MainMapModel::compute, and its output goes through MapCells to MainMapPainter. The PNG is
 * encoded in memory and written with SafeFile. Usage errors and refusals return 2; read, write or
 * application failures return 1.
 */
#include "rendercommand.h"

#include "commands.h"

#include "colourtable.h"
#include "designfont.h"
#include "mainmapmodel.h"
#include "mainmappainter.h"
#include "mapcells.h"
#include "safefile.h"
#include "surveygrid.h"
#include "surveyreader.h"
#include "displaytext.h"
#include "writeguard.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QTextStream>

#include <memory>
#include <optional>

namespace {
// Collects the parsed arguments; the grid and colour pointers in inputs are filled in only after
// the survey is read.
struct RenderOptions
{
    QString file;
    QString output;
    int slot = 0; // as the program starts
    bool grid = false;
    MainMapInputs inputs;
};

// Parses the words after "render"; returns an error text, or nothing when they are good.
std::optional<QString> parseArgs(const QStringList &args, RenderOptions &o)
{
    bool sawMultiply = false, sawAdd = false;
    // Reads the next word as a whole number in [lo, hi] and moves i past it. On error, into is
    // left unchanged and the text is returned; for example "--scale 3" gives "--scale takes a
    // whole number from 0 to 2".
    auto intArg = [&](int &i, const QString &name, int lo, int hi, int &into) -> std::optional<QString> {
        if (i + 1 >= args.size())
            return QStringLiteral("%1 needs a value").arg(name);
        bool ok = false;
        const int value = args[++i].toInt(&ok);
        if (!ok || value < lo || value > hi)
            return QStringLiteral("%1 takes a whole number from %2 to %3").arg(name).arg(lo).arg(hi);
        into = value;
        return std::nullopt;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        std::optional<QString> error;
        if (a == QLatin1String("-o")) {
            if (i + 1 >= args.size())
                return QStringLiteral("-o needs a file name");
            o.output = args[++i];
        } else if (a == QLatin1String("--slot")) {
            error = intArg(i, a, 0, 3, o.slot);
        } else if (a == QLatin1String("--h0")) {
            error = intArg(i, a, 0, MainMapModel::ScrollMax, o.inputs.h0);
        } else if (a == QLatin1String("--v0")) {
            error = intArg(i, a, 0, MainMapModel::ScrollMax, o.inputs.v0);
        } else if (a == QLatin1String("--scale")) {
            error = intArg(i, a, 0, 2, o.inputs.scale);
        } else if (a == QLatin1String("--correction")) {
            if (i + 1 >= args.size())
                return QStringLiteral("--correction needs a value");
            o.inputs.correctionText = args[++i];
        } else if (a == QLatin1String("--multiply") || a == QLatin1String("--divide")) {
            // One flag covers --multiply and --divide, so only one of the pair may be given;
            // multiply records which one it was, and factor holds 1 to 20.
            if (sawMultiply)
                return QStringLiteral("give only one of --multiply and --divide");
            sawMultiply = true;
            o.inputs.multiply = a == QLatin1String("--multiply");
            error = intArg(i, a, 1, 20, o.inputs.factor);
        } else if (a == QLatin1String("--add") || a == QLatin1String("--subtract")) {
            if (sawAdd)
                return QStringLiteral("give only one of --add and --subtract");
            sawAdd = true;
            // Any word reaching this branch other than --add is --subtract, so subtract is true
            // only for it; the offset is 0 to 250.
            o.inputs.subtract = a != QLatin1String("--add");
            error = intArg(i, a, 0, 250, o.inputs.offset);
        } else if (a == QLatin1String("--magnetometer")) {
            o.inputs.magnetometer = true;
        } else if (a == QLatin1String("--data")) {
            o.inputs.data = true;
        } else if (a == QLatin1String("--grid")) {
            o.grid = true;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return QStringLiteral("unknown option %1").arg(a);
        } else if (o.file.isEmpty()) {
            o.file = a;
        } else {
            return QStringLiteral("only one survey file, please");
        }
        // An error from intArg is returned after its branch, so parsing stops at the first bad
        // value.
        if (error)
            return error;
    }
    if (o.file.isEmpty())
        return QStringLiteral("no survey file given");
    if (o.output.isEmpty())
        return QStringLiteral("no output file given (-o OUT.png)");
    return std::nullopt;
}

} // namespace

const char kRenderHelp[] = "Usage: quorvane-cli render FILE -o OUT.png [--slot N] [--h0 N] [--v0 N]\n"
                           "           [--scale 0|1|2] [--correction TEXT] [--multiply F | --divide F]\n"
                           "           [--add N | --subtract N] [--magnetometer] [--data] [--grid]\n"
                           "\n"
                           "Draw the main window's 20 by 20 map of the survey file FILE into OUT.png\n"
                           "(321 by 321 pixels) and print the raw range, filter range and location lines.\n"
                           "\n"
                           "  -o OUT.png          the picture to write\n"
                           "  --slot N            read as into slot N, 0 to 3 (default 0, the slot the\n"
                           "                      program starts in; a processed survey is read as plain\n"
                           "                      numbers in every slot)\n"
                           "  --h0 N, --v0 N      first column and row of the window, 0 to 108\n"
                           "  --scale 0|1|2       grey, colour bands or shades (default 2)\n"
                           "  --correction TEXT   subtracted from every reading first\n"
                           "  --multiply F        multiply by F, 1 to 20 (--divide F divides)\n"
                           "  --add N             add N, 0 to 250 (--subtract N subtracts)\n"
                           "  --magnetometer      invert the map\n"
                           "  --data              write each cell's colour index into it\n"
                           "  --grid              draw a border around every cell\n"
                           "\n"
                           "Exit status: 0 when the picture was written; 1 when the survey or the picture\n"
                           "fails; 2 on a usage error.\n";

QString renderUsage()
{
    const QString help = QString::fromUtf8(kRenderHelp);
    // Keeps the help up to the first blank line, the usage lines, with the "+ 1" keeping their
    // final newline.
    return help.left(help.indexOf(QLatin1String("\n\n")) + 1);
}

// Here rather than beside the report command: tests link the render command alone.
std::unique_ptr<QGuiApplication> reportApplication()
{
    // Returns null when any application already exists; the caller then checks whether that one is
    // a GUI application.
    if (QCoreApplication::instance())
        return nullptr;
    // The arguments are static because QGuiApplication keeps references to argc and argv for its
    // lifetime; "-platform offscreen" makes it work without a display.
    static int argc = 3;
    static char name[] = "quorvane-cli", platform[] = "-platform", offscreen[] = "offscreen";
    static char *argv[] = {name, platform, offscreen, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

int runRender(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runRender(args, out, err);
}

int runRender(const QStringList &args, QTextStream &out, QTextStream &err)
{
    RenderOptions o;
    if (const std::optional<QString> problem = parseArgs(args, o)) {
        err << "quorvane-cli render: " << *problem << "\n" << renderUsage();
        err.flush();
        return 2;
    }

    // Fonts and the desktop palette need a GUI application; a headless one will do.
    const std::unique_ptr<QGuiApplication> app = reportApplication();
    // Fails with status 1 when a core, non-GUI application was made first, since then
    // reportApplication made none.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        err << "quorvane-cli render: needs a GUI application object for its fonts\n";
        err.flush();
        return 1;
    }

    // The one write rule: refused before anything is read, with status 2 as in every command.
    const QString refusal = WriteGuard::refusal(o.output, WriteGuard::Writes::Export, {o.file});
    if (!refusal.isEmpty()) {
        err << "quorvane-cli render: " << refusal << "\n";
        err.flush();
        return 2;
    }

    SurveyGrid grid;
    SurveyReader reader(grid, o.slot);
    const SurveyReader::Status status = reader.readAll(o.file);
    if (status == SurveyReader::Status::Overflow) {
        // The overflow message goes through displayText before it reaches the terminal.
        err << displayText(reader.overflowMessage()) << "\n";
        err.flush();
        return 1;
    }
    if (status == SurveyReader::Status::Failed) {
        err << "quorvane-cli render: cannot read " << o.file << ": " << reader.error().description << "\n";
        err.flush();
        return 1;
    }

    ColourTable colours;
    // The colour table and its legend scales are filled before compute, which reads them through
    // inputs.colours.
    colours.fill();
    colours.fillLegendScales();
    const QPalette palette = QGuiApplication::palette();
    o.inputs.grid = &grid;
    o.inputs.colours = &colours;
    // Grey text takes the palette's disabled window-text colour.
    o.inputs.greyText = palette.color(QPalette::Disabled, QPalette::WindowText).rgb();
    auto map = std::make_unique<MainMapOutput>();
    MainMapModel::compute(o.inputs, *map);

    MapCells cells;
    // The cells take the computed map, and --grid decides whether each cell gets a border.
    cells.apply(*map);
    cells.setBorders(o.grid);
    const QImage image = MainMapPainter::render(cells, designFont(QStringLiteral("MS Sans Serif"), 8.25),
                                                palette.color(QPalette::WindowText));
    QByteArray png;
    QBuffer buffer(&png);
    // The PNG is encoded into memory first, so SafeFile writes complete bytes; an encoding failure
    // is reported as DeviceIOError.
    AppError written{};
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        written = makeError(DeviceIOError);
    else
        written = SafeFile::write(o.output, png);
    if (written.isError()) {
        err << "quorvane-cli render: cannot write " << o.output << ": " << written.description << "\n";
        err.flush();
        return 1;
    }
    // The lines are printed only after the picture is written: label7, label12 and the caption for
    // the window's first column and row.
    out << map->label7 << "\n"
        << map->label12 << "\n"
        << MainMapModel::locationCaption(o.inputs.h0, o.inputs.v0) << "\n";
    out.flush();
    return 0;
}
