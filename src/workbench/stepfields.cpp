/*
 * Links the step registry and ProcessingStep for the recipe editor. Fields come from a step's
 * registered parameters. Field values are joined into step text and normalised by parsing it and
 * writing it back.
 */
#include "stepfields.h"

#include "processingstep.h"

QList<StepField> stepFields(const QString &stepName)
{
    const StepDefinition *step = stepDefinition(stepName);
    if (!step)
        return {};
    QList<StepField> fields;
    for (const StepParameter &p : step->parameters) {
        // The tooltip is the help alone, or the help followed by its unit in brackets.
        StepField f{p, p.unit.isEmpty() ? p.help : p.help + QStringLiteral(" (%1)").arg(p.unit)};
        fields << f;
    }
    return fields;
}

QString stepText(const QString &stepName, const QStringList &values,
                 const std::optional<ProcessingStep::Block> &block)
{
    QStringList words = QStringList{stepName} + values;
    // With a block from V 2 to 5 and H 0 to 9, the words end with "in 2-5 0-9".
    if (block)
        words << QStringLiteral("in") << QStringLiteral("%1-%2").arg(block->firstV).arg(block->lastV)
              << QStringLiteral("%1-%2").arg(block->firstH).arg(block->lastH);
    const QString text = words.join(QLatin1Char(' '));
    // As the step writes itself: a field left at its default may be left out ("destripe rows
    // median", not "... median 0").
    const std::optional<ProcessingStep> step = ProcessingStep::parse(text);
    // Text that does not parse is returned as joined, not empty.
    return step ? step->text() : text;
}

QStringList stepValues(const ProcessingStep &step)
{
    return step.valueWords();
}
