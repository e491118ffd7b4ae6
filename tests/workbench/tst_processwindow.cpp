#include "global.h"
#include "processwindow.h"
#include "rangespinbox.h"
#include "recordingdialogs.h"
#include "stepfields.h"
#include "textfit.h"
#include "workbenchhost.h"

#include <QtTest>
#include <QtWidgets>

namespace {
// The main window as the Process window sees it: one survey, the map's default controls.
class FakeHost final : public WorkbenchHost
{
public:
    SurveyGrid grid;
    QString path = QStringLiteral("/nowhere/north field.txt");
    MapControls controls;

    const SurveyGrid &shownSurvey() const override { return grid; }
    QString shownSurveyPath() const override { return path; }
    MapControls mapControls() const override { return controls; }
    void applyMapControls(const MapControls &c) override { controls = c; }
    QWidget *hostWindow() override { return nullptr; }
};

// Readings 20..29 in a pattern, so that every step has work to do.
SurveyGrid patternGrid()
{
    SurveyGrid grid;
    for (int v = 0; v < 128; ++v)
        for (int h = 0; h < 128; ++h)
            grid.set(v, h, 20 + (h * 7 + v * 13) % 10);
    return grid;
}

QStringList listed(const ProcessWindow &win)
{
    QStringList texts;
    for (int i = 0; i < win.stepList()->count(); ++i)
        texts << win.stepList()->item(i)->text();
    return texts;
}

void click(ProcessWindow &win, const char *button)
{
    auto *b = win.findChild<QPushButton *>(QLatin1String(button));
    QVERIFY2(b && b->isEnabled(), button);
    b->click();
}
} // namespace

class tst_ProcessWindow : public QObject
{
    Q_OBJECT

    RecordingDialogs m_dialogs;
    FakeHost m_host;

    // A shown window on the pattern survey holding the steps of recipe.
    std::unique_ptr<ProcessWindow> windowWith(const QStringList &steps)
    {
        auto win = std::make_unique<ProcessWindow>(m_host);
        win->refresh();
        for (const QString &text : steps) {
            const std::optional<ProcessingStep> step = ProcessingStep::parse(text);
            if (!step)
                return nullptr;
            win->stepChoice()->setCurrentText(step->name());
            const QStringList values = stepValues(*step);
            for (int i = 0; i < values.size(); ++i) {
                win->numberField(i)->setValue(values[i].toDouble());
                win->choiceField(i)->setCurrentText(values[i]);
            }
            win->blockChoice()->setChecked(step->block().has_value());
            if (step->block()) {
                const ProcessingStep::Block b = *step->block();
                const int ends[] = {b.firstV, b.lastV, b.firstH, b.lastH};
                for (int i = 0; i < 4; ++i)
                    win->blockField(i)->setValue(ends[i]);
            }
            win->addStep();
        }
        win->show();
        return QTest::qWaitForWindowExposed(win.get()) ? std::move(win) : nullptr;
    }

private slots:
    void init()
    {
        m_dialogs.clear();
        Global::setDialogs(&m_dialogs);
        m_host = FakeHost{};
        m_host.grid = patternGrid();
    }

    void cleanup() { QCOMPARE(m_dialogs.unexpected, 0); }

    // A step on a block keeps its block when it is selected, changed through the boxes and
    // changed back; a step without one stays without.
    void changingAStepKeepsItsBlock_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("field");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("changed");
        QTest::newRow("add") << "add 0.5 in 17-17 0-127" << 0 << 2.0 << "add 2 in 17-17 0-127";
        QTest::newRow("default left out")
            << "destripe rows median in 3-40 5-6" << 2 << 10.0 << "destripe rows median 10 in 3-40 5-6";
        QTest::newRow("notch") << "notch columns 8 in 0-63 64-127" << 2 << 2.0
                               << "notch columns 8 2 in 0-63 64-127";
        QTest::newRow("no block") << "despike 2 3" << 1 << 4.0 << "despike 2 4";
    }
    void changingAStepKeepsItsBlock()
    {
        QFETCH(QString, step);
        QFETCH(int, field);
        QFETCH(double, value);
        QFETCH(QString, changed);
        auto win = windowWith({QStringLiteral("multiply 2"), step});
        QVERIFY(win);
        QCOMPARE(listed(*win), (QStringList{"multiply 2", step}));
        // The first step in the boxes, then the block step.
        win->stepList()->setCurrentRow(0);
        QVERIFY(!win->blockChoice()->isChecked());
        win->stepList()->setCurrentRow(1);
        click(*win, "changeStep");
        QCOMPARE(listed(*win), (QStringList{"multiply 2", step}));
        win->numberField(field)->setValue(value);
        click(*win, "changeStep");
        QCOMPARE(listed(*win), (QStringList{"multiply 2", changed}));
        QCOMPARE(win->draft().recipe().steps().back(), *ProcessingStep::parse(changed));
        // The block reaches the preview: outside it the readings are as multiplied.
        const SurveyGrid &out = win->preview().outcome().grid;
        QCOMPARE(out.at(127, 127), 2 * m_host.grid.at(127, 127));
        QCOMPARE(m_dialogs.messages.size(), 0);
    }

    void everyTextFits()
    {
        auto win = windowWith({QStringLiteral("add 1 in 1-2 3-4")});
        QVERIFY(win);
        QCOMPARE(textsThatDoNotFit(*win), QStringList());
    }

    // A block the parser refuses (first after last) is said, and the recipe stays.
    void aBackwardBlockIsRefused()
    {
        auto win = windowWith({QStringLiteral("add 1")});
        QVERIFY(win);
        win->blockChoice()->setChecked(true);
        win->blockField(0)->setValue(50);
        win->blockField(1)->setValue(10);
        m_dialogs.answer(UserDialogs::Ok);
        click(*win, "addStep");
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY2(m_dialogs.messages[0].text.contains(QStringLiteral("50-10")),
                 qPrintable(m_dialogs.messages[0].text));
        QCOMPARE(listed(*win), QStringList{"add 1"});
        m_dialogs.messages.clear();
    }
};

QTEST_MAIN(tst_ProcessWindow)
#include "tst_processwindow.moc"
