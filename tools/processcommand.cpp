#include "commands.h"

#include "clisurveyfile.h"
#include "processedsurvey.h"
#include "recipe.h"
#include "sidefiles.h"

#include <QTextStream>

const char kProcessHelp[] =
    "Usage: quorvane-cli process FILE -o OUT [--slot N] [--step \"TEXT\"]... [--recipe RECIPE]\n"
    "\n"
    "Reads the survey file FILE as the program reads it into slot N (0 to 3, default 1), applies\n"
    "the steps of the recipe file RECIPE and then each --step in the order given, prints one\n"
    "report line per step and writes the processed survey to OUT, with the recipe that made it\n"
    "beside it as OUT's name with the suffix .recipe.txt. Steps:\n"
    "  clip LOW HIGH                      readings below LOW become LOW, above HIGH become HIGH\n"
    "  clip-percentile P                  clip to the P-th and (100 - P)-th percentiles (0 < P < 50)\n"
    "  despike R K                        a reading more than K x 1.4826 x the median absolute\n"
    "                                     deviation from its window's median becomes that median\n"
    "  destripe rows|columns median|mean  each line brought to the median (mean) of all readings\n"
    "  highpass R                         reading - window mean + mean of all readings\n"
    "  lowpass R                          window mean\n"
    "  destagger rows|columns K           odd lines move K positions along themselves\n"
    "  multiply F, add C                  arithmetic on readings\n"
    "A window is the (2R + 1) by (2R + 1) positions around a reading (R from 1 to 10). A recipe\n"
    "file holds one step per line; blank lines and lines starting with # are ignored.\n"
    "\n"
    "OUT is written in the layout of a downloaded survey file (slot 0: whole readings from 1 to\n"
    "511), in full or not at all. OUT may not be FILE, nor an existing file without a recipe\n"
    "beside it (a survey from the instrument is never written over).\n"
    "\n"
    "A bad step, an unreadable file or a failed write prints its message to standard error,\n"
    "writes nothing and exits with status 2.\n";

namespace {

int usageError(const QString &message)
{
    QTextStream(stderr) << "quorvane-cli process: " << message << "\n\n" << kProcessHelp;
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
    int slot = 1;
    QStringList stepTexts;
    bool havePath = false, haveOut = false, haveRecipe = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            QTextStream(stdout) << kProcessHelp;
            return 0;
        }
        const bool option = a.startsWith(QLatin1Char('-')) && a.size() > 1;
        if (option) {
            if (a != QLatin1String("-o") && a != QLatin1String("--slot") && a != QLatin1String("--step") &&
                a != QLatin1String("--recipe"))
                return usageError(QStringLiteral("unknown option '%1'").arg(a));
            if (i + 1 >= args.size())
                return usageError(a + QStringLiteral(" needs a value"));
            const QString value = args.at(++i);
            if (a == QLatin1String("-o")) {
                if (haveOut)
                    return usageError(QStringLiteral("-o given twice"));
                outPath = value;
                haveOut = true;
            } else if (a == QLatin1String("--slot")) {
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
    Recipe recipe;
    QString message;
    if (haveRecipe) {
        const std::optional<Recipe> loaded = Recipe::load(recipePath, &message);
        if (!loaded)
            return failure(message);
        recipe = *loaded;
    }
    for (const QString &text : stepTexts) {
        const std::optional<ProcessingStep> step = ProcessingStep::parse(text, &message);
        if (!step)
            return failure(message);
        recipe.append(*step);
    }
    message = ProcessedSurvey::refusal(outPath, path);
    if (!message.isEmpty())
        return failure(message);

    SurveyGrid grid;
    if (!readSurveyFile(path, slot, grid, &message))
        return failure(message);

    const RecipeOutcome outcome = recipe.apply(grid);
    QTextStream out(stdout);
    for (const QString &report : outcome.reports)
        out << report << '\n';
    if (!outcome.ok()) {
        out.flush();
        return failure(outcome.error);
    }

    const ProcessedSurvey processed(outcome.grid, slot, recipe, path);
    const ProcessedSurvey::Outcome written = processed.write(outPath);
    if (!written.ok()) {
        out.flush();
        return failure(written.message);
    }
    if (!processed.adjustmentReport().isEmpty())
        out << processed.adjustmentReport() << '\n';
    out << "wrote " << outPath << " and " << sideFilePath(outPath, recipeSuffix()) << '\n';
    out.flush();
    return out.status() == QTextStream::Ok ? 0 : 2;
}
