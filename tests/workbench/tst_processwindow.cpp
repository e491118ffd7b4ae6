/*
 * Tests the Process window on a fake host holding a 128 by 128 pattern survey. It covers editing a
 * step that has a block, aligned zoom and pan across the original, processed and difference
 * pictures, and the read-out under the cursor. It also covers undo and redo by key and button,
 * blocks dragged on a picture, refused values and backward blocks, each picture's own contrast,
 * and text that fits. windowWith builds every window by filling the same fields a user would from
 * parsed step texts, and returns it only once it is shown and exposed. Mouse and wheel events go
 * straight to the canvases, and survey positions become canvas points through the window's shared
 * view. init resets the host and dialogs before each test, and cleanup fails any test that leaves
 * m_dialogs.unexpected above 0.
 */
#include "fakehost.h"
#include "global.h"
#include "numberconv.h"
#include "processcanvas.h"
#include "processwindow.h"
#include "rangespinbox.h"
#include "recordingdialogs.h"
#include "stepfields.h"
#include "textfit.h"
#include "windowkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {
// Readings 20..29 in a pattern, so that every step has work to do.
SurveyGrid patternGrid()
{
    // Each reading is 20 plus (7h + 13v) mod 10. For v 1, h 2 that is 20 + 27 mod 10 = 27. No
    // reading is 0, so every position has a reading until a test clears one.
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

void mouse(QWidget *w, QEvent::Type type, const QPointF &at, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    // The global position is mapped from the widget position, so the event's local and global
    // coordinates agree.
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, keys);
    QCoreApplication::sendEvent(w, &e);
}

void drag(QWidget *w, const QPointF &from, const QPointF &to, Qt::MouseButton button,
          Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    mouse(w, QEvent::MouseButtonPress, from, button, button, keys);
    // Four moves at quarter steps with the button held. From (0, 0) to (40, 20) they land at (10,
    // 5), (20, 10), (30, 15) and (40, 20), so the last move is at the release point.
    for (int k = 1; k <= 4; ++k)
        mouse(w, QEvent::MouseMove, from + (to - from) * k / 4.0, Qt::NoButton, button, keys);
    mouse(w, QEvent::MouseButtonRelease, to, button, Qt::NoButton, keys);
}

void wheel(QWidget *w, const QPointF &at, int delta)
{
    // Only the angle delta is set. A delta of 240 is two standard wheel notches of 120.
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

// The canvas point at the middle of position (v, h).
QPointF middleOf(const ProcessWindow &win, int v, int h)
{
    // Column h is x and row v is y. Adding 0.5 aims at the cell's centre rather than its corner,
    // so positionAt gives back (h, v) without rounding doubt.
    return win.view().toWindow(QPointF(h + 0.5, v + 0.5));
}

std::array<ProcessCanvas *, 3> canvases(const ProcessWindow &win)
{
    // The order must follow ProcessPreview::Picture's values, because the zoom test casts an index
    // i to Picture and reads canvas i.
    return {win.canvas(ProcessPreview::Picture::Original), win.canvas(ProcessPreview::Picture::Processed),
            win.canvas(ProcessPreview::Picture::Difference)};
}

void click(ProcessWindow &win, const char *button)
{
    // On a missing or disabled button QVERIFY2 marks the test failed and returns from this helper
    // before anything is clicked.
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
        // Returns null when a step text does not parse or the window is never exposed; tests catch
        // both with QVERIFY(win).
        auto win = std::make_unique<ProcessWindow>(m_host);
        win->refresh();
        for (const QString &text : steps) {
            const std::optional<ProcessingStep> step = ProcessingStep::parse(text);
            if (!step)
                return nullptr;
            win->stepChoice()->setCurrentText(step->name());
            const QStringList values = stepValues(*step);
            for (int i = 0; i < values.size(); ++i) {
                // Each value goes to both the number field and the choice field at index i, so the
                // helper need not know which kind of field that position holds.
                win->numberField(i)->setValue(values[i].toDouble());
                win->choiceField(i)->setCurrentText(values[i]);
            }
            win->blockChoice()->setChecked(step->block().has_value());
            if (step->block()) {
                const ProcessingStep::Block b = *step->block();
                // The ends go in blockField order: first V, last V, first H, last H.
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
        // A fresh host, so map controls or grid changes from an earlier test do not carry over.
        m_host = FakeHost{};
        m_host.path = QStringLiteral("/nowhere/north field.txt");
        m_host.grid = patternGrid();
    }

    // Every test must end with no unexpected dialog recorded.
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
        // Destripe's third field is left out of the source text. Setting it to 10 writes it out
        // before the block.
        QTest::newRow("default left out")
            << "destripe rows median in 3-40 5-6" << 2 << 10.0 << "destripe rows median 10 in 3-40 5-6";
        QTest::newRow("notch") << "notch columns 8 in 0-63 64-127" << 2 << 2.0
                               << "notch columns 8 2 in 0-63 64-127";
        // Despike has no block, and the block box must stay off after the change.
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
        // Selecting the block step after multiply must load its block into the fields. A change
        // with nothing altered must leave the list as it was.
        win->stepList()->setCurrentRow(1);
        click(*win, "changeStep");
        QCOMPARE(listed(*win), (QStringList{"multiply 2", step}));
        win->numberField(field)->setValue(value);
        // The second change writes the new value and keeps the block, and the draft's last step
        // must equal the parsed expected text.
        click(*win, "changeStep");
        QCOMPARE(listed(*win), (QStringList{"multiply 2", changed}));
        QCOMPARE(win->draft().recipe().steps().back(), *ProcessingStep::parse(changed));
        // The block reaches the preview: outside it the readings are as multiplied.
        const SurveyGrid &out = win->preview().outcome().grid;
        // Row 127 lies outside every block in the data rows, so the expected value there is the
        // reading doubled by the first step.
        QCOMPARE(out.at(127, 127), 2 * m_host.grid.at(127, 127));
        QCOMPARE(m_dialogs.messages.size(), 0);
    }

    // A zoom around the cursor in one picture and a pan in another move all three alike; the
    // window can grow, and the pictures with it.
    void zoomAndPanKeepThePicturesAligned()
    {
        auto win = windowWith({QStringLiteral("despike 2 3")});
        QVERIFY(win);
        // Different minimum and maximum sizes mean the window can be resized.
        QVERIFY(win->minimumSize() != win->maximumSize());
        const auto all = canvases(*win);
        const QSize small = all[0]->size();
        win->resize(win->size() + QSize(300, 200));
        // QTRY waits because the canvases take their new size through the layout's events.
        QTRY_VERIFY(all[0]->width() > small.width() && all[0]->height() > small.height());
        // Fitted: the whole survey shows, corner to corner.
        QCOMPARE(all[0]->positionAt(middleOf(*win, 0, 0)), std::optional(QPoint(0, 0)));
        QCOMPARE(all[2]->positionAt(middleOf(*win, 127, 127)), std::optional(QPoint(127, 127)));

        // The fitted scale is kept to check that fitPictures returns to it.
        const double scale = win->view().scale();
        const QPointF cursor = middleOf(*win, 40, 70);
        // Zooming in over the processed picture keeps the same survey cell (h 70, v 40) under the
        // cursor on all three canvases, because they share one view.
        wheel(all[1], cursor, 240);
        QVERIFY(win->view().scale() > scale);
        for (ProcessCanvas *c : all)
            QCOMPARE(c->positionAt(cursor), std::optional(QPoint(70, 40)));
        // A pan dragged on the difference picture moves the cell's centre by exactly the drag,
        // (-30, 20), on every canvas.
        drag(all[2], cursor, cursor + QPointF(-30, 20), Qt::LeftButton);
        const QPointF moved = middleOf(*win, 40, 70);
        QCOMPARE(moved, cursor + QPointF(-30, 20));
        for (ProcessCanvas *c : all)
            QCOMPARE(c->positionAt(moved), std::optional(QPoint(70, 40)));
        // The same survey point lies at the same pixel of every picture.
        QImage shown[3];
        for (int i = 0; i < 3; ++i)
            shown[i] = all[std::size_t(i)]->grab().toImage();
        // A preview picture has PixelsPerCell pixels per cell, so cell (h 70, v 40) starts at
        // (70·P, 40·P), for example (280, 160) with 4 pixels per cell. Each canvas must show that
        // colour at the moved point.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(shown[i].pixel(moved.toPoint()),
                     win->preview()
                         .picture(ProcessPreview::Picture(i))
                         .pixel(70 * ProcessPreview::PixelsPerCell, 40 * ProcessPreview::PixelsPerCell));
        click(*win, "fitPictures");
        // Fitting must give back the scale measured before the zoom.
        QCOMPARE(win->view().scale(), scale);
    }

    // The read-out under the cursor gives the position and the three values as read; the
    // same position is marked on every picture.
    void readoutEqualsTheReadings()
    {
        m_host.grid.set(30, 12, 0); // no reading here
        // The block covers rows 0 to 63, so the expected after-value is twice the reading there
        // and the reading itself below.
        auto win = windowWith({QStringLiteral("multiply 2 in 0-63 0-127")});
        QVERIFY(win);
        const auto all = canvases(*win);
        const SurveyGrid &after = win->preview().outcome().grid;
        for (const auto &[v, h] :
             {std::pair{5, 9}, std::pair{100, 127}, std::pair{0, 0}, std::pair{30, 12}}) {
            // The canvas is picked by v mod 3: rows 5, 100, 0 and 30 go to the difference,
            // processed, original and original pictures, so every picture feeds the read-out.
            mouse(all[std::size_t(v % 3)], QEvent::MouseMove, middleOf(*win, v, h), Qt::NoButton,
                  Qt::NoButton);
            // At (5, 9) the reading is 20 + 128 mod 10 = 28, the after-value is 56 and the
            // difference is 28 - 56 = -28.
            const double b = m_host.grid.at(v, h), a = after.at(v, h);
            const QString expected =
                b == 0
                    ? QStringLiteral("V %1, H %2: before no reading, after no reading, difference no reading")
                          .arg(v)
                          .arg(h)
                    : QStringLiteral("V %1, H %2: before %3, after %4, difference %5")
                          .arg(v)
                          .arg(h)
                          .arg(numberText(b), numberText(a), numberText(b - a));
            QCOMPARE(win->readout()->text(), expected);
            QCOMPARE(a, v < 64 ? 2 * b : b);
        }
        // Leaving the canvas must clear the position from the read-out.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(all[0], &leave);
        QVERIFY(!win->readout()->text().contains(QStringLiteral("V ")));
    }

    // Every edit of the recipe comes back with Ctrl+Z and goes again with Ctrl+Shift+Z.
    void undoAndRedoRestoreTheRecipe()
    {
        auto win = windowWith({});
        QVERIFY(win);
        QStringList states{QString()};
        // A state is the recipe text plus the step count. The count tells apart drafts whose
        // applied text is the same but which hold different switched-off steps.
        auto edit = [&](const std::function<void()> &change) {
            change();
            states << win->draft().recipe().text() + QString::number(win->draft().size());
        };
        auto state = [&] { return win->draft().recipe().text() + QString::number(win->draft().size()); };
        // The start state is read from the empty window, not assumed empty.
        states[0] = state();
        edit([&] {
            win->stepChoice()->setCurrentText(QStringLiteral("add"));
            win->numberField(0)->setValue(3);
            win->addStep();
        });
        edit([&] {
            win->stepChoice()->setCurrentText(QStringLiteral("despike"));
            win->addStep();
        });
        edit([&] {
            win->stepList()->setCurrentRow(0);
            win->numberField(0)->setValue(4);
            win->changeStep();
        });
        edit([&] { win->moveStep(1); });
        edit([&] { win->stepList()->item(0)->setCheckState(Qt::Unchecked); });
        edit([&] {
            win->stepList()->setCurrentRow(1);
            win->removeStep();
        });
        // Six edits plus the start give 7 states. The last state is one switched-off despike:
        // empty recipe text and size 1.
        QCOMPARE(states.size(), 7);
        QCOMPARE(states.last(), QStringLiteral("1"));
        // The window must be active and the list focused for Ctrl+Z to reach the window's
        // shortcuts.
        win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win.get()));
        win->stepList()->setFocus();
        // Walks back from the fifth edit to the start, one key press per edit.
        for (int i = states.size() - 2; i >= 0; --i) {
            QTest::keyClick(win->stepList(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(state(), states[i]);
        }
        // At the start of the history the undo button is off.
        QVERIFY(!win->findChild<QPushButton *>(QStringLiteral("undoEdit"))->isEnabled());
        for (int i = 1; i < states.size(); ++i) {
            QTest::keyClick(win->stepList(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(state(), states[i]);
        }
        QVERIFY(!win->findChild<QPushButton *>(QStringLiteral("redoEdit"))->isEnabled());
        // The preview follows: the recipe is "despike 2 3" switched off, nothing applied.
        QCOMPARE(win->preview().outcome().grid.at(10, 10), m_host.grid.at(10, 10));
        // Undoing the removal brings back add 4 after the switched-off despike, so the preview at
        // (10, 10) is the reading plus 4.
        click(*win, "undoEdit");
        QCOMPARE(listed(*win), (QStringList{"despike 3 3", "add 4"}));
        QCOMPARE(win->preview().outcome().grid.at(10, 10), m_host.grid.at(10, 10) + 4);
    }

    // A block dragged on a picture goes into the selected step's text; right or Shift-drag.
    void aDraggedBlockAppearsInTheStepText()
    {
        auto win = windowWith({QStringLiteral("add 1"), QStringLiteral("destripe rows median")});
        QVERIFY(win);
        const auto all = canvases(*win);
        win->stepList()->setCurrentRow(1);
        // The drag runs from (v 20, h 30) back to (v 10, h 5). The block is written first-to-last,
        // 10-20 5-30, whatever the drag's direction.
        drag(all[1], middleOf(*win, 20, 30), middleOf(*win, 10, 5), Qt::RightButton);
        QCOMPARE(listed(*win), (QStringList{"add 1", "destripe rows median in 10-20 5-30"}));
        // Off the edge the block is cut at the survey's edge.
        win->stepList()->setCurrentRow(0);
        // The release is 40 pixels past the last cell, and the block is cut at row and column 127.
        drag(all[2], middleOf(*win, 120, 100), middleOf(*win, 127, 127) + QPointF(40, 40), Qt::LeftButton,
             Qt::ShiftModifier);
        QCOMPARE(listed(*win),
                 (QStringList{"add 1 in 120-127 100-127", "destripe rows median in 10-20 5-30"}));
        // Row 119 is just outside the block and stays as read; row 120 is inside it and gets plus
        // 1.
        QCOMPARE(win->preview().outcome().grid.at(119, 100), m_host.grid.at(119, 100));
        QCOMPARE(win->preview().outcome().grid.at(120, 100), m_host.grid.at(120, 100) + 1);
        // The drag is one edit.
        click(*win, "undoEdit");
        QCOMPARE(listed(*win), (QStringList{"add 1", "destripe rows median in 10-20 5-30"}));
    }

    // A number typed beyond its field's range is refused with a message, the field keeps its
    // value, and the step made is the one shown.
    void aValueOutOfRangeIsRefused()
    {
        auto win = windowWith({});
        QVERIFY(win);
        // Gaussian's first field takes 0.5 to 5, as the expected message states.
        win->stepChoice()->setCurrentText(QStringLiteral("gaussian"));
        QDoubleSpinBox *s = win->numberField(0);
        s->setValue(2);
        win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win.get()));
        s->setFocus();
        s->selectAll();
        // The Ok answer is queued before typing, so the refusal box is answered.
        m_dialogs.answer(UserDialogs::Ok);
        QTest::keyClicks(s, QStringLiteral("99"));
        // Tab leaves the field, which puts the typed 99 to the range check. QTRY waits for the
        // message.
        QTest::keyClick(s, Qt::Key_Tab);
        QTRY_COMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(m_dialogs.messages[0].text,
                 QStringLiteral("99 is out of range: give a number from 0.5 to 5. The box keeps 2."));
        QCOMPARE(m_dialogs.messages[0].icon, UserDialogs::Icon::Warning);
        QCOMPARE(s->value(), 2.0);
        m_dialogs.messages.clear();
        // Enter, the window's way to add the step, waits for the refusal and adds nothing.
        installWindowKeys(*win, QStringLiteral("addStep"));
        s->setFocus();
        s->selectAll();
        m_dialogs.answer(UserDialogs::Ok);
        QTest::keyClicks(s, QStringLiteral("0.1"));
        QTest::keyClick(s, Qt::Key_Return);
        QTRY_COMPARE(m_dialogs.messages.size(), 1);
        QVERIFY2(m_dialogs.messages[0].text.startsWith(QStringLiteral("0.1 is out of range")),
                 qPrintable(m_dialogs.messages[0].text));
        // While the value is refused, no step is added.
        QCOMPARE(win->draft().size(), 0);
        m_dialogs.messages.clear();
        // The field kept 2, so the second Return adds gaussian 2.
        QTest::keyClick(s, Qt::Key_Return);
        QCOMPARE(listed(*win), QStringList{"gaussian 2"});
    }

    // Each picture can take its own contrast; the difference picture shows what a step
    // removed on a scale symmetric about 0, an unchanged position in the middle colour.
    void ownContrastAndTheDifferencePicture()
    {
        auto win = windowWith({QStringLiteral("add 5 in 0-9 0-9")});
        QVERIFY(win);
        const ProcessPreview &p = win->preview();
        // The original picture under the map's contrast, kept to compare after switching back.
        const QImage mapControls = p.picture(ProcessPreview::Picture::Original);
        // Index 1 gives the original picture the map settings clipped to its own readings, with
        // the same grey the window passes.
        win->contrastChoice()->setCurrentIndex(1);
        const QRgb grey = win->palette().color(QPalette::Disabled, QPalette::WindowText).rgb();
        const PictureSettings main = pictureSettings(m_host.controls, ProcessPreview::PixelsPerCell, grey);
        QCOMPARE(p.picture(ProcessPreview::Picture::Original),
                 SurveyPicture::render(m_host.grid, SurveyPicture::clippedToReadings(m_host.grid, main)));
        // The original canvas must show the very picture the preview holds.
        QCOMPARE(win->originalMap()->picture(), p.picture(ProcessPreview::Picture::Original));
        QVERIFY(p.picture(ProcessPreview::Picture::Original) != mapControls);
        win->contrastChoice()->setCurrentIndex(0);
        QCOMPARE(p.picture(ProcessPreview::Picture::Original), mapControls);

        // Adding 5 in a block gives differences of -5 or 0, so the span is 5.
        QCOMPARE(p.differenceSpan(), 5.0);
        const QImage &d = p.picture(ProcessPreview::Picture::Difference);
        const int px = ProcessPreview::PixelsPerCell;
        auto colourAt = [&](int v, int h) { return d.pixel(h * px, v * px); };
        PictureSettings symmetric = main;
        symmetric.clipped = true;
        symmetric.clipLow = -5;
        symmetric.clipHigh = 5;
        // The symmetric clip runs from -5 to 5. The colours of -5 and of a value just above 0
        // stand for the block and for an unchanged position.
        const std::vector<QRgb> ends = SurveyPicture::colours({-5, 1e-9}, symmetric);
        // (3, 3) lies in the block at difference -5. (3, 10) is just right of it and (100, 100)
        // far away, and both take the middle colour.
        QCOMPARE(colourAt(3, 3), ends[0]);
        QCOMPARE(colourAt(3, 10), ends[1]);
        QCOMPARE(colourAt(100, 100), ends[1]);
        QCOMPARE(p.readout(3, 3).section(QLatin1Char(','), -1), QStringLiteral(" difference -5"));
        // Row 128 is one past the last row, so the read-out is empty.
        QCOMPARE(p.readout(128, 0), QString());
    }

    void everyTextFits()
    {
        // A step with a block, so the block fields are shown and checked too.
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
        // First V 50 and last V 10 make a backward block, which the message shows as 50-10.
        win->blockField(0)->setValue(50);
        win->blockField(1)->setValue(10);
        m_dialogs.answer(UserDialogs::Ok);
        click(*win, "addStep");
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY2(m_dialogs.messages[0].text.contains(QStringLiteral("50-10")),
                 qPrintable(m_dialogs.messages[0].text));
        // The refused step leaves the recipe as it was.
        QCOMPARE(listed(*win), QStringList{"add 1"});
        m_dialogs.messages.clear();
    }
};

QTEST_MAIN(tst_ProcessWindow)
#include "tst_processwindow.moc"
