#pragma once

#include "processingstep.h"
#include "stepregistry.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the recipe editor asks for each step: its parameters as spin boxes or choices, so
// that a step is built without typing its text. Made from the step registry.
struct StepField : StepParameter
{
    QString toolTip; // the parameter's help and its unit
};

// The parameters of a step, in the order of its text; empty for an unknown name.
QList<StepField> stepFields(const QString &stepName);

// The text of a step from its name and the values of its fields (numbers as number text,
// choices as their words), ready for ProcessingStep::parse; with a block, on that block alone.
QString stepText(const QString &stepName, const QStringList &values,
                 const std::optional<ProcessingStep::Block> &block = std::nullopt);

// The values of a step's fields as its text gives them, without its block: the words that
// stepText takes back (a field left at its default is not among them).
QStringList stepValues(const ProcessingStep &step);
