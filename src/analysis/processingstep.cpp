/*
 * Turns a step's text into a kind, a list of values and an optional block, checked against the
 * step registry's definition of that step, and writes the same text back with text(). parse()
 * splits the words, looks up the definition, takes off a trailing "in V1-V2 H1-H2" block, checks
 * the number of values against the required and bracketed parameters, converts each value by its
 * parameter type, then runs the definition's own refusal over all the values. apply() on a survey
 * goes through a Raster. The Raster apply() handles input and output being one object and blocks.
 * run() calls the registered function through a StepOutput and turns what it counted into the
 * report.
 */
#include "processingstep.h"

#include "numberconv.h"
#include "stepfunctions.h"
#include "stepregistry.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
QString quoted(const QString &word)
{
    return QLatin1Char('"') + word + QLatin1Char('"');
}

// A finite number written the ordinary way ("12", "-0.5", "1e3", "+2"); nothing else.
std::optional<double> numberOf(const QString &word)
{
    // A leading '+' is dropped because from_chars does not take one; "+-1" keeps it and so fails,
    // and "+" alone stays non-empty and fails too.
    QByteArray bytes = word.toLatin1();
    if (bytes.startsWith('+') && bytes.size() > 1 && bytes.at(1) != '-')
        bytes.remove(0, 1);
    double x = 0;
    const char *end = bytes.constData() + bytes.size();
    const auto r = std::from_chars(bytes.constData(), end, x);
    // Trailing text such as "12x" fails the end check. from_chars also reads "inf" and "nan",
    // which the isfinite test refuses.
    if (bytes.isEmpty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(x))
        return std::nullopt;
    return x;
}

// What is wrong with a number written the ordinary way but beyond a double, or nothing.
std::optional<QString> outOfRange(const QString &word)
{
    const QByteArray bytes = word.toLatin1();
    double x = 0;
    // The '+' is skipped here too, so "+1e400" gets the same specific message as "1e400".
    const char *begin = bytes.constData() + (bytes.startsWith('+') ? 1 : 0);
    const char *end = bytes.constData() + bytes.size();
    const auto r = std::from_chars(begin, end, x);
    // from_chars reports result_out_of_range both for overflow and for underflow. Only text that
    // parses to its end but lies beyond a double goes on; anything else returns nothing, and the
    // caller gives its ordinary refusal.
    if (r.ec != std::errc::result_out_of_range || r.ptr != end)
        return std::nullopt;
    // A long double holds far wider exponents: enough to tell the two sides apart.
    const long double wide = std::strtold(bytes.constData(), nullptr);
    // strtold reads the '+' itself. For "1e400" wide is about 1e400, which is 1 or more, so the
    // number is too large. For "1e-400" wide is below 1, so it underflows.
    if (std::abs(wide) >= 1)
        return QStringLiteral("is too large for a number (beyond %1)")
            .arg(numberText(std::numeric_limits<double>::max()));
    return QStringLiteral("is too small for a number: it underflows to 0 (below %1)")
        .arg(numberText(std::numeric_limits<double>::denorm_min()));
}

// Same '+' handling as numberOf; low and high are both allowed. Text beyond an int fails
// from_chars and gives nothing.
std::optional<int> wholeNumberOf(const QString &word, int low, int high)
{
    QByteArray bytes = word.toLatin1();
    if (bytes.startsWith('+') && bytes.size() > 1 && bytes.at(1) != '-')
        bytes.remove(0, 1);
    int x = 0;
    const char *end = bytes.constData() + bytes.size();
    const auto r = std::from_chars(bytes.constData(), end, x);
    if (bytes.isEmpty() || r.ec != std::errc() || r.ptr != end || x < low || x > high)
        return std::nullopt;
    return x;
}
} // namespace

// Each name comes from stepDefinitions(), so its order is the order used in parse()'s "a step is
// one of" messages.
QStringList ProcessingStep::names()
{
    QStringList list;
    for (const StepDefinition &d : stepDefinitions())
        list << d.name;
    return list;
}

// Pairs each step's name and argument list, such as "despike R K", with its help line.
QList<QPair<QString, QString>> ProcessingStep::forms()
{
    QList<QPair<QString, QString>> list;
    for (const StepDefinition &d : stepDefinitions())
        list.append({d.name + QLatin1Char(' ') + d.arguments(), d.help});
    return list;
}

QString ProcessingStep::name() const
{
    return stepDefinition(m_kind).name;
}

std::optional<ProcessingStep> ProcessingStep::parse(const QString &text, QString *error)
{
    auto refuse = [error](const QString &message) -> std::optional<ProcessingStep> {
        if (error)
            *error = message;
        return std::nullopt;
    };

    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // SkipEmptyParts makes leading, trailing and repeated blanks harmless.
    const QStringList allWords = text.split(blanks, Qt::SkipEmptyParts);
    if (allWords.isEmpty())
        return refuse(QStringLiteral("empty step: a step is one of ") + names().join(QStringLiteral(", ")));

    const StepDefinition *form = stepDefinition(allWords.first());
    if (!form)
        return refuse(QStringLiteral("unknown step %1: a step is one of %2")
                          .arg(quoted(allWords.first()), names().join(QStringLiteral(", "))));

    const QString name = form->name;
    const QString arguments = form->arguments();

    // A block at the end: "in V1-V2 H1-H2".
    std::optional<Block> block;
    QStringList words = allWords;
    // A block is seen only when "in" is the third word from the end. "despike 1 3 in 0-63 10-20"
    // has six words and words[3] is "in". Its block is V 0..63, H 10..20.
    if (words.size() >= 4 && words.at(words.size() - 3) == QLatin1String("in")) {
        // At most seven digits each, so toInt below cannot overflow an int.
        static const QRegularExpression range(QStringLiteral("^(\\d{1,7})-(\\d{1,7})$"));
        const QRegularExpressionMatch v = range.match(words.at(words.size() - 2));
        const QRegularExpressionMatch h = range.match(words.at(words.size() - 1));
        if (!v.hasMatch() || !h.hasMatch())
            return refuse(name +
                          QStringLiteral(": the block must be written in V1-V2 H1-H2 (whole positions "
                                         "from 0), not ") +
                          quoted(words.mid(words.size() - 2).join(QLatin1Char(' '))));
        block =
            Block{v.captured(1).toInt(), v.captured(2).toInt(), h.captured(1).toInt(), h.captured(2).toInt()};
        if (block->firstV > block->lastV || block->firstH > block->lastH)
            return refuse(name +
                          QStringLiteral(": the block's first position must not be after its last, not ") +
                          quoted(words.mid(words.size() - 2).join(QLatin1Char(' '))));
        // The three block words are removed so that the count check sees only the values.
        words = words.mid(0, words.size() - 3);
    }

    // Bracketed parameters are optional. For arguments "A [B]", wanted is 1, optional is 1, and 1
    // or 2 values are accepted. Values fill parameters in order, so any left out are the trailing
    // ones.
    const QStringList parameters = arguments.split(QLatin1Char(' '));
    const int optional = int(std::count_if(parameters.begin(), parameters.end(),
                                           [](const QString &p) { return p.startsWith(QLatin1Char('[')); }));
    const int wanted = int(parameters.size()) - optional;
    const int given = int(words.size()) - 1;
    if (given < wanted || given > wanted + optional) {
        // For example "expected 1 or 2 values (name A [B]), got 3".
        const QString values = optional ? QStringLiteral("%1 or %2 values").arg(wanted).arg(wanted + optional)
                               : wanted == 1 ? QStringLiteral("1 value")
                                             : QStringLiteral("%1 values").arg(wanted);
        return refuse(QStringLiteral("%1: expected %2 (%3 %4), got %5")
                          .arg(name, values, name, arguments, QString::number(given)));
    }
    auto what = [&](int i) {
        QString parameter = parameters.at(i);
        parameter.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        return name + QStringLiteral(": ") + parameter + QStringLiteral(" must be ");
    };
    auto number = [&](int i, double &x) {
        const std::optional<double> n = numberOf(words.at(i + 1));
        if (n)
            x = *n;
        return n.has_value();
    };
    auto notWord = [&](int i) { return QStringLiteral(", not ") + quoted(words.at(i + 1)); };
    // A number's refusal: what is wrong with it when it is a number beyond a double.
    auto notNumber = [&](int i, const QString &wanted) {
        // A number beyond a double gets the reason from outOfRange. Any other bad word gets "must
        // be" followed by the wanted range.
        if (const std::optional<QString> why = outOfRange(words.at(i + 1)))
            return refuse(name + QStringLiteral(": ") + parameters.at(i) + QLatin1Char(' ') +
                          quoted(words.at(i + 1)) + QLatin1Char(' ') + *why);
        return refuse(what(i) + wanted + notWord(i));
    };
    // A number within the step table's range for parameter i.
    auto decimal = [&](int i, double &x) {
        double n = 0;
        // takes is the parameter's allowed range; a number outside it is refused like a
        // non-number.
        if (!number(i, n) || !form->parameters.at(i).takes.contains(n))
            return false;
        x = n;
        return true;
    };
    auto notDecimal = [&](int i) { return notNumber(i, form->parameters.at(i).takes.text()); };
    // A whole number within the step table's range for parameter i, or its refusal.
    auto whole = [&](int i, int &x) -> std::optional<QString> {
        const StepParameter &p = form->parameters.at(i);
        // The table's minimum and maximum are held as doubles and truncated to int for the
        // whole-number bounds.
        const int low = int(p.minimum), high = int(p.maximum);
        const std::optional<int> n = wholeNumberOf(words.at(i + 1), low, high);
        if (n) {
            x = *n;
            return std::nullopt;
        }
        return what(i) + QStringLiteral("a whole number from %1 to %2").arg(low).arg(high) + notWord(i);
    };
    // One of the step table's words for parameter i (its place in the table's list), or the
    // refusal: "destripe: the lines must be "rows" or "columns", not ...".
    auto choice = [&](int i, int &index) -> std::optional<QString> {
        const StepParameter &p = form->parameters.at(i);
        // The match is exact against the table's words; indexOf gives -1 when nothing matches.
        index = int(p.choices.indexOf(words.at(i + 1)));
        if (index >= 0)
            return std::nullopt;
        QStringList allowed;
        for (const QString &c : p.choices)
            allowed << quoted(c);
        return name + QStringLiteral(": the ") + p.label.toLower() + QStringLiteral(" must be ") +
               allowed.join(QStringLiteral(" or ")) + notWord(i);
    };

    ProcessingStep step;
    step.m_kind = form->kind;
    step.m_block = block;
    for (int i = 0; i < form->parameters.size(); ++i) {
        const StepParameter &p = form->parameters.at(i);
        // given counts only the values written, so every parameter from index given on takes its
        // initial value.
        if (i >= given) { // an optional value left out
            step.m_values << p.initial;
            continue;
        }
        switch (p.type) {
        case StepParameter::Type::Choice: {
            int index = 0;
            if (const std::optional<QString> wrong = choice(i, index))
                return refuse(*wrong);
            // A choice is kept as its index, stored in the double list like every other value.
            step.m_values << index;
            break;
        }
        case StepParameter::Type::Whole: {
            int x = 0;
            if (const std::optional<QString> wrong = whole(i, x))
                return refuse(*wrong);
            step.m_values << x;
            break;
        }
        case StepParameter::Type::Number: {
            double x = 0;
            if (!decimal(i, x))
                return notDecimal(i);
            // "-0" for an optional value at 0 reads as the default it equals.
            step.m_values << (p.optional && x == p.initial ? p.initial : x);
            break;
        }
        }
    }
    // The definition's refusal sees every value, defaults included, so it can check one value
    // against another.
    if (form->refusal)
        if (const QString wrong = form->refusal(step.m_values); !wrong.isEmpty())
            return refuse(name + QStringLiteral(": ") + wrong);
    return step;
}

QList<double> ProcessingStep::values() const
{
    return m_values;
}

QStringList ProcessingStep::valueWords() const
{
    const StepDefinition &form = stepDefinition(m_kind);
    QStringList words;
    // Stops at the first optional value at its default, so that value and all after it are left
    // out of the text.
    for (int i = 0; i < form.parameters.size() && i < m_values.size(); ++i) {
        const StepParameter &p = form.parameters[i];
        const double x = m_values[i];
        // An optional value at its default is left out, as it may be in the text.
        if (p.optional && x == p.initial)
            break;
        switch (p.type) {
        case StepParameter::Type::Choice:
            // value() gives an empty word for an index outside the choices.
            words << p.choices.value(int(x));
            break;
        case StepParameter::Type::Whole:
            words << QString::number(int(x));
            break;
        case StepParameter::Type::Number:
            words << numberText(x);
            break;
        }
    }
    return words;
}

// text() is the form parse() reads: parsing it gives a step equal under operator==.
QString ProcessingStep::text() const
{
    QStringList words = QStringList{name()} + valueWords();
    if (m_block)
        words << QStringLiteral("in") << QStringLiteral("%1-%2").arg(m_block->firstV).arg(m_block->lastV)
              << QStringLiteral("%1-%2").arg(m_block->firstH).arg(m_block->lastH);
    return words.join(QLatin1Char(' '));
}

bool ProcessingStep::operator==(const ProcessingStep &o) const
{
    // Values are compared as doubles, so -0 and 0 count as equal.
    return m_kind == o.m_kind && m_values == o.m_values && m_block == o.m_block;
}

// A survey is worked on as a raster of its positions 0..127 and written back into a copy.
bool ProcessingStep::apply(const SurveyGrid &input, SurveyGrid &output, QString *report) const
{
    Raster done;
    // On failure output is left untouched.
    if (!apply(Raster::fromSurvey(input), done, report))
        return false;
    // Output is filled from input first, so positions the raster does not cover (V or H 128) keep
    // their readings. When input and output are one survey, the copy is skipped.
    if (&input != &output)
        output = input;
    done.intoSurvey(output);
    return true;
}

// The step on the block of input cut out as a raster of its own, put back into output (a
// copy of input); positions at height or width and beyond are outside.
bool ProcessingStep::applyToBlock(const Raster &input, Raster &output, int height, int width,
                                  QString *report) const
{
    // Called only when m_block is set.
    const Block &b = *m_block;
    // A block running past the raster is cut: V 100-200 on a raster 128 high ends at V 127.
    const int lastV = std::min(b.lastV, height - 1), lastH = std::min(b.lastH, width - 1);
    // When the block starts beyond the raster's last position, the step is refused rather than
    // doing nothing.
    if (b.firstV > lastV || b.firstH > lastH) {
        if (report)
            *report = QStringLiteral("%1: the block lies outside the %2 by %3 positions")
                          .arg(text())
                          .arg(height)
                          .arg(width);
        return false;
    }
    // The raster is built width first: block V 0-63, H 10-20 gives a cut 11 wide and 64 high.
    Raster cut(lastH - b.firstH + 1, lastV - b.firstV + 1);
    for (int v = b.firstV; v <= lastV; ++v)
        for (int h = b.firstH; h <= lastH; ++h)
            cut.set(v - b.firstV, h - b.firstH, input.at(v, h));
    Raster done = cut;
    // The block's corner is passed on, so a reported position is in whole-raster terms.
    if (!run(cut, done, report, b.firstV, b.firstH))
        return false;
    // Only the block's positions are overwritten; every other position keeps the input's reading.
    output = input;
    for (int v = b.firstV; v <= lastV; ++v)
        for (int h = b.firstH; h <= lastH; ++h)
            output.set(v, h, done.at(v - b.firstV, h - b.firstH));
    return true;
}

bool ProcessingStep::apply(const Raster &input, Raster &output, QString *report) const
{
    // The step function reads input while writing output, so input is copied when both are one
    // raster.
    if (&input == &output) {
        const Raster copy = input;
        return apply(copy, output, report);
    }
    if (m_block)
        return applyToBlock(input, output, input.height(), input.width(), report);
    // Output starts as a copy of input, so positions the function does not write keep their
    // readings.
    output = input;
    return run(input, output, report);
}

bool ProcessingStep::run(const Raster &input, Raster &output, QString *report, int v0, int h0) const
{
    // StepOutput writes into output and records the first result beyond a double and the number of
    // zero results.
    StepOutput store{output};
    const QString what = stepDefinition(m_kind).apply(input, store, m_values);

    // A result beyond a double would be written as text that reads back as no reading.
    if (store.firstBeyond >= 0) {
        if (report)
            *report = QStringLiteral("%1: a result is too large for a number (V %2, H %3)")
                          .arg(text())
                          .arg(v0 + store.firstBeyond / output.width())
                          .arg(h0 + store.firstBeyond % output.width());
        return false;
    }

    if (report) {
        *report = text() + QStringLiteral(": ") + what;
        // zeros counts results of 0 that were stored as ZeroStandIn.
        if (store.zeros)
            *report += QStringLiteral("; %1 of 0 stored as 0.000001")
                           .arg(store.zeros == 1 ? QStringLiteral("1 result")
                                                 : QStringLiteral("%1 results").arg(store.zeros));
    }
    return true;
}
