/*
 * Builds the one table of processing steps and answers lookups on it. makeDefinitions lists each
 * step with its text name, its parameters made by the small builders above it, one line of help, a
 * function that unpacks the values into a step function's arguments, and for clip a refusal for
 * values that clash. The values arrive in the order of the parameters, so each lambda's v[0],
 * v[1], v[2] must follow the order of its parameter list; a choice arrives as its place in its
 * list. stepDefinitions builds the table on its first call and keeps it; the lookups and the text
 * helpers read it.
 */
#include "stepregistry.h"

#include "numberconv.h"
#include "stepfunctions.h"

#include <cmath>
#include <limits>

namespace {
using Kind = ProcessingStep::Kind;
using Type = StepParameter::Type;

// The readings' own unit (ohms, nanotesla): the survey files do not say which.
const QString kReadingUnit = QStringLiteral("reading units");
const QString kPositions = QStringLiteral("positions");
const QString kPercent = QStringLiteral("percent");
// Far beyond any reading; it only keeps an editor's box usable where the text takes any number.
constexpr double Wide = 1e6;

// The name doubles as the label, and `takes` keeps its default of both ends infinite, so the
// parser takes any number until taking() narrows it.
StepParameter whole(const QString &name, double minimum, double maximum, double initial, const QString &unit,
                    const QString &help, bool optional = false)
{
    StepParameter p;
    p.name = p.label = name;
    p.type = Type::Whole;
    p.minimum = minimum;
    p.maximum = maximum;
    p.initial = initial;
    p.optional = optional;
    p.unit = unit;
    p.help = help;
    return p;
}

// Built on whole() so that the common fields are set in one place; only the type and the decimals
// differ.
StepParameter number(const QString &name, double minimum, double maximum, double initial, int decimals,
                     const QString &unit, const QString &help, bool optional = false)
{
    StepParameter p = whole(name, minimum, maximum, initial, unit, help, optional);
    p.type = Type::Number;
    p.decimals = decimals;
    return p;
}

// The numbers the parser takes of p, where they are not every number.
StepParameter taking(StepParameter p, double low, double high, bool lowOpen = false, bool highOpen = false)
{
    // p arrives by value, so a builder's result can be narrowed inline and returned without
    // touching anything else.
    p.takes = {low, high, lowOpen, highOpen};
    return p;
}

// The name is the choices joined by '|', e.g. {"rows", "columns"} gives "rows|columns", which is
// how arguments() writes a choice; the label stays a separate word for an editor.
StepParameter choice(const QString &label, const QStringList &choices, const QString &help)
{
    StepParameter p;
    p.name = choices.join(QLatin1Char('|'));
    p.label = label;
    p.type = Type::Choice;
    p.choices = choices;
    p.help = help;
    return p;
}

StepParameter labelled(StepParameter p, const QString &label)
{
    p.label = label;
    return p;
}

// Initial R of 3 gives a 2 x 3 + 1 = 7 readings square window; the bounds come from
// ProcessingStep's MinRadius and MaxRadius.
StepParameter radius()
{
    return whole(QStringLiteral("R"), ProcessingStep::MinRadius, ProcessingStep::MaxRadius, 3, kPositions,
                 QStringLiteral("Window half-width: the window is 2R + 1 readings square"));
}

StepParameter lines(const QString &help)
{
    return choice(QStringLiteral("Lines"), {QStringLiteral("rows"), QStringLiteral("columns")}, help);
}

// A choice's place in its list, as the functions take it.
ProcessingStep::Lines linesOf(double choice)
{
    // Place 0 is the first word of lines(), "rows"; any other value is taken as columns.
    return choice == 0 ? ProcessingStep::Lines::Rows : ProcessingStep::Lines::Columns;
}

ProcessingStep::Level levelOf(double choice)
{
    // Place 0 is "median", the first word of level(); any other value is taken as mean.
    return choice == 0 ? ProcessingStep::Level::Median : ProcessingStep::Level::Mean;
}

using Values = QList<double>;

std::vector<StepDefinition> makeDefinitions()
{
    // Made once and shared by destripe and zmt, third in both lists so it arrives as v[2];
    // optional, so text that leaves it out means its initial 0, and the parser takes the same
    // closed 0..MaxTrim that an editor offers.
    const auto trim = taking(number(QStringLiteral("T"), 0, ProcessingStep::MaxTrim, 0, 1, kPercent,
                                    QStringLiteral("Percent trimmed at each end before a level is taken, so "
                                                   "that walls and ditches along the lines are kept"),
                                    true),
                             0, ProcessingStep::MaxTrim);
    // A lambda rather than a shared value because each step words the help differently.
    auto level = [](const QString &help) {
        return choice(QStringLiteral("Level"), {QStringLiteral("median"), QStringLiteral("mean")}, help);
    };
    // The entries' order is the order of the step list. Where the parser's range differs from the
    // editor's, taking() sets it apart: clip-percentile offers 0.01..49.99 but takes any P
    // strictly between 0 and 50; gaussian takes the closed MinSigma..MaxSigma; despike's K is
    // taken above 0 with no upper limit. Detrend's one-word choice is never read by its function.
    return {
        {Kind::Clip,
         QStringLiteral("clip"),
         {number(QStringLiteral("LOW"), -Wide, Wide, 0, 2, kReadingUnit,
                 QStringLiteral("Readings below become this")),
          labelled(number(QStringLiteral("HIGH"), -Wide, Wide, 100, 2, kReadingUnit,
                          QStringLiteral("Readings above become this")),
                   QStringLiteral("High"))},
         QStringLiteral("readings below LOW become LOW, above HIGH become HIGH"),
         [](const Raster &in, StepOutput &out, const Values &v) { return clipReadings(in, out, v[0], v[1]); },
         [](const Values &v) {
             // Each parameter's range is checked alone, so only this refusal sees LOW and HIGH
             // together; equal values pass, and any LOW above HIGH is refused with both numbers in
             // the message.
             return v[0] > v[1] ? QStringLiteral("LOW (%1) must not be above HIGH (%2)")
                                      .arg(numberText(v[0]), numberText(v[1]))
                                : QString();
         }},
        {Kind::ClipPercentile,
         QStringLiteral("clip-percentile"),
         {taking(number(QStringLiteral("P"), 0.01, 49.99, 2, 2, kPercent,
                        QStringLiteral("Clip to the P-th and (100 - P)-th percentiles")),
                 0, 50, true, true)},
         QStringLiteral("clip to the P-th and (100 - P)-th percentiles (0 < P < 50)"),
         [](const Raster &in, StepOutput &out, const Values &v) { return clipToPercentiles(in, out, v[0]); }},
        {Kind::Despike,
         QStringLiteral("despike"),
         {radius(), taking(number(QStringLiteral("K"), 0.1, 100, 3, 1, QStringLiteral("robust deviations"),
                                  QStringLiteral("Readings further than K robust deviations from the window "
                                                 "median become that median")),
                           0, std::numeric_limits<double>::infinity(), true)},
         QStringLiteral(
             "a reading more than K x 1.4826 x the median absolute deviation from its window's median "
             "becomes that median"),
         [](const Raster &in, StepOutput &out, const Values &v) {
             // R is a whole parameter, so int() only drops a fraction the values list cannot hold
             // for it.
             return despike(in, out, int(v[0]), v[1]);
         }},
        {Kind::Destripe,
         QStringLiteral("destripe"),
         {lines(QStringLiteral("The lines to level")),
          level(QStringLiteral("Each line is levelled to this of all "
                               "readings")),
          trim},
         QStringLiteral(
             "each line brought to the median (mean) of all readings, levels taken between the T-th and "
             "(100 - T)-th percentiles (0 <= T <= 45, default 0)"),
         [](const Raster &in, StepOutput &out, const Values &v) {
             // The same function as zmt; the last argument, false here and true there, is all that
             // tells the two steps apart.
             return destripe(in, out, linesOf(v[0]), levelOf(v[1]), v[2], false);
         }},
        {Kind::Highpass,
         QStringLiteral("highpass"),
         {radius()},
         QStringLiteral("reading - window mean + mean of all readings"),
         [](const Raster &in, StepOutput &out, const Values &v) { return highpass(in, out, int(v[0])); }},
        {Kind::Lowpass,
         QStringLiteral("lowpass"),
         {radius()},
         QStringLiteral("window mean"),
         [](const Raster &in, StepOutput &out, const Values &v) { return lowpass(in, out, int(v[0])); }},
        {Kind::Destagger,
         QStringLiteral("destagger"),
         {lines(QStringLiteral("Odd lines of this kind move")),
          whole(QStringLiteral("K"), -ProcessingStep::MaxShift, ProcessingStep::MaxShift, 1, kPositions,
                QStringLiteral("Positions the odd lines move along"))},
         QStringLiteral("odd lines move K positions along themselves"),
         [](const Raster &in, StepOutput &out, const Values &v) {
             // K may be negative, down to -MaxShift, so the odd lines can move either way along
             // themselves.
             return destagger(in, out, linesOf(v[0]), int(v[1]));
         }},
        {Kind::Multiply,
         QStringLiteral("multiply"),
         {number(QStringLiteral("F"), -Wide, Wide, 1, 3, QString(),
                 QStringLiteral("Every reading is multiplied by F"))},
         QStringLiteral("every reading multiplied by F"),
         [](const Raster &in, StepOutput &out, const Values &v) { return multiplyReadings(in, out, v[0]); }},
        {Kind::Add,
         QStringLiteral("add"),
         {number(QStringLiteral("C"), -Wide, Wide, 0, 2, kReadingUnit,
                 QStringLiteral("C is added to every reading"))},
         QStringLiteral("C added to every reading"),
         [](const Raster &in, StepOutput &out, const Values &v) { return addToReadings(in, out, v[0]); }},
        {Kind::Zmt,
         QStringLiteral("zmt"),
         {lines(QStringLiteral("The lines to level")),
          level(QStringLiteral("Each line is moved so that this of its readings is 0")), trim},
         QStringLiteral("as destripe, but each line brought to 0 (zero mean traverse)"),
         [](const Raster &in, StepOutput &out, const Values &v) {
             // As destripe, with the last argument true; the three values sit in the same places.
             return destripe(in, out, linesOf(v[0]), levelOf(v[1]), v[2], true);
         }},
        {Kind::Deslope,
         QStringLiteral("deslope"),
         {lines(QStringLiteral("Each line's straight-line slope is removed, its mean kept"))},
         QStringLiteral("each line's least-squares slope removed about its middle, its mean kept"),
         [](const Raster &in, StepOutput &out, const Values &v) { return deslope(in, out, linesOf(v[0])); }},
        {Kind::Detrend,
         QStringLiteral("detrend"),
         {choice(QStringLiteral("Trend"), {QStringLiteral("plane")},
                 QStringLiteral("The least-squares plane is removed, the mean of all readings kept"))},
         QStringLiteral("the least-squares plane removed, the mean of all readings kept"),
         [](const Raster &in, StepOutput &out, const Values &) { return detrendPlane(in, out); }},
        {Kind::Gaussian,
         QStringLiteral("gaussian"),
         {taking(number(QStringLiteral("S"), ProcessingStep::MinSigma, ProcessingStep::MaxSigma, 1, 1,
                        kPositions,
                        QStringLiteral("Width: readings within 3S are weighted by exp(-d\u00b2 / 2S\u00b2)")),
                 ProcessingStep::MinSigma, ProcessingStep::MaxSigma)},
         QStringLiteral(
             "mean of the readings within 3S positions weighted by exp(-d^2 / 2S^2) (0.5 <= S <= 5)"),
         [](const Raster &in, StepOutput &out, const Values &v) { return gaussian(in, out, v[0]); }},
        {Kind::Notch,
         QStringLiteral("notch"),
         {lines(QStringLiteral("The lines to filter")),
          whole(QStringLiteral("F"), 1, ProcessingStep::MaxFrequency, 8,
                QStringLiteral("cycles per 128 positions"),
                QStringLiteral("Cycles along a 128-position line of the defect to remove")),
          whole(QStringLiteral("W"), 0, ProcessingStep::MaxFrequency, 0, QStringLiteral("frequency bins"),
                QStringLiteral("Frequency bins removed on each side of F"), true)},
         QStringLiteral("frequency bins F - W to F + W (1 <= F <= 63, W default 0) removed along each line"),
         [](const Raster &in, StepOutput &out, const Values &v) {
             // W is optional and defaults to 0, so "notch rows 8" removes only bin 8, while W = 2
             // removes bins 6 to 10.
             return notch(in, out, linesOf(v[0]), int(v[1]), int(v[2]));
         }},
    };
}
} // namespace

// Examples: both ends closed and finite give "a number from 0 to 45"; open at 0 and 50 give "a
// number above 0 and below 50"; despike's K, open at 0 with an infinite top, gives "a number above
// 0".
QString StepParameter::Range::text() const
{
    // An infinite end is no limit and is left out of the words.
    const bool lowLimit = std::isfinite(low), highLimit = std::isfinite(high);
    const QString a = QStringLiteral("a number");
    if (!lowLimit && !highLimit)
        return a;
    // Only a closed, finite pair reads as one "from .. to" phrase; any open end needs the "above"
    // or "below" words.
    if (lowLimit && highLimit && !lowOpen && !highOpen)
        return a + QStringLiteral(" from %1 to %2").arg(numberText(low), numberText(high));
    QStringList ends;
    if (lowLimit)
        ends << (lowOpen ? QStringLiteral("above ") : QStringLiteral("from ")) + numberText(low);
    if (highLimit)
        ends << (highOpen ? QStringLiteral("below ") : QStringLiteral("up to ")) + numberText(high);
    return a + QLatin1Char(' ') + ends.join(QStringLiteral(" and "));
}

// Optional parameters are bracketed, e.g. destripe gives "rows|columns median|mean [T]".
QString StepDefinition::arguments() const
{
    QStringList words;
    for (const StepParameter &p : parameters)
        words << (p.optional ? QLatin1Char('[') + p.name + QLatin1Char(']') : p.name);
    return words.join(QLatin1Char(' '));
}

const std::vector<StepDefinition> &stepDefinitions()
{
    // A function-local static is built on the first call only, and its initialisation is
    // thread-safe; the table then lives to the program's end, so the references and pointers the
    // lookups return stay valid.
    static const std::vector<StepDefinition> definitions = makeDefinitions();
    return definitions;
}

// A linear scan with an exact, case-sensitive comparison of names; an unknown name gives nullptr.
const StepDefinition *stepDefinition(const QString &name)
{
    for (const StepDefinition &d : stepDefinitions())
        if (d.name == name)
            return &d;
    return nullptr;
}

const StepDefinition &stepDefinition(ProcessingStep::Kind kind)
{
    for (const StepDefinition &d : stepDefinitions())
        if (d.kind == kind)
            return d;
    // A kind not in the table falls back to the first entry, so this overload always returns a
    // reference.
    return stepDefinitions().front();
}
