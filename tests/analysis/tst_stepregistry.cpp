#include "numberconv.h"
#include "stepregistry.h"
#include "testenv.h"

#include <QTest>

#include <set>

namespace {
// The text of a step with every parameter at its start value (a choice at its first word).
QStringList initialWords(const StepDefinition &d)
{
    QStringList words{d.name};
    for (const StepParameter &p : d.parameters)
        words << (p.type == StepParameter::Type::Choice ? p.choices.first() : numberText(p.initial));
    return words;
}
} // namespace

// The table of steps against the parser and the steps' functions, which are all made from it:
// the two must agree on names, whole-number ranges and defaults.
class tst_StepRegistry : public QObject
{
    Q_OBJECT

private slots:
    void everyStepOnceInOrder()
    {
        std::set<QString> names;
        std::set<int> kinds;
        for (const StepDefinition &d : stepDefinitions()) {
            QVERIFY2(names.insert(d.name).second, qPrintable(d.name));
            QVERIFY(kinds.insert(int(d.kind)).second);
            QCOMPARE(&stepDefinition(d.kind), &d);
            QCOMPARE(stepDefinition(d.name), &d);
            QVERIFY(!d.help.isEmpty());
            // Optional parameters come last, so that the text can leave them out.
            bool optional = false;
            for (const StepParameter &p : d.parameters) {
                QVERIFY2(!optional || p.optional, qPrintable(d.name));
                optional = p.optional;
                QVERIFY2(!p.help.isEmpty() && !p.label.isEmpty(), qPrintable(d.name));
                QVERIFY(p.type == StepParameter::Type::Choice ||
                        (p.minimum <= p.initial && p.initial <= p.maximum));
            }
        }
        QCOMPARE(int(kinds.size()), int(ProcessingStep::Kind::Notch) + 1);
        QCOMPARE(stepDefinition(QStringLiteral("sharpen")), nullptr);
        QCOMPARE(ProcessingStep::names().size(), int(stepDefinitions().size()));
        QCOMPARE(ProcessingStep::forms()[3].first, QStringLiteral("destripe rows|columns median|mean [T]"));
    }

    // A whole number is taken from its minimum to its maximum and refused one beyond, with the
    // table's range in the message; an optional parameter left out is its start value.
    void theParserAgreesWithTheTable()
    {
        for (const StepDefinition &d : stepDefinitions()) {
            const QStringList words = initialWords(d);
            const std::optional<ProcessingStep> start = ProcessingStep::parse(words.join(QLatin1Char(' ')));
            QVERIFY2(start, qPrintable(words.join(QLatin1Char(' '))));
            QCOMPARE(start->kind(), d.kind);
            for (int i = 0; i < d.parameters.size(); ++i) {
                const StepParameter &p = d.parameters[i];
                if (p.optional) {
                    const QString shorter = words.mid(0, i + 1).join(QLatin1Char(' '));
                    QCOMPARE(ProcessingStep::parse(shorter), start);
                }
                if (p.type != StepParameter::Type::Whole)
                    continue;
                for (const double x : {p.minimum, p.maximum}) {
                    QStringList w = words;
                    w[i + 1] = numberText(x);
                    QVERIFY2(ProcessingStep::parse(w.join(QLatin1Char(' '))),
                             qPrintable(w.join(QLatin1Char(' '))));
                }
                for (const double x : {p.minimum - 1, p.maximum + 1}) {
                    QStringList w = words;
                    w[i + 1] = numberText(x);
                    QString error;
                    QVERIFY(!ProcessingStep::parse(w.join(QLatin1Char(' ')), &error));
                    QCOMPARE(error, QStringLiteral("%1: %2 must be a whole number from %3 to %4, not \"%5\"")
                                        .arg(d.name, p.name, numberText(p.minimum), numberText(p.maximum),
                                             numberText(x)));
                }
            }
        }
    }

    // Every entry's function runs from its parsed values: on a small raster with a hole, the
    // step is applied, the hole stays a hole and the readings stay readings (destagger moves
    // them, so only its success counts).
    void everyEntryRunsItsFunction()
    {
        Raster in(5, 3);
        for (int v = 0; v < 3; ++v)
            for (int h = 0; h < 5; ++h)
                in.set(v, h, 40 + v + 0.5 * h * h);
        in.set(1, 2, Raster::NoReading);
        for (const StepDefinition &d : stepDefinitions()) {
            const std::optional<ProcessingStep> step =
                ProcessingStep::parse(initialWords(d).join(QLatin1Char(' ')));
            QVERIFY2(step, qPrintable(d.name));
            QCOMPARE(step->values().size(), d.parameters.size());
            Raster out;
            QString report;
            QVERIFY2(step->apply(in, out, &report), qPrintable(report));
            QVERIFY2(report.startsWith(step->text() + QStringLiteral(": ")), qPrintable(report));
            if (d.kind == ProcessingStep::Kind::Destagger)
                continue;
            for (int v = 0; v < 3; ++v)
                for (int h = 0; h < 5; ++h)
                    QVERIFY2(isReading(out.at(v, h)) == isReading(in.at(v, h)),
                             qPrintable(QStringLiteral("%1 at %2, %3").arg(d.name).arg(v).arg(h)));
        }
    }

    // A number is taken within the table's range, its ends as the table says, and refused just
    // beyond them with the range in the message; an editor never offers what is refused.
    void numbersTakeTheTablesRange()
    {
        int checked = 0;
        for (const StepDefinition &d : stepDefinitions()) {
            const QStringList words = initialWords(d);
            for (int i = 0; i < d.parameters.size(); ++i) {
                const StepParameter &p = d.parameters[i];
                if (p.type != StepParameter::Type::Number)
                    continue;
                QVERIFY2(p.takes.contains(p.minimum) && p.takes.contains(p.maximum), qPrintable(d.name));
                const auto parsed = [&](double x, QString *error = nullptr) {
                    QStringList w = words;
                    w[i + 1] = numberText(x);
                    return ProcessingStep::parse(w.join(QLatin1Char(' ')), error);
                };
                for (const auto &[end, open, outward] : {std::tuple{p.takes.low, p.takes.lowOpen, -1.0},
                                                         std::tuple{p.takes.high, p.takes.highOpen, 1.0}}) {
                    if (!std::isfinite(end))
                        continue;
                    ++checked;
                    QCOMPARE(parsed(end).has_value(), !open);
                    const double beyond = end + outward * 0.001;
                    QString error;
                    QVERIFY(!parsed(beyond, &error));
                    QCOMPARE(error, QStringLiteral("%1: %2 must be %3, not \"%4\"")
                                        .arg(d.name, p.name, p.takes.text(), numberText(beyond)));
                }
            }
        }
        QCOMPARE(checked, 9); // P and S at both ends, K above 0, T at both ends of destripe and zmt
        QCOMPARE(stepDefinition(QStringLiteral("clip-percentile"))->parameters[0].takes.text(),
                 QStringLiteral("a number above 0 and below 50"));
        QCOMPARE(stepDefinition(QStringLiteral("despike"))->parameters[1].takes.text(),
                 QStringLiteral("a number above 0"));
        QCOMPARE(stepDefinition(QStringLiteral("gaussian"))->parameters[0].takes.text(),
                 QStringLiteral("a number from 0.5 to 5"));
        QCOMPARE(stepDefinition(QStringLiteral("add"))->parameters[0].takes.text(),
                 QStringLiteral("a number"));
    }
};

QUORVANE_TEST_MAIN_CORE(tst_StepRegistry)
#include "tst_stepregistry.moc"
