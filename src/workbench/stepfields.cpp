#include "stepfields.h"

#include "processingstep.h"

namespace {
StepField whole(const QString &label, double minimum, double maximum, double initial, const QString &tip)
{
    return {label, StepField::Type::Whole, minimum, maximum, initial, 0, {}, tip};
}

StepField number(const QString &label, double minimum, double maximum, double initial, int decimals,
                 const QString &tip)
{
    return {label, StepField::Type::Number, minimum, maximum, initial, decimals, {}, tip};
}

StepField choice(const QString &label, const QStringList &choices, const QString &tip)
{
    return {label, StepField::Type::Choice, 0, 0, 0, 0, choices, tip};
}

StepField radius()
{
    return whole(QStringLiteral("R"), ProcessingStep::MinRadius, ProcessingStep::MaxRadius, 3,
                 QStringLiteral("Window half-width: the window is 2R + 1 readings square"));
}

const QStringList kLines{QStringLiteral("rows"), QStringLiteral("columns")};
// The largest reading the survey files hold is far below this; it only keeps the box usable.
constexpr double Wide = 1e6;
} // namespace

QList<StepField> stepFields(const QString &stepName)
{
    if (stepName == QLatin1String("clip"))
        return {
            number(QStringLiteral("Low"), -Wide, Wide, 0, 2, QStringLiteral("Readings below become this")),
            number(QStringLiteral("High"), -Wide, Wide, 100, 2,
                   QStringLiteral("Readings above become this"))};
    if (stepName == QLatin1String("clip-percentile"))
        return {number(QStringLiteral("P"), 0.01, 49.99, 2, 2,
                       QStringLiteral("Clip to the P-th and (100 - P)-th percentiles"))};
    if (stepName == QLatin1String("despike"))
        return {radius(), number(QStringLiteral("K"), 0.1, 100, 3, 1,
                                 QStringLiteral("Readings further than K robust deviations from the "
                                                "window median become that median"))};
    if (stepName == QLatin1String("destripe") || stepName == QLatin1String("zmt"))
        return {choice(QStringLiteral("Lines"), kLines, QStringLiteral("The lines to level")),
                choice(QStringLiteral("Level"), {QStringLiteral("median"), QStringLiteral("mean")},
                       stepName == QLatin1String("zmt")
                           ? QStringLiteral("Each line is moved so that this of its readings is 0")
                           : QStringLiteral("Each line is levelled to this of all readings")),
                number(QStringLiteral("T"), 0, ProcessingStep::MaxTrim, 0, 1,
                       QStringLiteral("Percent trimmed at each end before a level is taken, so that "
                                      "walls and ditches along the lines are kept"))};
    if (stepName == QLatin1String("deslope"))
        return {choice(QStringLiteral("Lines"), kLines,
                       QStringLiteral("Each line's straight-line slope is removed, its mean kept"))};
    if (stepName == QLatin1String("detrend"))
        return {choice(QStringLiteral("Trend"), {QStringLiteral("plane")},
                       QStringLiteral("The least-squares plane is removed, the mean of all readings kept"))};
    if (stepName == QLatin1String("gaussian"))
        return {number(QStringLiteral("S"), ProcessingStep::MinSigma, ProcessingStep::MaxSigma, 1, 1,
                       QStringLiteral("Width in positions: readings within 3S are weighted by "
                                      "exp(-d\u00b2 / 2S\u00b2)"))};
    if (stepName == QLatin1String("notch"))
        return {choice(QStringLiteral("Lines"), kLines, QStringLiteral("The lines to filter")),
                whole(QStringLiteral("F"), 1, ProcessingStep::MaxFrequency, 8,
                      QStringLiteral("Cycles along a 128-position line of the defect to remove")),
                whole(QStringLiteral("W"), 0, ProcessingStep::MaxFrequency, 0,
                      QStringLiteral("Frequency bins removed on each side of F"))};
    if (stepName == QLatin1String("highpass") || stepName == QLatin1String("lowpass"))
        return {radius()};
    if (stepName == QLatin1String("destagger"))
        return {
            choice(QStringLiteral("Lines"), kLines, QStringLiteral("Odd lines of this kind move")),
            whole(QStringLiteral("K"), -127, 127, 1, QStringLiteral("Positions the odd lines move along"))};
    if (stepName == QLatin1String("multiply"))
        return {number(QStringLiteral("F"), -Wide, Wide, 1, 3,
                       QStringLiteral("Every reading is multiplied by F"))};
    if (stepName == QLatin1String("add"))
        return {
            number(QStringLiteral("C"), -Wide, Wide, 0, 2, QStringLiteral("C is added to every reading"))};
    return {};
}

QString stepText(const QString &stepName, const QStringList &values,
                 const std::optional<ProcessingStep::Block> &block)
{
    QStringList words = QStringList{stepName} + values;
    if (block)
        words << QStringLiteral("in") << QStringLiteral("%1-%2").arg(block->firstV).arg(block->lastV)
              << QStringLiteral("%1-%2").arg(block->firstH).arg(block->lastH);
    const QString text = words.join(QLatin1Char(' '));
    // As the step writes itself: a field left at its default may be left out ("destripe rows
    // median", not "... median 0").
    const std::optional<ProcessingStep> step = ProcessingStep::parse(text);
    return step ? step->text() : text;
}

QStringList stepValues(const ProcessingStep &step)
{
    QStringList words = step.text().split(QLatin1Char(' ')).mid(1);
    // The block comes last, from "in" on; no value is ever that word.
    const qsizetype in = words.indexOf(QStringLiteral("in"));
    if (in >= 0)
        words = words.mid(0, in);
    return words;
}
