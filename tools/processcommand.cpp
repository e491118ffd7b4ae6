/*
 * Implements the process subcommand: it reads a survey file into a grid as a given slot would,
 * runs a recipe on it and writes the processed survey with its recipe beside it. The recipe is
 * built from an optional recipe file, followed by each --step text in command-line order.
 * Everything that can be refused (the output path, a bad recipe or step, too many steps) is
 * checked before the survey is read. Per-step report lines go to standard output, and every
 * failure goes to standard error with status 2. The help text is assembled from two fixed parts
 * around a step list generated from ProcessingStep::forms().
 */
#include "commands.h"

#include "clisurveyfile.h"
#include "processedsurvey.h"
#include "recipe.h"
#include "sidefiles.h"

#include <QTextStream>

#include <algorithm>

namespace {

const char kProcessHelpHead[] =
    "Usage: quorvane-cli process FILE -o OUT [--slot N] [--step \"TEXT\"]... [--recipe RECIPE]\n"
    "       quorvane-cli process --list-steps\n"
    "\n"
    "Reads the survey file FILE as the program reads it into slot N (0 to 3; default 0, the slot\n"
    "the program starts in: a download's survey is unpacked, a processed survey, one with\n"
    "NAME.recipe.txt beside it, is read as plain numbers in every slot), applies\n"
    "the steps of the recipe file RECIPE and then each --step in the order given, prints one\n"
    "report line per step and writes the processed survey to OUT, with the recipe that made it\n"
    "beside it as OUT's name with the suffix .recipe.txt. When FILE is itself a processed survey,\n"
    "that recipe holds FILE's recipe first, then the new steps. Steps:\n";

const char kProcessHelpTail[] =
    "A window is the (2R + 1) by (2R + 1) positions around a reading (R from 1 to 10). Any step\n"
    "may end with \"in V1-V2 H1-H2\": it then works on that block alone, as if the block were\n"
    "the whole survey, and leaves every other position as it is (\"add 0.5 in 17-17 0-127\").\n"
    "A recipe file holds one step per line (at most 1000); blank lines and lines starting with #\n"
    "are ignored. --list-steps prints each step with its help line.\n"
    "\n"
    "OUT is written in the layout of a downloaded survey file with every reading as its number,\n"
    "in full or not at all, together with its recipe: of two runs writing the same OUT, each\n"
    "pair written is one run's whole. OUT may replace only a processed survey: never FILE or\n"
    "its side files, a survey from the instrument, a recipe, site or georeference file, a\n"
    "folder, a FIFO, a device or a symbolic link.\n"
    "\n"
    "A bad step, an unreadable file or a failed write prints its message to standard error,\n"
    "writes nothing and exits with status 2.\n";

// Each step's text form and its help, the help wrapped beside the forms.
QString stepList()
{
    // Column is where each help text starts and Width is the wrap limit; a form "add X" makes "
    // add X" (7 characters), padded with 34 blanks to column 41, while a form of 40 or more
    // characters still gets one blank before its help.
    constexpr int Column = 41, Width = 100;
    QString text;
    for (const auto &[form, help] : ProcessingStep::forms()) {
        QString line = QStringLiteral("  ") + form;
        line += QString(std::max(1, Column - int(line.size())), QLatin1Char(' '));
        for (const QString &word : help.split(QLatin1Char(' '))) {
            // On the form's own line the trimmed text is just the form until a word is added, so
            // the first help word always joins that line, however long it is.
            if (line.size() + word.size() >= Width && line.trimmed().size() > form.size()) {
                // Cuts the blank left after the last word before ending the line; the next line
                // starts with Column blanks so wrapped help lines up under the first.
                text += line.trimmed().isEmpty() ? QString() : line.left(line.size() - 1) + QLatin1Char('\n');
                line = QString(Column, QLatin1Char(' '));
            }
            line += word + QLatin1Char(' ');
        }
        // Flushes the last, partly filled line of this step the same way.
        text += line.left(line.size() - 1) + QLatin1Char('\n');
    }
    return text;
}

} // namespace

// The step list sits between the fixed usage head and the tail, so the help always shows the steps
// ProcessingStep knows.
QString processHelp()
{
    return QLatin1String(kProcessHelpHead) + stepList() + QLatin1String(kProcessHelpTail);
}

namespace {

// Usage errors show the whole help after the message; failure() below prints only the message,
// with the same status 2.
int usageError(const QString &message)
{
    QTextStream(stderr) << "quorvane-cli process: " << message << "\n\n" << processHelp();
    return 2;
}

int failure(const QString &message)
{
    QTextStream(stderr) << message << '\n';
    return 2;
}

} // namespace

int runProcess(const QStringList &args)
{
    QString path, outPath, recipePath;
    int slot = 0;
    QStringList stepTexts;
    bool havePath = false, haveOut = false, haveRecipe = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            QTextStream(stdout) << processHelp();
            return 0;
        }
        if (a == QLatin1String("--list-steps")) {
            QTextStream(stdout) << stepList();
            return 0;
        }
        // A lone "-" is not an option: it is taken as FILE, or refused as an unexpected argument.
        const bool option = a.startsWith(QLatin1Char('-')) && a.size() > 1;
        if (option) {
            if (a != QLatin1String("-o") && a != QLatin1String("--slot") && a != QLatin1String("--step") &&
                a != QLatin1String("--recipe"))
                return usageError(QStringLiteral("unknown option '%1'").arg(a));
            // All four known options take a value, so a missing value is checked once, before the
            // option is told apart.
            if (i + 1 >= args.size())
                return usageError(a + QStringLiteral(" needs a value"));
            // Advancing i consumes the value so it is never read as FILE; a value that starts with
            // '-' is still taken as the value.
            const QString value = args.at(++i);
            if (a == QLatin1String("-o")) {
                if (haveOut)
                    return usageError(QStringLiteral("-o given twice"));
                outPath = value;
                haveOut = true;
            } else if (a == QLatin1String("--slot")) {
                // A repeated --slot is allowed and the last one wins, unlike -o and --recipe.
                slot = slotOption(value);
                if (slot < 0)
                    return usageError(QStringLiteral("the slot is a number from 0 to 3"));
            } else if (a == QLatin1String("--step")) {
                stepTexts << value;
            } else {
                if (haveRecipe)
                    return usageError(QStringLiteral("--recipe given twice"));
                recipePath = value;
                haveRecipe = true;
            }
        } else if (!havePath) {
            path = a;
            havePath = true;
        } else {
            return usageError(QStringLiteral("unexpected argument '%1'").arg(a));
        }
    }
    if (!havePath)
        return usageError(QStringLiteral("no FILE given"));
    if (!haveOut)
        return usageError(QStringLiteral("no -o OUT given"));

    // Everything that can be refused is refused before the survey is read or anything written.
    QString message = ProcessedSurvey::refusal(outPath, path);
    if (!message.isEmpty())
        return failure(message);
    Recipe recipe;
    if (haveRecipe) {
        // Recipe::load leaves its reason in message, which failure() then prints.
        const std::optional<Recipe> loaded = Recipe::load(recipePath, &message);
        if (!loaded)
            return failure(message);
        recipe = *loaded;
    }
    // Steps from the command line go after the recipe file's steps, so they run after them; the
    // first step that does not parse stops the run.
    for (const QString &text : stepTexts) {
        const std::optional<ProcessingStep> step = ProcessingStep::parse(text, &message);
        if (!step)
            return failure(message);
        recipe.append(*step);
    }
    // The limit applies to the combined count, so a recipe file already at the limit plus a single
    // --step is refused.
    if (recipe.size() > Recipe::MaxSteps)
        return failure(QStringLiteral("too many steps: %1 given, a recipe holds at most %2")
                           .arg(recipe.size())
                           .arg(Recipe::MaxSteps));

    SurveyGrid grid;
    // The slot decides how the file's readings are read; a processed survey is read as plain
    // numbers whatever the slot.
    if (!readSurveyFile(path, slot, grid, &message))
        return failure(message);

    // The outcome carries reports even when a step fails, so the lines of the steps that ran are
    // printed before the error.
    const RecipeOutcome outcome = recipe.apply(grid);
    QTextStream out(stdout);
    for (const QString &report : outcome.reports)
        out << report << '\n';
    if (!outcome.ok()) {
        // Flushing standard output before the error keeps the report lines ahead of the message
        // when both streams reach the same terminal.
        out.flush();
        return failure(outcome.error);
    }

    // The processed survey is made from the result grid, the slot, the recipe and the source path;
    // its history error is checked before anything is written.
    const ProcessedSurvey processed(outcome.grid, slot, recipe, path);
    if (!processed.historyError().isEmpty()) {
        out.flush();
        return failure(processed.historyError());
    }
    const ProcessedSurvey::Outcome written = processed.write(outPath);
    if (!written.ok()) {
        out.flush();
        return failure(written.message);
    }
    // sideFilePath names the recipe file written beside OUT, so the user sees both paths.
    out << "wrote " << outPath << " and " << sideFilePath(outPath, recipeSuffix()) << '\n';
    out.flush();
    // A failed write to standard output turns the result into status 2, even though OUT and its
    // recipe were written.
    return out.status() == QTextStream::Ok ? 0 : 2;
}
