#pragma once

#include "raster.h"
#include "surveygrid.h"

#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// A step never turns a reading into "no reading": a result of exactly 0 is stored as this.
constexpr double ZeroStandIn = 0.000001;

// One processing step, parsed from its text ("despike 1 3"). The steps, their parameters and
// their functions are declared in the step registry (stepregistry.cpp); this class reads and
// writes a step's text and applies it, the same way for every step.
// Any step may end with "in V1-V2 H1-H2": it then works on that block alone, as if the block
// were the whole survey, and every position outside it keeps its reading.
// A window is the (2R + 1) by (2R + 1) positions centred on the reading, cut at the edges,
// and takes the positions that hold a reading; R is 1..10.
// Applying a step reads only its input; a survey's positions V or H = 128 are copied unchanged.
class ProcessingStep
{
public:
    enum class Kind
    {
        Clip,
        ClipPercentile,
        Despike,
        Destripe,
        Highpass,
        Lowpass,
        Destagger,
        Multiply,
        Add,
        Zmt,
        Deslope,
        Detrend,
        Gaussian,
        Notch,
    };
    enum class Lines
    {
        Rows,
        Columns
    };
    enum class Level
    {
        Median,
        Mean
    };

    static constexpr int MinRadius = 1;
    static constexpr int MaxRadius = 10;
    static constexpr double MaxTrim = 45;
    static constexpr double MinSigma = 0.5;
    static constexpr double MaxSigma = 5;
    static constexpr int MaxFrequency = 63;
    static constexpr int MaxShift = 127; // destagger K from -127 to 127

    // Positions V1..V2, H1..H2, both ends included.
    struct Block
    {
        int firstV = 0, lastV = 0, firstH = 0, lastH = 0;
        bool operator==(const Block &o) const
        {
            return firstV == o.firstV && lastV == o.lastV && firstH == o.firstH && lastH == o.lastH;
        }
    };

    // The step of a text (words separated by blanks), or nothing with *error saying which
    // step and what is wrong with it, for example
    // "despike: R must be a whole number from 1 to 10, not "12"".
    static std::optional<ProcessingStep> parse(const QString &text, QString *error = nullptr);
    // The step names, in the registry's order.
    static QStringList names();
    // Each step's text form ("despike R K") and one line of help.
    static QList<QPair<QString, QString>> forms();

    Kind kind() const { return m_kind; }
    QString name() const;
    // The text of the step in the form parse() reads, numbers as number text: its name, its
    // valueWords() and its block.
    QString text() const;
    // The parameters' values in the order of the step's text, a choice as its place in the
    // table's list of words ("rows" 0, "columns" 1).
    QList<double> values() const;
    // The values as the step's text writes them, without the name or the block: choices as
    // their words, an optional value at its default left out.
    QStringList valueWords() const;

    // The value of parameter i, as values() gives it.
    double value(int i) const { return m_values.value(i); }
    const std::optional<Block> &block() const { return m_block; }

    // Applies the step to input, writing every position of output. Returns false when a
    // result is beyond a double (the step is then refused); report says what changed, or
    // what went wrong.
    bool apply(const SurveyGrid &input, SurveyGrid &output, QString *report) const;
    // The same over a whole raster, such as a site: windows and lines run across tile
    // borders and are cut at the raster's edges; destagger moves the raster's odd lines.
    bool apply(const Raster &input, Raster &output, QString *report) const;

    bool operator==(const ProcessingStep &o) const;
    bool operator!=(const ProcessingStep &o) const { return !(*this == o); }

private:
    ProcessingStep() = default;
    bool run(const Raster &input, Raster &output, QString *report, int v0 = 0, int h0 = 0) const;
    bool applyToBlock(const Raster &input, Raster &output, int height, int width, QString *report) const;

    Kind m_kind = Kind::Add;
    QList<double> m_values; // every parameter's in the order of the text, defaults filled in
    std::optional<Block> m_block;
};
