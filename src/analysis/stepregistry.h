#pragma once

#include "processingstep.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <limits>
#include <vector>

// One parameter of a step, in the order of its text.
struct StepParameter
{
    enum class Type
    {
        Whole,  // a whole number in minimum..maximum
        Number, // a number in minimum..maximum, shown with `decimals` decimals
        Choice, // one of `choices`
    };

    QString name;  // as the step's text form writes it: "R", "T"; a choice writes its words
    QString label; // as an editor names it: "R", "Lines"
    Type type = Type::Number;
    // The values an editor offers; for a number, the parser takes those of `takes`.
    double minimum = 0;
    double maximum = 0;
    double initial = 0;
    int decimals = 0;
    QStringList choices;
    bool optional = false; // may be left out at the end of the text, meaning `initial`
    QString unit;          // "positions", "percent"; empty for a plain factor or a choice
    QString help;          // one line

    // The numbers the parser takes of a Number: from low to high, each end included unless
    // it is open; an infinite end is no limit.
    struct Range
    {
        double low = -std::numeric_limits<double>::infinity();
        double high = std::numeric_limits<double>::infinity();
        bool lowOpen = false;
        bool highOpen = false;

        bool contains(double x) const
        {
            return (lowOpen ? x > low : x >= low) && (highOpen ? x < high : x <= high);
        }
        // As a refusal says it: "a number above 0 and below 50", "a number from 0 to 45".
        QString text() const;
    };
    Range takes;
};

struct StepOutput;

// One step: its name, its parameters, one line of help and its function. The table of every
// step is the one place that says which steps there are, what they take and what they do;
// parsing, the step text, the step list, the text forms that --list-steps prints and the
// Process window's fields are all made from it.
struct StepDefinition
{
    // Works the step with the parameters' values (as ProcessingStep::values() gives them).
    using Function = QString (*)(const Raster &in, StepOutput &store, const QList<double> &values);
    // What is wrong with the values taken together, or nothing.
    using Refusal = QString (*)(const QList<double> &values);

    ProcessingStep::Kind kind;
    QString name;
    QList<StepParameter> parameters;
    QString help;
    Function apply;
    Refusal refusal = nullptr;

    // The parameters as the text form writes them: "rows|columns median|mean [T]".
    QString arguments() const;
};

// Every step, in the order of the step list.
const std::vector<StepDefinition> &stepDefinitions();
// The step of a name or of a kind; nullptr for an unknown name.
const StepDefinition *stepDefinition(const QString &name);
const StepDefinition &stepDefinition(ProcessingStep::Kind kind);
