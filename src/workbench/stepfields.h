#pragma once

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
// choices as their words), ready for ProcessingStep::parse.
QString stepText(const QString &stepName, const QStringList &values);
