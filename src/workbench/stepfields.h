#pragma once

#include "processingstep.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the recipe editor asks for each step: its parameters as spin boxes or choices, so
// that a step is built without typing its text.
struct StepField
{
    enum class Type
    {
        Whole,  // a whole number in minimum..maximum
        Number, // a number in minimum..maximum with `decimals` decimals
        Choice, // one of `choices`
    };

    QString label;
    Type type = Type::Number;
    double minimum = 0;
    double maximum = 0;
    double initial = 0;
    int decimals = 0;
    QStringList choices;
    QString toolTip;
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
