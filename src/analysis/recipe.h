#pragma once

#include "errorcodes.h"
#include "processingstep.h"
#include "surveygrid.h"

#include <QStringList>

#include <optional>
#include <vector>

// What applying a recipe gave: the new grid and one report line per step; or, when a step
// could not be applied, its message in error, the reports of the steps before it, and the
// input as the grid.
struct RecipeOutcome
{
    SurveyGrid grid;
    QStringList reports;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// The same for a raster, such as a whole site.
struct RasterOutcome
{
    Raster raster;
    QStringList reports;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// An ordered list of steps, kept as text with one step per line; blank lines and lines
// starting with "#" are ignored, so a processing can be repeated on the next survey.
class Recipe
{
public:
    Recipe() = default;
    explicit Recipe(std::vector<ProcessingStep> steps) : m_steps(std::move(steps)) {}

    // The recipe of a text, or nothing with *error naming the line, the step and what is wrong
    // ("line 3: despike: R must be ...").
    static std::optional<Recipe> parse(const QString &text, QString *error = nullptr);
    // Reads a recipe file (UTF-8, any line ends); *error says why it could not be read or
    // which line is wrong, with the path.
    static std::optional<Recipe> load(const QString &path, QString *error = nullptr);

    // One step per line, each ended by "\n".
    QString text() const;
    // The file's bytes: the comment lines (each given "# " unless it has it), then the steps,
    // each line ended by CR LF.
    QByteArray fileBytes(const QStringList &comments = {}) const;
    // Writes the file atomically: a failure keeps any file that was there.
    AppError save(const QString &path, const QStringList &comments = {}) const;

    const std::vector<ProcessingStep> &steps() const { return m_steps; }
    bool isEmpty() const { return m_steps.empty(); }
    int size() const { return int(m_steps.size()); }
    void append(const ProcessingStep &step) { m_steps.push_back(step); }
    void append(const Recipe &other);

    // Applies the steps in order, each to the result of the one before.
    RecipeOutcome apply(const SurveyGrid &input) const;
    RasterOutcome apply(const Raster &input) const;

    bool operator==(const Recipe &o) const { return m_steps == o.m_steps; }

    // A recipe holds at most this many steps (more would run for minutes).
    static constexpr int MaxSteps = 1000;
    // A recipe file is read only up to this size.
    static constexpr qint64 MaxFileSize = 1 << 20;

private:
    std::vector<ProcessingStep> m_steps;
};
