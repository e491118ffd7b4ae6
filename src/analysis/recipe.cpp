/*
 * Turns recipe text into steps and back, reads and writes recipe files, and runs the steps over a
 * survey grid or a raster. parse hands each non-blank, non-comment line to ProcessingStep::parse
 * and stops at the first bad line or at MaxSteps. load reads bytes of bounded size through
 * SafeFile and passes them to parse. fileBytes writes comment lines starting with "#", which parse
 * skips, so a saved file reads back as the same steps. Both apply overloads feed each step the
 * result of the one before.
 */
#include "recipe.h"

#include "safefile.h"
#include "writeguard.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

std::optional<Recipe> Recipe::parse(const QString &text, QString *error)
{
    // CR LF is tried before a lone CR or LF, so a Windows line end gives no extra empty line and
    // the line numbers in errors stay those of the file.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineEnd);
    Recipe recipe;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QString why;
        const std::optional<ProcessingStep> step = ProcessingStep::parse(line, &why);
        if (!step) {
            if (error)
                *error = QStringLiteral("line %1: ").arg(i + 1) + why;
            return std::nullopt;
        }
        // The check comes before the push, so exactly MaxSteps steps are taken and the next step
        // line is refused with its own line number.
        if (recipe.size() == MaxSteps) {
            if (error)
                *error = QStringLiteral("line %1: too many steps: a recipe holds at most %2").arg(i + 1).arg(MaxSteps);
            return std::nullopt;
        }
        recipe.m_steps.push_back(*step);
    }
    return recipe;
}

std::optional<Recipe> Recipe::load(const QString &path, QString *error)
{
    auto refuse = [&](const QString &why) -> std::optional<Recipe> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Only a regular file: a FIFO or an endless device named as a recipe is refused at once.
    QByteArray bytes;
    const AppError e = SafeFile::readAll(path, bytes, MaxFileSize);
    // The size test tells an oversized regular file from other read failures; any other failure
    // keeps SafeFile's own description.
    if (e.isError())
        return refuse(QFileInfo(path).isFile() && QFileInfo(path).size() > MaxFileSize
                          ? path + QStringLiteral(": too large for a recipe (more than 1 MiB)")
                          : e.description + QStringLiteral(": ") + path);
    QString why;
    std::optional<Recipe> recipe = parse(QString::fromUtf8(bytes), &why);
    if (!recipe)
        return refuse(path + QStringLiteral(", ") + why);
    return recipe;
}

QString Recipe::text() const
{
    QString text;
    for (const ProcessingStep &step : m_steps)
        text += step.text() + QLatin1Char('\n');
    return text;
}

QByteArray Recipe::fileBytes(const QStringList &comments) const
{
    QByteArray bytes;
    for (QString comment : comments) {
        // A line end inside a comment would start a line that is read as a step.
        comment.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (!comment.startsWith(QLatin1Char('#')))
            comment.prepend(QStringLiteral("# "));
        bytes += comment.toUtf8() + "\r\n";
    }
    for (const ProcessingStep &step : m_steps)
        bytes += step.text().toUtf8() + "\r\n";
    return bytes;
}

AppError Recipe::save(const QString &path, const QStringList &comments) const
{
    const QString why = WriteGuard::refusal(path, WriteGuard::Writes::Recipe);
    if (!why.isEmpty())
        return AppError{PathFileAccessError, why};
    return SafeFile::write(path, fileBytes(comments));
}

void Recipe::append(const Recipe &other)
{
    m_steps.insert(m_steps.end(), other.m_steps.begin(), other.m_steps.end());
}

RecipeOutcome Recipe::apply(const SurveyGrid &input) const
{
    RecipeOutcome outcome;
    outcome.grid = input;
    // With no steps the input is returned without allocating the spare grid.
    if (m_steps.empty())
        return outcome;
    // Steps alternate between the outcome's grid and a spare one; the grids are too large
    // to keep more of them on the stack.
    auto spare = std::make_unique<SurveyGrid>();
    for (const ProcessingStep &step : m_steps) {
        QString report;
        if (!step.apply(outcome.grid, *spare, &report)) {
            outcome.grid = input;
            outcome.error = report;
            return outcome;
        }
        // step.apply wrote its result into spare; copying it back makes it the input of the next
        // step, and spare is overwritten again then.
        outcome.grid = *spare;
        outcome.reports << report;
    }
    return outcome;
}

RasterOutcome Recipe::apply(const Raster &input) const
{
    RasterOutcome outcome;
    outcome.raster = input;
    Raster spare;
    for (const ProcessingStep &step : m_steps) {
        QString report;
        if (!step.apply(outcome.raster, spare, &report)) {
            outcome.raster = input;
            outcome.error = report;
            return outcome;
        }
        // Swapping hands the result over without a copy and leaves the older raster as the buffer
        // the next step writes into.
        std::swap(outcome.raster, spare);
        outcome.reports << report;
    }
    return outcome;
}
