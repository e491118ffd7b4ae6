// Steps and recipes written before the step code was rebuilt, with digests of what they gave:
// every old text must still read the same, write the same and give the same readings to the
// last bit. Set QUORVANE_WRITE_STEP_FIXTURE to a path to write the table afresh.
#include "processingstep.h"
#include "recipe.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>

namespace {

// A generator whose sequence is fixed here, not by the standard library.
struct Lcg
{
    quint64 state;
    double next() // 0 <= x < 1
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state >> 11) / double(1ULL << 53);
    }
};

// Readings like a resistance survey: smooth ground, three decimals, gaps, a few spikes, and
// readings at 128 that the steps must leave alone.
SurveyGrid resistance()
{
    SurveyGrid g;
    Lcg r{1};
    for (int v = 0; v < SurveyGrid::Size; ++v)
        for (int h = 0; h < SurveyGrid::Size; ++h) {
            double x = 40 + 8 * std::sin(v * 0.11) + 5 * std::cos(h * 0.07) + 3 * (v % 2) + r.next();
            x = std::round(x * 1000) / 1000;
            const double u = r.next();
            if (u < 0.08)
                x = 0;
            else if (u > 0.995)
                x *= 6;
            g.set(v, h, x);
        }
    return g;
}

// Readings like a magnetometer survey: both signs, two decimals, walked only part way.
SurveyGrid magnetic()
{
    SurveyGrid g;
    Lcg r{7};
    for (int v = 0; v < 90; ++v)
        for (int h = 0; h < 110; ++h) {
            if ((h % 23) == 5 && v > 30)
                continue;
            double x = 3 * std::sin(h * 0.2) * std::cos(v * 0.05) - 0.4 * (h % 2) + 0.5 * (r.next() - 0.5);
            x = std::round(x * 100) / 100;
            g.set(v, h, x);
        }
    return g;
}

// Whole readings from 1 to 511, as a downloaded survey holds them.
SurveyGrid whole()
{
    SurveyGrid g;
    Lcg r{11};
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h)
            if (r.next() > 0.2)
                g.set(v, h, 1 + std::floor(r.next() * r.next() * 511));
    return g;
}

Raster site()
{
    Raster raster(37, 23);
    Lcg r{3};
    for (int v = 0; v < raster.height(); ++v)
        for (int h = 0; h < raster.width(); ++h)
            if (r.next() > 0.15)
                raster.set(v, h, std::round((20 + v * 0.5 - h * 0.25 + 4 * r.next()) * 100) / 100);
    return raster;
}

QString exact(double x)
{
    return QString::number(x, 'g', 17);
}

QByteArray digest(const SurveyGrid &g)
{
    QByteArray text;
    for (int v = 0; v < SurveyGrid::Size; ++v) {
        for (int h = 0; h < SurveyGrid::Size; ++h)
            text += exact(g.at(v, h)).toLatin1() + ' ';
        text += '\n';
    }
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(24);
}

QString rasterText(const Raster &raster)
{
    QStringList values;
    for (double x : raster.values())
        values << exact(x);
    return values.join(QLatin1Char(' '));
}

const char *const kSteps[] = {
    "clip 30 50", "clip -1.5 2.25", "clip-percentile 2", "clip-percentile 12.5", "clip-percentile 49.9",
    "despike 1 3", "despike 3 2.5", "despike 10 1", "despike 2 0.5",
    "destripe rows median", "destripe rows mean", "destripe columns median", "destripe columns mean",
    "highpass 1", "highpass 4", "highpass 10", "lowpass 1", "lowpass 2", "lowpass 10",
    "destagger rows 1", "destagger rows -2", "destagger columns 3", "destagger columns -127",
    "destagger rows 127", "multiply 2.5", "multiply -1", "multiply 1e-3", "add 0.5", "add -40",
    "add 1E+300",
    // Other spellings of numbers, and blanks, that the texts normalise.
    "  add   +2 ", "multiply 1e1", "clip-percentile 5.0", "despike +3 2.50", "clip -0 1E2"};

const char *const kRecipes[] = {
    "despike 2 3\nclip-percentile 1\ndestripe rows median\nhighpass 5\n",
    "# comment\r\n\r\ndestagger rows 1\r\nlowpass 1\r\nmultiply 0.5\r\nadd 10\r\n",
    "destripe columns mean\ndestripe rows mean\ndespike 1 2\nlowpass 3\n",
};

struct Input
{
    const char *name;
    SurveyGrid grid;
};

// One line per case: what, the step's own text, ok, report, digest (or the raster's readings).
QStringList table()
{
    const Input inputs[] = {{"resistance", resistance()}, {"magnetic", magnetic()}, {"whole", whole()}};
    QStringList lines;
    for (const char *text : kSteps) {
        QString error;
        const std::optional<ProcessingStep> step = ProcessingStep::parse(QLatin1String(text), &error);
        if (!step) {
            lines << QStringLiteral("step\t%1\trefused\t%2").arg(QLatin1String(text), error);
            continue;
        }
        for (const Input &in : inputs) {
            SurveyGrid out;
            QString report;
            const bool ok = step->apply(in.grid, out, &report);
            lines << QStringLiteral("step %1\t%2\t%3\t%4\t%5")
                         .arg(QLatin1String(in.name), step->text(), QString::number(ok), report,
                              QString::fromLatin1(digest(out)));
        }
        Raster out;
        QString report;
        const bool ok = step->apply(site(), out, &report);
        lines << QStringLiteral("raster\t%1\t%2\t%3\t%4")
                     .arg(step->text(), QString::number(ok), report, rasterText(out));
    }
    for (const char *text : kRecipes) {
        QString error;
        const std::optional<Recipe> recipe = Recipe::parse(QString::fromLatin1(text), &error);
        if (!recipe) {
            lines << QStringLiteral("recipe refused\t") + error;
            continue;
        }
        const RecipeOutcome outcome = recipe->apply(resistance());
        const RasterOutcome raster = recipe->apply(site());
        lines << QStringLiteral("recipe\t%1\t%2\t%3\t%4\t%5")
                     .arg(QString::fromLatin1(recipe->fileBytes({QStringLiteral("made by a test")}).toHex()),
                          outcome.reports.join(QLatin1Char('|')), QString::fromLatin1(digest(outcome.grid)),
                          raster.reports.join(QLatin1Char('|')), rasterText(raster.raster));
    }
    return lines;
}

} // namespace

class StepFixtureTest : public QObject
{
    Q_OBJECT

private slots:
    // Every case of the table made before the rebuild, line by line.
    void oldTextsGiveTheSameOutput()
    {
        const QStringList now = table();
        const QByteArray writeTo = qgetenv("QUORVANE_WRITE_STEP_FIXTURE");
        if (!writeTo.isEmpty()) {
            QFile out(QString::fromLocal8Bit(writeTo));
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(now.join(QLatin1Char('\n')).toUtf8() + '\n');
            QSKIP("fixture written");
        }
        QFile file(builtPath(QUORVANE_STEP_FIXTURE));
        QVERIFY2(file.open(QIODevice::ReadOnly), QUORVANE_STEP_FIXTURE);
        QStringList before = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        if (!before.isEmpty() && before.last().isEmpty())
            before.removeLast();
        QCOMPARE(now.size(), before.size());
        for (int i = 0; i < now.size(); ++i)
            QVERIFY2(now.at(i) == before.at(i),
                     qPrintable(QStringLiteral("line %1:\n now    %2\n before %3")
                                    .arg(i + 1)
                                    .arg(now.at(i).left(300), before.at(i).left(300))));
    }
};

QTEST_GUILESS_MAIN(StepFixtureTest)
#include "tst_stepfixture.moc"
