/*
 * Checks how Recipe parses step text, writes it back as text, saves and loads files, and applies
 * its steps. The anonymous helpers build fixtures and abort the run at once when setup fails, so
 * each slot only asserts on the behaviour under test. The parse and load errors are compared word
 * for word, so any change to a message must be made here too. The apply test rebuilds the expected
 * grid by running each ProcessingStep by hand and comparing with the chained result.
 */
#include "recipe.h"
#include "testenv.h"

#include <QTest>

namespace {
// Aborts through qFatal if the file cannot be opened or is written only in part. Returns the
// absolute path because load errors quote that path.
QString writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
    return QFileInfo(f).absoluteFilePath();
}

// Aborts with the parser's message, so callers can use the recipe without checking it.
Recipe recipeOf(const QString &text)
{
    QString error;
    const std::optional<Recipe> r = Recipe::parse(text, &error);
    if (!r)
        qFatal("bad recipe: %s", qPrintable(error));
    return *r;
}

// Builds a 128 by 128 grid. Cells where (v*7 + h*3) % 11 is 0 become 0.0 holes, 1489 of them,
// which leaves 14895 readings. Every other cell lies between 50 and 70, and odd lines are raised
// by 4.
SurveyGrid sample()
{
    SurveyGrid g;
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h)
            g.set(v, h, (v * 7 + h * 3) % 11 == 0 ? 0.0 : 50 + (v * 13 + h * 29) % 17 + (v % 2) * 4);
    // The single large value gives despike something to remove. The failing run also uses it to
    // show that the input comes back untouched.
    g.set(60, 60, 900);
    return g;
}
} // namespace

class tst_Recipe : public QObject
{
    Q_OBJECT

private slots:
    // The input mixes CRLF, lone CR and LF line ends, tabs, repeated spaces and indented comment
    // lines. text() gives each step once, with single spaces and LF endings.
    void parseSkipsCommentsAndBlankLinesAndRoundTrips()
    {
        const Recipe r = recipeOf("# made for the north field\r\n\r\n  despike 1   3\n\tclip-percentile 1\r"
                                  "   # a note\rdestripe rows median\n\n");
        QCOMPARE(r.size(), 3);
        QCOMPARE(r.text(), QStringLiteral("despike 1 3\nclip-percentile 1\ndestripe rows median\n"));
        QVERIFY(recipeOf(r.text()) == r);
        // A text holding only comments and blank lines gives an empty recipe, not an error.
        QVERIFY(recipeOf("\n# nothing\n").isEmpty());
    }

    void parseNamesTheLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("third line") << "despike 1 3\n\nlowpass 0\nadd 1"
                                    << "line 3: lowpass: R must be a whole number from 1 to 10, not \"0\"";
        QTest::newRow("after a comment, CR ends")
            << "# x\rsmooth 2"
            << "line 2: unknown step \"smooth\": a step is one of clip, "
               "clip-percentile, despike, destripe, highpass, lowpass, "
               "destagger, multiply, add, zmt, deslope, detrend, gaussian, notch";
        // Only a leading # starts a comment. Here "#" and "one" are read as two more values, which
        // makes three.
        QTest::newRow("comment sign later in a line") << "add 1 # one"
                                                      << "line 1: add: expected 1 value (add C), got 3";
        // The comment line counts too, so the step after MaxSteps of them sits on line MaxSteps +
        // 2.
        QTest::newRow("more steps than a recipe holds")
            << QStringLiteral("# many\n") + QStringLiteral("add 1\n").repeated(Recipe::MaxSteps) + "add 2"
            << QStringLiteral("line %1: too many steps: a recipe holds at most %2")
                   .arg(Recipe::MaxSteps + 2)
                   .arg(Recipe::MaxSteps);
    }

    void parseNamesTheLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QString error;
        QVERIFY(!Recipe::parse(text, &error));
        QCOMPARE(error, message);
    }

    void saveAndLoad()
    {
        const Recipe r = recipeOf("despike 2 2.5\nmultiply -1\n");
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("r.recipe.txt"));
        // The newline inside the first header line becomes a space and "# " is put in front. A
        // header that already starts with # is written as is. Every line ends in CRLF.
        QCOMPARE(
            r.save(path, {QStringLiteral("Processed from\nImaging 1.txt"), QStringLiteral("# kept")}).code,
            int(NoError));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(),
                 QByteArray("# Processed from Imaging 1.txt\r\n# kept\r\ndespike 2 2.5\r\nmultiply -1\r\n"));
        QString error;
        const std::optional<Recipe> back = Recipe::load(path, &error);
        QVERIFY2(back, qPrintable(error));
        QVERIFY(*back == r);
    }

    void loadFailures_data()
    {
        // A null array stands for a file that must not exist, which is not the same as an empty
        // file.
        QTest::addColumn<QByteArray>("bytes"); // written unless null
        QTest::addColumn<QString>("message");  // %1 is the path
        QTest::newRow("missing") << QByteArray() << "File not found: %1";
        QTest::newRow("bad step") << QByteArray("despike 1 3\r\nhighpass\r\n")
                                  << "%1, line 2: highpass: expected 1 value (highpass R), got 0";
        // Every byte is a comment sign, so only the size can cause the refusal.
        QTest::newRow("too large") << QByteArray(Recipe::MaxFileSize + 1, '#')
                                   << "%1: too large for a recipe (more than 1 MiB)";
    }

    void loadFailures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QString path = QDir::current().absoluteFilePath(QStringLiteral("bad.recipe.txt"));
        // Removes any file left by an earlier row, so the "missing" row really finds nothing.
        QFile::remove(path);
        if (!bytes.isNull())
            path = writeFile(path, bytes);
        QString error;
        QVERIFY(!Recipe::load(path, &error));
        QCOMPARE(error, message.arg(path));
    }

    // Each step works on the result of the one before; a step that cannot be applied ends
    // the run with its message and gives back the input.
    void applyChainsSteps()
    {
        const SurveyGrid in = sample();
        const Recipe r = recipeOf("despike 1 3\ndestagger rows 1\nlowpass 1\nadd 2\n");
        const RecipeOutcome out = r.apply(in);
        QVERIFY(out.ok());
        QCOMPARE(out.reports.size(), 4);

        // Each step reads expected and writes next, which is then copied back so the following
        // step starts from it.
        SurveyGrid expected = in, next;
        for (int i = 0; i < r.size(); ++i) {
            QString report;
            QVERIFY(r.steps()[std::size_t(i)].apply(expected, next, &report));
            QCOMPARE(out.reports[i], report);
            expected = next;
        }
        for (int v = 0; v < SurveyGrid::Size; ++v)
            for (int h = 0; h < SurveyGrid::Size; ++h)
                QCOMPARE(out.grid.at(v, h), expected.at(v, h));

        // After add 1 a reading times 1e308 no longer fits in a double, so the second step fails
        // and the third is never run.
        const RecipeOutcome failed = recipeOf("add 1\nmultiply 1e308\nadd 1").apply(in);
        QVERIFY(!failed.ok());
        QCOMPARE(failed.reports, QStringList{"add 1: 1 added to 14895 readings"});
        QVERIFY(failed.error.startsWith(QLatin1String("multiply 1E+308: a result is too large")));
        // The value is 900, not 901, so the grid returned is the input and not the result of the
        // first step.
        QCOMPARE(failed.grid.at(60, 60), 900.0);
    }
};

QUORVANE_TEST_MAIN_CORE(tst_Recipe)
#include "tst_recipe.moc"
