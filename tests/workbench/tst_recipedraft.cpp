/*
 * Tests RecipeDraft, an ordered list of processing steps each switched on or off, with undo and
 * redo, and the helpers around it. One test checks that every value the step fields allow gives
 * text ProcessingStep::parse accepts, with or without a block. Others check moves, switches,
 * replacements and removals by row, with rows out of range ignored, and undo and redo over each
 * edit. The last checks the write rule for a survey's own files and the naming of files beside a
 * survey. stepsOf gives a compact view of a draft. The data rows compare it together with the
 * recipe text, which leaves switched-off steps out.
 */
#include "numberconv.h"
#include "ownfiles.h"
#include "recipedraft.h"
#include "stepfields.h"
#include "testenv.h"
#include "writeguard.h"

#include <QTest>

namespace {
// Dereferences without a check, so it is only given texts that parse.
ProcessingStep step(const QString &text)
{
    return *ProcessingStep::parse(text);
}

// The draft "add 1", "add 2", "add 3", "add 4".
RecipeDraft fourSteps()
{
    RecipeDraft d;
    for (int i = 1; i <= 4; ++i)
        d.append(step(QStringLiteral("add %1").arg(i)));
    return d;
}

QString stepsOf(const RecipeDraft &d)
{
    QStringList words;
    for (const RecipeDraft::Entry &e : d.entries())
        words << e.step.text().mid(4) + (e.on ? QString() : QStringLiteral("-"));
    return words.join(QLatin1Char(' '));
}
} // namespace

class tst_RecipeDraft : public QObject
{
    Q_OBJECT

private slots:
    // Whatever the boxes allow makes a step the parser takes: the limits of every field,
    // its start value and every choice.
    void everyFieldValueMakesAStep()
    {
        for (const QString &name : ProcessingStep::names()) {
            const QList<StepField> fields = stepFields(name);
            QVERIFY2(!fields.isEmpty(), qPrintable(name));
            // Pick 0 takes each number field's start value, 1 its minimum and 2 its maximum.
            // Choices cycle by pick mod count, so with two choices pick 2 takes the first again.
            for (const auto pick : {0, 1, 2}) {
                QStringList values;
                for (const StepField &f : fields) {
                    if (f.type == StepField::Type::Choice) {
                        values << f.choices.value(pick % f.choices.size());
                    } else {
                        const double x = pick == 0 ? f.initial : pick == 1 ? f.minimum : f.maximum;
                        // Every number field's start value must lie within its own range.
                        QVERIFY(f.minimum <= f.initial && f.initial <= f.maximum);
                        values << numberText(x);
                    }
                }
                const QString text = stepText(name, values);
                QString error;
                const std::optional<ProcessingStep> s = ProcessingStep::parse(text, &error);
                QVERIFY2(s, qPrintable(text + QStringLiteral(": ") + error));
                QCOMPARE(s->name(), name);
                QCOMPARE(s->text(), text);
                // The same values on a block: the block is kept and the values read back alone.
                const ProcessingStep::Block block{1, 20, 3, 127};
                const QString onBlock = stepText(name, values, block);
                QCOMPARE(onBlock, text + QStringLiteral(" in 1-20 3-127"));
                const std::optional<ProcessingStep> b = ProcessingStep::parse(onBlock);
                QVERIFY2(b, qPrintable(onBlock));
                QCOMPARE(b->block(), std::optional(block));
                // Reading back values from the block step must give the same values as without it.
                QCOMPARE(stepValues(*b), stepValues(*s));
                QCOMPARE(stepText(name, stepValues(*b), block), onBlock);
            }
        }
        // A name with no fields gives an empty list.
        QVERIFY(stepFields(QStringLiteral("sharpen")).isEmpty());
    }

    void editingTheDraft_data()
    {
        QTest::addColumn<QString>("edits");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("recipe");
        QTest::newRow("as added") << ""
                                  << "1 2 3 4"
                                  << "add 1\nadd 2\nadd 3\nadd 4\n";
        QTest::newRow("up") << "up 2"
                            << "1 3 2 4"
                            << "add 1\nadd 3\nadd 2\nadd 4\n";
        QTest::newRow("down") << "down 0"
                              << "2 1 3 4"
                              << "add 2\nadd 1\nadd 3\nadd 4\n";
        QTest::newRow("first up, last down") << "up 0,down 3"
                                             << "1 2 3 4"
                                             << "add 1\nadd 2\nadd 3\nadd 4\n";
        // Switched-off rows stay in the entries but leave the recipe text.
        QTest::newRow("off is kept, not applied") << "off 1,off 3"
                                                  << "1 2- 3 4-"
                                                  << "add 1\nadd 3\n";
        QTest::newRow("off then on") << "off 1,on 1"
                                     << "1 2 3 4"
                                     << "add 1\nadd 2\nadd 3\nadd 4\n";
        // The switched-off step at row 1 moves down to row 2 and stays off.
        QTest::newRow("off step moves with its state") << "off 1,down 1"
                                                       << "1 3 2- 4"
                                                       << "add 1\nadd 3\nadd 4\n";
        // Replacing the switched-off row 1 keeps it off as "9-". Row 4 is past the last row, 3, so
        // that replace is ignored.
        QTest::newRow("replace keeps the place and the state") << "off 1,replace 1,replace 2,replace 4"
                                                               << "1 9- 9 4"
                                                               << "add 1\nadd 9\nadd 4\n";
        QTest::newRow("remove") << "remove 0,remove 2"
                                << "2 3"
                                << "add 2\nadd 3\n";
        // Rows 4, -1, 9 and 7 all lie outside 0 to 3, so nothing changes and no edit is recorded,
        // hence 0 undos.
        QTest::newRow("stale rows ignored") << "remove 4,remove -1,off 9,up 7"
                                            << "1 2 3 4"
                                            << "add 1\nadd 2\nadd 3\nadd 4\n";
        QTest::newRow("all off") << "off 0,off 1,off 2,off 3"
                                 << "1- 2- 3- 4-"
                                 << "";
    }

    void editingTheDraft()
    {
        QFETCH(QString, edits);
        QFETCH(QString, steps);
        QFETCH(QString, recipe);
        // The draft is built from a recipe, and undo must stop at these four steps, not at an
        // empty draft.
        RecipeDraft d(fourSteps().recipe());
        for (const QString &edit : edits.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList w = edit.split(QLatin1Char(' '));
            const int row = w[1].toInt();
            if (w[0] == QLatin1String("up"))
                d.move(row, -1);
            else if (w[0] == QLatin1String("down"))
                d.move(row, 1);
            else if (w[0] == QLatin1String("replace"))
                d.replace(row, step(QStringLiteral("add 9")));
            else if (w[0] == QLatin1String("remove"))
                d.remove(row);
            else
                d.setOn(row, w[0] == QLatin1String("on"));
        }
        QCOMPARE(stepsOf(d), steps);
        QCOMPARE(d.recipe().text(), recipe);

        // Undone edit by edit back to the start (an edit that changed nothing is no edit),
        // then redone to the end.
        int undone = 0;
        // Counts the undos back to the start; redo must then take exactly as many steps to the
        // end.
        while (d.undo())
            ++undone;
        QCOMPARE(stepsOf(d), QStringLiteral("1 2 3 4"));
        if (QLatin1String(QTest::currentDataTag()) == QLatin1String("stale rows ignored"))
            QCOMPARE(undone, 0);
        while (d.redo())
            --undone;
        QCOMPARE(undone, 0);
        QCOMPARE(stepsOf(d), steps);
    }

    // A new edit ends what could be redone; a loaded recipe is one edit.
    void undoAndRedo()
    {
        // The four appends are four edits, then two removals follow.
        RecipeDraft d = fourSteps();
        d.remove(0);
        d.remove(0);
        QVERIFY(d.undo());
        QCOMPARE(stepsOf(d), QStringLiteral("2 3 4"));
        QVERIFY(d.canRedo());
        // A new edit after an undo clears what could be redone.
        d.append(step(QStringLiteral("add 7")));
        QVERIFY(!d.canRedo());
        QVERIFY(!d.redo());
        QCOMPARE(stepsOf(d), QStringLiteral("2 3 4 7"));
        // The load is one edit, so one undo returns to "2 3 4 7". Two more undo the append of 7
        // and the first removal.
        d.load(*Recipe::parse(QStringLiteral("despike 2 3\nadd 1\n")));
        QCOMPARE(d.recipe().text(), QStringLiteral("despike 2 3\nadd 1\n"));
        QVERIFY(d.undo());
        QCOMPARE(stepsOf(d), QStringLiteral("2 3 4 7"));
        QVERIFY(d.undo());
        QVERIFY(d.undo());
        QCOMPARE(stepsOf(d), QStringLiteral("1 2 3 4"));
        // fourSteps' own appends are edits too.
        while (d.undo()) {
        }
        QCOMPARE(d.size(), 0);
        QVERIFY(!d.canUndo());
    }

    void moveIsOnePlaceOnly()
    {
        RecipeDraft d = fourSteps();
        // move(0, 2) is refused as two places and move(1, 0) as no move. move(1, 1) moves row 1
        // down to give "1 3 2 4".
        QVERIFY(!d.move(0, 2));
        QVERIFY(!d.move(1, 0));
        QVERIFY(d.move(1, 1));
        QCOMPARE(stepsOf(d), QStringLiteral("1 3 2 4"));
        // A draft rebuilt from the recipe keeps the moved order.
        QCOMPARE(stepsOf(RecipeDraft(d.recipe())), QStringLiteral("1 3 2 4"));
    }

    void ownFilesOfASurvey()
    {
        QTemporaryDir dir;
        const QString survey = dir.filePath(QStringLiteral("north field.txt"));
        QDir().mkdir(dir.filePath(QStringLiteral("sub")));
        // Opening for writing creates the empty survey file the write rule is checked against.
        QFile(survey).open(QIODevice::WriteOnly);
        // The write rule refuses the survey and its side files under any name.
        auto refused = [&](const QString &target) {
            // A non-empty refusal means the target is refused for an export, given the survey's
            // path.
            return !WriteGuard::refusal(target, WriteGuard::Writes::Export, {survey}).isEmpty();
        };
        QVERIFY(refused(survey));
        QVERIFY(refused(dir.filePath(QStringLiteral("north field.geo.txt"))));
        QVERIFY(refused(dir.filePath(QStringLiteral("north field.recipe.txt"))));
        // A path through ".." and a symbolic link that both reach the survey are refused. The same
        // name in a subfolder and a different name beside the survey are allowed.
        QVERIFY(refused(dir.filePath(QStringLiteral("sub/../north field.txt"))));
        QVERIFY(QFile::link(survey, dir.filePath(QStringLiteral("link.txt"))));
        QVERIFY(refused(dir.filePath(QStringLiteral("link.txt"))));
        QVERIFY(!refused(dir.filePath(QStringLiteral("north field processed.txt"))));
        QVERIFY(!refused(dir.filePath(QStringLiteral("sub/north field.txt"))));

        // besideSurvey replaces only the last extension, in any letter case, with the suffix:
        // "a.b.TXT" gives "a.b.csv". A name with no extension gets the suffix appended.
        QCOMPARE(besideSurvey(QStringLiteral("/s/north field.txt"), QStringLiteral(" processed.txt")),
                 QStringLiteral("/s/north field processed.txt"));
        QCOMPARE(besideSurvey(QStringLiteral("/s/a.b.TXT"), QStringLiteral(".csv")),
                 QStringLiteral("/s/a.b.csv"));
        QCOMPARE(besideSurvey(QStringLiteral("/s/plain"), QStringLiteral(" report.pdf")),
                 QStringLiteral("/s/plain report.pdf"));
    }
};

QUORVANE_TEST_MAIN_CORE(tst_RecipeDraft)
#include "tst_recipedraft.moc"
