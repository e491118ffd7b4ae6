/*
 * Tests the Export, Report and Process windows, which share one ShownSurvey model, and the export,
 * process and report controllers behind them. Each test reads from a FakeHost whose grid, path and
 * slot it changes between refreshes. init builds a fresh host, model and set of windows before
 * every test, and cleanup tears them down before checking that no unexpected dialog was raised.
 * Side files such as north.geo.txt and recipes are written as raw bytes into the test
 * environment's work directory, and the tests that create them remove them again.
 */
#include "exportcontroller.h"
#include "exportwindow.h"
#include "fakehost.h"
#include "georeferenceeditor.h"
#include "georeferencefile.h"
#include "global.h"
#include "processcontroller.h"
#include "processwindow.h"
#include "recordingdialogs.h"
#include "recordingopener.h"
#include "reportcontroller.h"
#include "reportwindow.h"
#include "shownsurvey.h"
#include "sidefiles.h"
#include "testenv.h"
#include "textfit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {
// A QVERIFY failure here returns only from this helper. The test is still marked failed but
// carries on. Truncate means bytes left by an earlier data row never leak into this one.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that is missing or cannot be opened reads as an empty array.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The Export, Report and Process windows over one shown-survey model: each takes a new
// survey once, whichever window noticed the change first, and keeps what is typed while the
// survey stays the same.
class tst_ToolWindows : public QObject
{
    Q_OBJECT

    RecordingDialogs m_dialogs;
    // Records what was asked of the report window's opener; the tests here never inspect it.
    RecordingOpener m_opener;
    // The windows and controllers take the survey's grid, path and slot from this host, so each
    // test steers them by changing its fields.
    FakeHost m_host;
    // Owned here and handed to each window as a raw pointer, so it must outlive all three windows;
    // cleanup resets it last.
    std::unique_ptr<ShownSurvey> m_shown;
    std::unique_ptr<ExportWindow> m_export;
    std::unique_ptr<ReportWindow> m_report;
    std::unique_ptr<ProcessWindow> m_process;

    // Expected paths go through this too, so the comparisons hold wherever the work directory
    // lies.
    QString inWork(const QString &name) const
    {
        return QDir(TestEnvironment::instance()->workDir()).absoluteFilePath(name);
    }

    // The order is export, report, process, matching the "first" column and the title list in
    // emptyUntilASurveyIsShown.
    QList<QWidget *> windows() const { return {m_export.get(), m_report.get(), m_process.get()}; }

private slots:
    // Qt Test runs this before every test function, so each test starts from new windows and a
    // default host.
    void init()
    {
        m_dialogs.clear();
        // Routes every dialog to the recorder, where cleanup counts the unexpected ones.
        Global::setDialogs(&m_dialogs);
        // Resets the host so that a path or grid changed by the previous test does not carry over.
        m_host = FakeHost{};
        m_host.grid.set(3, 4, 120);
        m_host.path = inWork(QStringLiteral("north.txt"));
        m_shown = std::make_unique<ShownSurvey>();
        m_export = std::make_unique<ExportWindow>(m_host, nullptr, m_shown.get());
        m_report = std::make_unique<ReportWindow>(m_host, m_opener, nullptr, m_shown.get());
        m_process = std::make_unique<ProcessWindow>(m_host, nullptr, m_shown.get());
    }

    // The windows are destroyed in reverse order of creation, before the model they point at.
    void cleanup()
    {
        m_process.reset();
        m_report.reset();
        m_export.reset();
        m_shown.reset();
        // Checked after teardown so that dialogs raised while the windows close are counted too.
        QCOMPARE(m_dialogs.unexpected, 0);
    }

    // What changed, and which window is refreshed first: every window takes the change.
    void eachWindowTakesAChangeOnce_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("first"); // the window refreshed first: export, report, process
        // Six rows: each of the two changes with each window refreshed first.
        for (int first = 0; first < 3; ++first) {
            QTest::addRow("a reading, window %d first", first) << "reading" << first;
            QTest::addRow("the file, window %d first", first) << "file" << first;
        }
        // A slot change is tried only with the report window refreshing first.
        QTest::newRow("the slot") << "slot" << 1;
    }

    void eachWindowTakesAChangeOnce()
    {
        QFETCH(QString, change);
        QFETCH(int, first);
        m_export->refresh();
        m_report->refresh();
        m_process->refresh();
        QCOMPARE(m_export->windowTitle(), QStringLiteral("Export - north.txt"));
        QCOMPARE(m_report->windowTitle(), QStringLiteral("Report - north.txt"));
        QCOMPARE(m_process->windowTitle(), QStringLiteral("Process - north.txt"));
        // The baseline is taken after all three windows have refreshed the unchanged survey.
        const quint64 revision = m_shown->revision();

        // Typed names survive a refresh over the same survey.
        m_export->fileName()->setText(QStringLiteral("typed.csv"));
        m_report->fileName()->setText(QStringLiteral("typed.pdf"));
        m_export->refresh();
        m_report->refresh();
        m_process->refresh();
        // With the same survey, refreshing again leaves the revision unchanged, and the typed
        // names below stay.
        QCOMPARE(m_shown->revision(), revision);
        QCOMPARE(m_export->fileName()->text(), QStringLiteral("typed.csv"));
        QCOMPARE(m_report->fileName()->text(), QStringLiteral("typed.pdf"));

        QString name = QStringLiteral("north");
        if (change == QLatin1String("reading")) {
            m_host.grid.set(127, 127, 99.5);
        } else if (change == QLatin1String("file")) {
            name = QStringLiteral("south");
            m_host.path = inWork(QStringLiteral("south.txt"));
        } else {
            m_host.slot = 2;
        }
        // Refreshes run in the chosen order. For example, first = 2 gives process, then export,
        // then report.
        const std::function<void()> refreshes[] = {[this] { m_export->refresh(); },
                                                   [this] { m_report->refresh(); },
                                                   [this] { m_process->refresh(); }};
        refreshes[first]();
        for (int i = 0; i < 3; ++i)
            if (i != first)
                refreshes[i]();
        // The revision rises by exactly one, whichever window refreshes first; the later windows
        // take the same change without counting it again.
        QCOMPARE(m_shown->revision(), revision + 1);
        // Typed names give way to names built from the new survey, for example south.tif and
        // "south report.pdf" in the work directory.
        QCOMPARE(m_export->fileName()->text(), inWork(name + QStringLiteral(".tif")));
        QCOMPARE(m_report->fileName()->text(), inWork(name + QStringLiteral(" report.pdf")));
        QCOMPARE(m_process->windowTitle(), QStringLiteral("Process - %1.txt").arg(name));
    }

    // No survey: the note in place of the content, the bare title; a survey brings the content.
    void emptyUntilASurveyIsShown()
    {
        // An empty path and a default grid leave no survey to show.
        m_host.path.clear();
        m_host.grid = SurveyGrid{};
        // The windows are shown first because isVisible is false for every child of a hidden
        // window, so the checks below would pass regardless.
        for (QWidget *w : windows())
            w->show();
        m_export->refresh();
        m_report->refresh();
        m_process->refresh();
        const QStringList titles = {QStringLiteral("Export"), QStringLiteral("Report"), QStringLiteral("Process")};
        for (int i = 0; i < 3; ++i) {
            QWidget *w = windows()[i];
            QCOMPARE(w->windowTitle(), titles[i]);
            QVERIFY(w->findChild<QLabel *>(QStringLiteral("emptyNote"))->isVisible());
            // A window with no fileName edit passes, as does one whose edit is hidden.
            QVERIFY(!w->findChild<QLineEdit *>(QStringLiteral("fileName")) ||
                    !w->findChild<QLineEdit *>(QStringLiteral("fileName"))->isVisible());
        }
        m_host.path = inWork(QStringLiteral("north.txt"));
        m_host.grid.set(0, 0, 1);
        // Only the report window is refreshed, to check that a survey alone brings back its
        // content and title.
        m_report->refresh();
        QVERIFY(!m_report->emptyNote()->isVisible());
        QVERIFY(m_report->fileName()->isVisible());
        QCOMPARE(m_report->windowTitle(), QStringLiteral("Report - north.txt"));
    }

    // Either kind of georeference editor shows a georeference and gives it back whole (a site
    // reaches further than a survey); only the user's edits are reported.
    void georeferenceEditorGivesBackWhatItShows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("easting");
        QTest::newRow("survey") << int(GeoreferenceEditor::Kind::Survey) << 523040.125;
        QTest::newRow("site") << int(GeoreferenceEditor::Kind::Site) << -350000000.5;
    }

    void georeferenceEditorGivesBackWhatItShows()
    {
        QFETCH(int, kind);
        QFETCH(double, easting);
        GeoreferenceEditor editor{GeoreferenceEditor::Kind(kind)};
        QSignalSpy edited(&editor, &GeoreferenceEditor::edited);
        Georeference geo;
        geo.originEasting = easting;
        geo.originNorthing = 6130000.5;
        geo.cellH = 0.5;
        geo.cellV = 0.25;
        geo.bearing = -12.5;
        geo.epsg = 27700;
        geo.unit = QStringLiteral("nT");
        // Setting the georeference from code emits no edited signal, and the editor returns it
        // unchanged.
        editor.setGeoreference(geo);
        QCOMPARE(editor.georeference(), geo);
        QCOMPARE(edited.count(), 0);
        // Choosing the first unit entry counts as one user edit, and the test expects the unit to
        // come back empty.
        editor.findChild<QComboBox *>(QStringLiteral("unitBox"))->setCurrentIndex(0);
        QCOMPARE(edited.count(), 1);
        geo.unit.clear();
        QCOMPARE(editor.georeference(), geo);
    }

    // The export's names: beside the survey until one is typed, the format's extension
    // following; a relative name lies beside the survey.
    void exportControllerNames()
    {
        ExportController c;
        c.setSurvey(m_host.grid, m_host.path);
        // A blank name falls back to the survey's own name with the format's extension.
        QCOMPARE(c.nameFor(ExportFormat::GeoTiff, QStringLiteral("  ")), inWork(QStringLiteral("north.tif")));
        // The extension of a typed path is replaced with the one for the chosen format.
        QCOMPARE(c.nameFor(ExportFormat::Csv, QStringLiteral("/data/out/west.tif")),
                 QStringLiteral("/data/out/west.csv"));
        // The name is trimmed, and a relative name resolves into the survey's directory. An empty
        // name gives an empty path.
        QCOMPARE(c.targetPath(QStringLiteral(" west.csv ")), inWork(QStringLiteral("west.csv")));
        QCOMPARE(c.targetPath(QString()), QString());
        // ".tiff" already suits GeoTiff, so there is nothing to add. A bare "a" for Kmz lacks
        // ".kmz".
        QCOMPARE(ExportController::missingExtension(ExportFormat::GeoTiff, QStringLiteral("a.tiff")), QString());
        QCOMPARE(ExportController::missingExtension(ExportFormat::Kmz, QStringLiteral("a")), QStringLiteral(".kmz"));
    }

    // An export with an edited georeference is written, then the georeference is kept in the
    // side file (its report header stays); a damaged side file stops the export and is left.
    void exportControllerWritesThenKeepsTheGeoreference_data()
    {
        QTest::addColumn<QByteArray>("side");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("written");
        // The note column is a substring that georeferenceNote must contain. The damaged row has a
        // word where a number should be.
        QTest::newRow("no side file") << QByteArray() << "No north.geo.txt yet: a local grid" << true;
        QTest::newRow("side file") << QByteArray("origin 5 6\r\nclient County\r\n") << "From north.geo.txt" << true;
        QTest::newRow("damaged") << QByteArray("origin 5 six\r\n") << "north.geo.txt" << false;
    }

    void exportControllerWritesThenKeepsTheGeoreference()
    {
        QFETCH(QByteArray, side);
        QFETCH(QString, note);
        QFETCH(bool, written);
        const QString geoPath = inWork(QStringLiteral("north.geo.txt"));
        const QString target = inWork(QStringLiteral("north.csv"));
        // Clears leftovers from an earlier row, so the "no side file" row really starts without
        // one.
        QFile::remove(geoPath);
        QFile::remove(target);
        if (!side.isEmpty())
            writeFile(geoPath, side);
        ExportController c;
        c.setSurvey(m_host.grid, m_host.path);
        QVERIFY2(c.georeferenceNote().contains(note), qPrintable(c.georeferenceNote()));
        Georeference geo = c.savedGeoreference();
        // Moving the easting makes the written georeference differ from the one saved, so a
        // successful write has something new to keep.
        geo.originEasting = 1000;
        const ExportController::Outcome outcome = c.write(target, ExportFormat::Csv, geo, PictureSettings{});
        // The error is empty exactly when the export file exists afterwards.
        QCOMPARE(outcome.error.isEmpty(), written);
        QCOMPARE(QFile::exists(target), written);
        if (!written) {
            // A damaged side file stops the export and is left byte for byte as it was.
            QCOMPARE(fileBytes(geoPath), side);
            return;
        }
        QVERIFY2(outcome.status.startsWith(QStringLiteral("Written: ") + target), qPrintable(outcome.status));
        QCOMPARE(outcome.unsavedGeoreference, QString());
        QCOMPARE(c.savedGeoreference(), geo);
        QCOMPARE(c.georeferenceNote(), QStringLiteral("Saved to north.geo.txt."));
        Georeference kept;
        ReportHeader header;
        // Reading back with a header checks that keeping the georeference did not drop the client
        // line.
        QCOMPARE(GeoreferenceFile().read(geoPath, kept, &header), GeoreferenceFile::Status::Read);
        QCOMPARE(kept, geo);
        QCOMPARE(header.client, side.isEmpty() ? QString() : QStringLiteral("County"));
        QFile::remove(geoPath);
        QFile::remove(target);
    }

    // Control points place the survey once two rows hold four numbers each.
    void exportControllerPlacesByPoints()
    {
        // The second row has an empty field, so only one row counts and nothing is placed.
        std::vector<std::array<QString, 4>> rows = {{"0", "0", "1000", "2000"}, {"10", "", "1010", "2000"}};
        ExportController::Placement p = ExportController::placeByPoints(rows, Georeference{});
        QVERIFY(!p.placed);
        QVERIFY2(p.text.endsWith(QStringLiteral("A row counts when it holds all four numbers.")), qPrintable(p.text));
        // Spaces around a number are accepted, which completes the second row.
        rows[1][1] = QStringLiteral(" 0 ");
        p = ExportController::placeByPoints(rows, Georeference{});
        QVERIFY2(p.placed, qPrintable(p.text));
        // Between the rows the first and third numbers both rise by 10 while the others stay the
        // same; the test expects this to give a cell size of 1 and a bearing of 0.
        QCOMPARE(p.geo.cellH, 1.0);
        QCOMPARE(p.geo.bearing, 0.0);
    }

    // The step reports, one line a step; the processed survey written with its recipe beside
    // it, never over the survey it came from.
    void processControllerReportsAndWrites()
    {
        ProcessController c;
        c.setSurvey(m_host.grid, m_host.path);
        RecipeDraft draft;
        // With an empty draft, the step report says that the processed survey is the original.
        c.apply(draft, PictureSettings{});
        QCOMPARE(c.stepReports(draft), QStringLiteral("No steps yet: the processed survey is the original."));
        draft.load(*Recipe::parse(QStringLiteral("despike 1 3\r\nmultiply 2\r\n")));
        // Turns off the first of the two parsed steps (despike, multiply). It still gets its own
        // line, ending in ": off".
        draft.setOn(0, false);
        c.apply(draft, PictureSettings{});
        const QStringList lines = c.stepReports(draft).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], draft.entries()[0].step.text() + QStringLiteral(": off"));
        QVERIFY(c.canSave());

        // The recipe's name is built from the survey's name plus " steps" and the recipe suffix.
        QCOMPARE(c.recipeName(), inWork(QStringLiteral("north steps") + recipeSuffix()));
        const QString target = c.processedName();
        QCOMPARE(target, inWork(QStringLiteral("north processed.txt")));
        // The survey's own path is refused as a target, while the suggested processed name is
        // accepted.
        QVERIFY(!c.refusal(m_host.path).isEmpty());
        QCOMPARE(c.refusal(target), QString());
        // An empty string means the processed survey was written. Its recipe is then expected at
        // the side-file path built from the target.
        QCOMPARE(c.writeProcessed(target, 1, draft.recipe()), QString());
        const QString recipePath = sideFilePath(target, recipeSuffix());
        const std::optional<Recipe> kept = Recipe::load(recipePath);
        QVERIFY(kept);
        // The recipe loaded back from disk must have the same text as the draft's.
        QCOMPARE(kept->text(), draft.recipe().text());
        QFile::remove(target);
        QFile::remove(recipePath);
    }

    // A survey taken while a window is hidden is shown whole at once: every note has the
    // height its text needs as soon as the window is on the screen.
    void textsFitWhenShownAfterASurvey()
    {
        // A name long enough that the notes about the side files wrap.
        m_host.path = inWork(QStringLiteral("north field by the long barrow.txt"));
        // All three windows take the survey while they are still hidden.
        m_export->refresh();
        m_report->refresh();
        m_process->refresh();
        for (QWidget *w : windows()) {
            w->show();
            // Waits for the window system to expose the window, so that note heights are measured
            // as they appear on screen.
            QVERIFY(QTest::qWaitForWindowExposed(w));
            // An empty list means every note has the height its text needs.
            QCOMPARE(textsThatDoNotFit(*w), QStringList());
        }
    }

    // The report's summary reads the side files each time: the georeference as it stands and
    // the recipe's steps; a damaged side file stops the report.
    void reportSummaryFollowsTheSideFiles_data()
    {
        QTest::addColumn<QByteArray>("side");
        QTest::addColumn<QString>("georeference");
        QTest::addColumn<bool>("refused");
        // The georeference column is a substring expected after "Georeference: " in the summary.
        // The refused column says whether problem() should object.
        QTest::newRow("none") << QByteArray() << "a local grid of 1 m cells (no north.geo.txt)" << false;
        QTest::newRow("read") << QByteArray("origin 100 200\r\ncell 0.5 0.5\r\nepsg 27700\r\n")
                              << "corner E 100, N 200, cells 0.5 by 0.5 m, EPSG 27700, from north.geo.txt" << false;
        QTest::newRow("damaged") << QByteArray("origin 100 200\r\ncell 2 four\r\n")
                                 << "a local grid of 1 m cells, because " << true;
    }

    void reportSummaryFollowsTheSideFiles()
    {
        QFETCH(QByteArray, side);
        QFETCH(QString, georeference);
        QFETCH(bool, refused);
        const QString geoPath = inWork(QStringLiteral("north.geo.txt"));
        QFile::remove(geoPath);
        ReportController c;
        c.setSurvey(m_host.grid, m_host.path);
        // Taken before any side file exists, this is the baseline that the later summary must
        // differ from.
        const QString before = c.summary(MapControls{});
        QVERIFY2(before.contains(QStringLiteral("Georeference: a local grid of 1 m cells (no north.geo.txt).")),
                 qPrintable(before));
        QVERIFY(before.contains(QStringLiteral("No recipe: the survey as read.")));
        if (!side.isEmpty())
            writeFile(geoPath, side);
        // The recipe is written after setSurvey, so the later summary can only list it by reading
        // the side files again.
        writeFile(inWork(QStringLiteral("north.recipe.txt")), "despike 1 3\r\nmultiply 2\r\n");
        // setSurvey is not called again; any change here comes from the summary reading the files
        // anew.
        const QString after = c.summary(MapControls{});
        QFile::remove(inWork(QStringLiteral("north.recipe.txt")));
        QVERIFY2(after.contains(QStringLiteral("Georeference: ") + georeference), qPrintable(after));
        QVERIFY2(after.contains(QStringLiteral("its recipe of 2 step(s) is listed")), qPrintable(after));
        // Only the damaged side file makes problem() report something, even for an empty header.
        QCOMPARE(!c.problem(ReportHeader{}).isEmpty(), refused);
        QFile::remove(geoPath);
    }

    // The header comes from the side file; a report is written with it, and a changed header
    // goes back beside the georeference there; fields too long are refused first.
    void reportWrittenAndHeaderKept()
    {
        const QString geoPath = inWork(QStringLiteral("north.geo.txt"));
        // Seeds a side file that holds both a georeference line and a header line.
        writeFile(geoPath, "origin 5 6\r\nclient Old client\r\n");
        ReportController c;
        c.setSurvey(m_host.grid, m_host.path);
        QCOMPARE(c.savedHeader().client, QStringLiteral("Old client"));
        QCOMPARE(c.suggestedName(), inWork(QStringLiteral("north report.pdf")));
        // The name is trimmed and resolved beside the survey; a blank name gives an empty path.
        QCOMPARE(c.targetPath(QStringLiteral(" r.pdf ")), inWork(QStringLiteral("r.pdf")));
        QCOMPARE(c.targetPath(QStringLiteral("  ")), QString());

        ReportHeader header = c.savedHeader();
        // One character over the limit. The expected count of 2001 in the message means the limit
        // is 2000.
        header.notes = QString(ReportHeader::MaxNotesLength + 1, QLatin1Char('x'));
        QVERIFY(c.problem(header).contains(QStringLiteral("Notes has 2001 characters")));
        header.notes = QStringLiteral("Wet.");
        header.client = QStringLiteral("County");
        QCOMPARE(c.problem(header), QString());
        c.summary(MapControls{});
        const QString pdf = inWork(QStringLiteral("north report.pdf"));
        QCOMPARE(c.write(pdf, header, 1, PictureSettings{}, ViewMode::Relief), QString());
        // "%PDF" is the signature that starts every PDF file.
        QVERIFY(fileBytes(pdf).startsWith("%PDF"));
        // Writing the report leaves the side file untouched; only saveHeader changes it.
        QCOMPARE(fileBytes(geoPath), QByteArray("origin 5 6\r\nclient Old client\r\n"));
        QCOMPARE(c.saveHeader(header), QString());
        QCOMPARE(c.savedHeader(), header);
        // The side file is rewritten in full: the origin is kept, a "cell 1 1" line appears though
        // the original had none, and the new header lines follow.
        QCOMPARE(fileBytes(geoPath), QByteArray("origin 5 6\r\ncell 1 1\r\nclient County\r\nnotes Wet.\r\n"));
        QFile::remove(geoPath);
    }
};

QUORVANE_TEST_MAIN(tst_ToolWindows)
#include "tst_toolwindows.moc"
