/*
 * Drives SiteMosaicWindow through its named child widgets, much as a user would, while a
 * RecordingDialogs object is installed as the global dialogs. File dialogs and message boxes are
 * therefore answered by handlers queued beforehand and recorded instead of shown. A test queues
 * answers with pick, onExec or answer, then presses a named button with click, and checks the
 * site, the assembled raster, the picture, the read-out and the recorded messages. The handlers
 * are used in the order the window executes its dialogs, so the queue must match that order. Mouse
 * and wheel helpers send events straight to the canvas, and survey files are written into the test
 * environment's work directory.
 */
#include "foreigntiledialog.h"
#include "global.h"
#include "recipeeditor.h"
#include "recordingdialogs.h"
#include "recordingopener.h"
#include "reliefshade.h"
#include "sitecanvas.h"
#include "sitefile.h"
#include "sitefixtures.h"
#include "sitemosaicwindow.h"
#include "siteviewcontrols.h"
#include "testenv.h"
#include "textfit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonValue>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <sys/stat.h>

namespace {
// The global position is derived from the widget's own mapping. sendEvent delivers the event
// synchronously without the window system, so its effects can be checked as soon as the call
// returns.
void mouse(QWidget *w, QEvent::Type type, const QPointF &at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void hover(QWidget *w, const QPointF &at)
{
    mouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
}

// Sends a press, four moves with the left button held at quarter steps, then a release. For
// example, a drag from (0, 0) to (40, 0) moves through 10, 20, 30 and 40.
void drag(QWidget *w, const QPointF &from, const QPointF &to)
{
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int k = 1; k <= 4; ++k)
        mouse(w, QEvent::MouseMove, from + (to - from) * k / 4.0, Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// The vertical angle delta is given in eighths of a degree, so 120 is one standard notch. The
// tests expect one notch up to multiply the canvas scale by 1.25.
void wheel(QWidget *w, const QPointF &at, int delta)
{
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

// Resolves a name inside the shared work directory. Most tests therefore create their own
// subfolder so their files do not collide.
QString inWork(const QString &name)
{
    return QDir(TestEnvironment::instance()->workDir()).absoluteFilePath(name);
}

// A survey of n by n readings, distinct at each position: base + 10 v + h.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Rows are filled with v as the outer index, and the row vectors are passed to writeSurvey. For
// example, base 100 at V 2, H 3 gives 123.
bool writeSmallSurvey(const QString &path, int n, double base)
{
    std::vector<std::vector<double>> lines(static_cast<std::size_t>(n),
                                           std::vector<double>(static_cast<std::size_t>(n)));
    for (int v = 0; v < n; ++v)
        for (int h = 0; h < n; ++h)
            lines[std::size_t(v)][std::size_t(h)] = base + 10 * v + h;
    return sitefixtures::writeSurvey(path, lines);
}
} // namespace

// Each test builds its own window. Before a button press it queues the answers for every dialog
// that press will execute.
class tst_SiteMosaicWindow : public QObject
{
    Q_OBJECT

    RecordingDialogs m_dialogs;

    // The next file dialog picks path and is accepted.
    void pick(const QString &path)
    {
        // The handler treats the next executed dialog as a QFileDialog, selects the path and
        // accepts. It must therefore be queued just before an action that opens a file dialog.
        m_dialogs.onExec([path](QDialog &d) {
            auto &f = static_cast<QFileDialog &>(d);
            f.selectFile(path);
            return int(QDialog::Accepted);
        });
    }

    // Finds the button by object name and requires it to exist and be enabled before clicking. A
    // failed check returns from click only, but QtTest still records the failure.
    static void click(QWidget &w, const char *button)
    {
        auto *b = w.findChild<QPushButton *>(QLatin1String(button));
        QVERIFY2(b, button);
        QVERIFY2(b->isEnabled(), button);
        b->click();
    }

private slots:
    // Runs before every test function and data row. Clearing drops handlers, answers and messages
    // left over from earlier, and the recorder is installed again as the global dialogs.
    void init()
    {
        m_dialogs.clear();
        Global::setDialogs(&m_dialogs);
    }

    // Runs after every test and requires the recorder's unexpected count to be zero.
    void cleanup() { QCOMPARE(m_dialogs.unexpected, 0); }

    // A file without readings is refused by name and ties the site to no folder; removing
    // the last tile frees the folder too; the dialog opens where surveys were last taken.
    void addSurveysRefusesEmptyFilesAndFreesTheFolder()
    {
        QDir().mkpath(inWork(QStringLiteral("wrong")));
        QDir().mkpath(inWork(QStringLiteral("right")));
        QDir().mkpath(inWork(QStringLiteral("other")));
        // The file holds two lines of words and no numbers, so adding it as a survey must be
        // refused.
        const QString settings = inWork(QStringLiteral("wrong/settings.txt"));
        {
            QFile f(settings);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("hello\r\nworld\r\n");
        }
        const QString a = inWork(QStringLiteral("right/a.txt")), b = inWork(QStringLiteral("other/b.txt"));
        QVERIFY(writeSmallSurvey(a, 4, 100));
        QVERIFY(writeSmallSurvey(b, 4, 200));

        SiteMosaicWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The pick answers the file dialog and the queued Ok answers the refusal box that follows.
        pick(settings);
        m_dialogs.answer(UserDialogs::Ok);
        click(w, "addButton");
        QCOMPARE(int(w.site().tiles.size()), 0);
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY2(m_dialogs.messages[0].text.contains(QStringLiteral("hold no readings")) &&
                     m_dialogs.messages[0].text.contains(QDir::toNativeSeparators(settings)),
                 qPrintable(m_dialogs.messages[0].text));
        m_dialogs.messages.clear();

        // The next dialog opens in that folder, and a survey from another folder is taken.
        QString openedIn;
        // Besides choosing survey a, the handler records the folder the dialog opened in. That
        // folder is expected to be the one the refused file came from.
        m_dialogs.onExec([&openedIn, a](QDialog &d) {
            auto &f = static_cast<QFileDialog &>(d);
            openedIn = f.directory().absolutePath();
            f.selectFile(a);
            return int(QDialog::Accepted);
        });
        click(w, "addButton");
        QCOMPARE(openedIn, inWork(QStringLiteral("wrong")));
        QCOMPARE(int(w.site().tiles.size()), 1);
        auto *list = w.findChild<QListWidget *>(QStringLiteral("tileList"));
        // A survey tile is listed by number, grid row and column, then its file name.
        QCOMPARE(list->item(0)->text(), QStringLiteral("Tile 1  row 0, column 0  a.txt"));

        // The only tile removed, a survey of another folder is welcome.
        list->setCurrentRow(0);
        // Once the only tile is removed, a survey from a third folder is taken without a message.
        // The tile stores its file by name alone.
        click(w, "removeButton");
        QCOMPARE(int(w.site().tiles.size()), 0);
        pick(b);
        click(w, "addButton");
        QVERIFY(m_dialogs.messages.isEmpty());
        QCOMPARE(int(w.site().tiles.size()), 1);
        QCOMPARE(w.site().tiles[0].file, QStringLiteral("b.txt"));
    }

    // Three surveys added through the file dialog and placed on the grid, one turned and one
    // moved with the place fields; saved, opened again and drawn the same.
    void buildSaveReopen()
    {
        QDir().mkpath(inWork(QStringLiteral("field")));
        const QString a = inWork(QStringLiteral("field/a.txt")), b = inWork(QStringLiteral("field/b.txt")),
                      c = inWork(QStringLiteral("field/c.txt"));
        QVERIFY(writeSmallSurvey(a, 6, 100));
        QVERIFY(writeSmallSurvey(b, 6, 200));
        QVERIFY(writeSmallSurvey(c, 6, 300));

        SiteMosaicWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Each pick is queued just before its own click, so each add consumes exactly one file
        // dialog.
        for (const QString &file : {a, b, c}) {
            pick(file);
            click(w, "addButton");
        }
        // execWindows records the object name of every dialog executed, in order.
        QCOMPARE(m_dialogs.execWindows,
                 QList<QString>({"addSurveysDialog", "addSurveysDialog", "addSurveysDialog"}));
        QCOMPARE(int(w.site().tiles.size()), 3);
        // The squares fill row by row over a grid about as wide as it is high.
        QCOMPARE(w.site().tiles[0].file, QStringLiteral("a.txt"));
        // Three tiles fill a two-by-two grid row by row, giving (0, 0), (0, 1) and (1, 0).
        QCOMPARE(std::make_pair(w.site().tiles[1].row, w.site().tiles[1].column), std::make_pair(0, 1));
        QCOMPARE(std::make_pair(w.site().tiles[2].row, w.site().tiles[2].column), std::make_pair(1, 0));

        auto *list = w.findChild<QListWidget *>(QStringLiteral("tileList"));
        list->setCurrentRow(1);
        click(w, "rotateButton");
        list->setCurrentRow(2);
        // Setting the column of the third tile, which is selected, moves it from (1, 0) to (1, 1).
        w.findChild<QSpinBox *>(QStringLiteral("columnField"))->setValue(1);
        QCOMPARE(std::make_pair(w.site().tiles[2].row, w.site().tiles[2].column), std::make_pair(1, 1));
        QVERIFY(w.isModified());

        // Assembled as placed: b turned a quarter clockwise, so its V 0, H 0 sits at the right
        // end of its first row; c one square to the right of where it was added.
        const Raster &r = w.assembly().raster;
        // Two squares of 128 cells make the raster 256 wide, and each 6-by-6 survey starts at its
        // square's top-left corner. Survey c at square (1, 1) puts V 2, H 3 at (130, 131), reading
        // 323. After b's clockwise turn its H 1 moves down one row at column 255, reading 201.
        QCOMPARE(r.width(), 256);
        QCOMPARE(r.at(0, 0), 100.0);
        QCOMPARE(r.at(0, 128 + 127), 200.0);
        QCOMPARE(r.at(1, 128 + 127), 201.0);
        QCOMPARE(r.at(128 + 2, 128 + 3), 323.0);
        // Square (1, 0) was emptied by the move. Its raster cells read 0, and its pixels are
        // transparent.
        QCOMPARE(r.at(128, 0), 0.0);
        QCOMPARE(w.picture().size(), QSize(256, 256));
        QVERIFY(w.picture().pixelColor(0, 0) != w.picture().pixelColor(5, 5));
        QCOMPARE(qAlpha(w.picture().pixel(0, 128)), 0); // an empty square stays empty

        w.findChild<QDoubleSpinBox *>(QStringLiteral("eastingField"))->setValue(1000);
        w.findChild<QDoubleSpinBox *>(QStringLiteral("cellVField"))->setValue(0.5);
        w.findChild<QSpinBox *>(QStringLiteral("epsgField"))->setValue(32630);
        // The six terms are origin easting, cell width, rotation, origin northing, rotation and
        // cell height. The cell height is negative because rows run south.
        QCOMPARE(w.assembly().raster.geoTransform(), (Raster::GeoTransform{1000, 1, 0, 0, 0, -0.5}));
        QCOMPARE(w.assembly().raster.epsg(), 32630);
        w.findChild<QDoubleSpinBox *>(QStringLiteral("bearingField"))->setValue(180);
        // A bearing of 180 flips the signs of both cell sizes. Setting it back to 0 returns the
        // transform to its original form before saving.
        QCOMPARE(w.assembly().raster.geoTransform(), (Raster::GeoTransform{1000, -1, 0, 0, 0, 0.5}));
        w.findChild<QDoubleSpinBox *>(QStringLiteral("bearingField"))->setValue(0);

        // The site has no path yet, so Save opens a file dialog, and saving clears the modified
        // flag.
        pick(inWork(QStringLiteral("field/site.qvsite")));
        click(w, "saveButton");
        QVERIFY(!w.isModified());
        const SiteReadResult saved = readSiteFile(inWork(QStringLiteral("field/site.qvsite")));
        QVERIFY2(saved.ok(), qPrintable(saved.problems.join('\n')));
        QCOMPARE(saved.site.tiles[1].file, QStringLiteral("b.txt"));
        QCOMPARE(saved.site.tiles[1].rotate, 90);
        QCOMPARE(saved.site.tiles[2].column, 1);
        QCOMPARE(saved.site.georeference.originEasting, 1000.0);
        QCOMPARE(saved.site.georeference.cellV, 0.5);
        QCOMPARE(saved.site.georeference.epsg, 32630);

        // copy() makes a deep copy, so the picture compared after reopening is independent of the
        // window's later redraws.
        const QImage drawn = w.picture().copy();
        const Site site = w.site();
        click(w, "newButton");
        QVERIFY(w.site().tiles.empty());
        QVERIFY(w.picture().isNull() || w.picture().size().isEmpty());

        pick(inWork(QStringLiteral("field/site.qvsite")));
        click(w, "openButton");
        // The reopened site must equal the one saved field for field, and the picture must match
        // pixel for pixel, with no messages.
        QCOMPARE(w.site(), site);
        QCOMPARE(w.picture(), drawn);
        QVERIFY(m_dialogs.messages.isEmpty());

        w.findChild<QCheckBox *>(QStringLiteral("outlinesBox"))->setChecked(true);
        // Turning outlines on adds drawn text, and textsThatDoNotFit must then find no label in
        // the window too small for its text.
        const QStringList unfit = textsThatDoNotFit(w);
        QVERIFY2(unfit.isEmpty(), qPrintable(unfit.join('\n')));
    }

    // Save as, Export and Report never replace a tile, another survey, a processed survey, a
    // recipe, a FIFO, a folder or a link: one box, and not a byte of the folder changes.
    void writesRefuseProtectedTargets_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("target");
        // Three buttons against eight targets give 23 rows once the Save-as-over-a-site case is
        // skipped. done.txt has done.recipe.txt beside it, link.x points at other.txt, and fifo.x
        // and folder.x are not regular files.
        for (const char *button : {"saveAsButton", "exportButton", "reportButton"})
            for (const char *target : {"a.txt", "other.txt", "done.txt", "steps.recipe.txt", "fifo.x",
                                       "folder.x", "link.x", "other.qvsite"}) {
                if (QLatin1String(button) == "saveAsButton" && QLatin1String(target) == "other.qvsite")
                    continue; // a site's Save may replace a site file
                QTest::addRow("%s over %s", button, target) << button << target;
            }
    }
    void writesRefuseProtectedTargets()
    {
        QFETCH(QString, button);
        QFETCH(QString, target);
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(writeSmallSurvey(d.filePath("a.txt"), 6, 100));
        QVERIFY(writeSmallSurvey(d.filePath("other.txt"), 6, 200));
        QVERIFY(writeSmallSurvey(d.filePath("done.txt"), 6, 300));
        for (const char *name : {"done.recipe.txt", "steps.recipe.txt"}) {
            QFile f(d.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("add 1\r\n") > 0);
        }
        QFile site(d.filePath("other.qvsite"));
        QVERIFY(site.open(QIODevice::WriteOnly) && site.write("{}") > 0);
        site.close();
        // mkfifo is POSIX, so this test needs a system that provides it.
        QVERIFY(::mkfifo(QFile::encodeName(d.filePath("fifo.x")).constData(), 0600) == 0);
        QVERIFY(d.mkdir("folder.x"));
        QVERIFY(QFile::link(d.filePath("other.txt"), d.filePath("link.x")));

        SiteMosaicWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        pick(d.filePath("a.txt"));
        click(w, "addButton");
        QCOMPARE(int(w.site().tiles.size()), 1);
        // Snapshots every entry of the folder, hidden and system ones included. It keeps a link's
        // target, a regular file's bytes, and a fixed marker for anything else, so any write,
        // replacement or new file shows up as a difference.
        auto everything = [&] {
            QMap<QString, QByteArray> files;
            for (const QFileInfo &info :
                 d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                files.insert(info.fileName(), info.isSymLink() ? "link " + info.symLinkTarget().toUtf8()
                                              : info.isFile()  ? [&] {
                                                    QFile f(info.filePath());
                                                    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                                                }()
                                                               : QByteArray("not a file"));
            return files;
        };
        const auto before = everything();
        if (button == QLatin1String("reportButton"))
            m_dialogs.onExec([](QDialog &) { return int(QDialog::Accepted); }); // the header as it is
        pick(d.filePath(target));
        m_dialogs.answer(UserDialogs::Ok);
        click(w, qPrintable(button));
        // Exactly one box must name the full path of the refused target.
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY2(m_dialogs.messages[0].text.contains(d.filePath(target)),
                 qPrintable(m_dialogs.messages[0].text));
        QCOMPARE(everything(), before);
    }

    // A decimal typed out of a box's range is refused with a message and the box keeps its
    // value; one within the range is taken as typed.
    void decimalOutOfRangeRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("percentile above 100")
            << "lowPercentile" << "150" << 2.0
            << "150 is out of range: give a number from 0 to 100. The box keeps 2.";
        QTest::newRow("cell too large") << "cellHField" << "5000.5" << 1.0
                                        << "5000.5 is out of range: give a number from 0.001 to 1000. The box keeps 1.";
        QTest::newRow("negative easting beyond") << "eastingField" << "-2000000000" << 0.0
                                                 << "-2000000000 is out of range: give a number from -1000000000 "
                                                    "to 1000000000. The box keeps 0.";
        QTest::newRow("within the range") << "highPercentile" << "55.5" << 55.5 << QString();
    }

    void decimalOutOfRangeRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(QString, message);
        SiteMosaicWindow w;
        w.show();
        // Typed keys go to the focused widget, so the window must be active and the box must have
        // focus before typing.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *field = w.findChild<QDoubleSpinBox *>(box);
        QVERIFY(field);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Selecting all makes the typed text replace the box's value instead of being inserted
        // into it.
        field->selectAll();
        // The Ok answer is queued only for rows that expect a refusal box, because cleanup rejects
        // a dialog nobody answered.
        if (!message.isEmpty())
            m_dialogs.answer(UserDialogs::Ok);
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        if (message.isEmpty()) {
            // The short wait gives a deferred box time to appear, so the absence of messages is
            // meaningful.
            QTest::qWait(20);
            QVERIFY(m_dialogs.messages.isEmpty());
        } else {
            // QTRY_COMPARE polls because the refusal box can come after the key press returns.
            QTRY_COMPARE(m_dialogs.messages.size(), 1);
            QCOMPARE(m_dialogs.messages[0].text, message);
        }
        // A refused value leaves the box at its default, for example 2 for the low percentile. An
        // accepted one is stored exactly as typed, such as 55.5.
        QCOMPARE(field->value(), value);
    }

    // Report... asks for the header and keeps it in the site, writes the survey report's page
    // with the view chosen beside the map and hands it to the viewer; the unit follows into the
    // read-out, the page and the site file.
    void reportHeaderAndUnit()
    {
        QDir().mkpath(inWork(QStringLiteral("rep")));
        const sitefixtures::GeneratedSite g =
            sitefixtures::writeGeneratedSite(inWork(QStringLiteral("rep")), 1, 2, 16, 5u);
        QVERIFY(!g.path.isEmpty());
        RecordingOpener opener;
        // The RecordingOpener records the URLs the window asks to open, so the report is not
        // handed to a real viewer.
        SiteMosaicWindow w(nullptr, &opener);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.openSiteFile(g.path));
        auto *unit = w.findChild<QComboBox *>(QStringLiteral("unitBox"));
        QVERIFY(unit);
        unit->setCurrentIndex(unit->findText(QStringLiteral("nT")));
        QCOMPARE(w.site().georeference.unit, QStringLiteral("nT"));
        QVERIFY(w.isModified());
        // Hovering the centre of cell H 5, V 2 after fitting produces a read-out whose reading
        // carries the chosen unit.
        w.canvas()->fitSite();
        hover(w.canvas(), w.canvas()->view().toWindow(QPointF(5.5, 2.5)));
        QVERIFY2(w.readout().endsWith(QStringLiteral(" nT")), qPrintable(w.readout()));

        const QString pdf = inWork(QStringLiteral("rep/site report.pdf"));
        // The header dialog comes first. Its handler fills every field and chooses Relief as the
        // view printed beside the map, and the pick then answers the file dialog.
        m_dialogs.onExec([](QDialog &d) {
            d.findChild<QLineEdit *>(QStringLiteral("siteNameField"))->setText(QStringLiteral("North field"));
            d.findChild<QLineEdit *>(QStringLiteral("clientField"))->setText(QStringLiteral("County"));
            d.findChild<QDateEdit *>(QStringLiteral("surveyedField"))->setDate(QDate(2026, 5, 2));
            d.findChild<QPlainTextEdit *>(QStringLiteral("notesField"))->setPlainText(QStringLiteral("Wet."));
            auto *view = d.findChild<QComboBox *>(QStringLiteral("secondView"));
            view->setCurrentIndex(view->findText(QStringLiteral("Relief")));
            return int(QDialog::Accepted);
        });
        pick(pdf);
        click(w, "reportButton");
        QCOMPARE(m_dialogs.messages.size(), 0);
        // The PDF is handed to the opener exactly once, as a local-file URL.
        QCOMPARE(opener.urls, QList<QUrl>{QUrl::fromLocalFile(pdf)});
        QCOMPARE(w.site().name, QStringLiteral("North field"));
        QCOMPARE(w.site().header.client, QStringLiteral("County"));
        QCOMPARE(w.site().header.surveyed, QDate(2026, 5, 2));
        QPdfDocument document;
        QCOMPARE(document.load(pdf), QPdfDocument::Error::None);
        // simplified() collapses the page's line breaks into single spaces, so each expected piece
        // can be matched as one string.
        const QString text = document.getAllText(0).text().simplified();
        for (const char *piece : {"SITE REPORT", "North field", "Client County", "Surveyed 2 May 2026",
                                  "Notes Wet.", "Statistics (nT)", "2nd to 98th", "Histogram", "Relief sun from 315"})
            QVERIFY2(text.contains(QLatin1String(piece)), qPrintable(QLatin1String(piece) + " not in: " + text));

        // saveSite writes back to the opened site file, which must keep the header and the unit.
        QVERIFY(w.saveSite());
        const SiteReadResult back = readSiteFile(g.path);
        QVERIFY2(back.ok(), qPrintable(back.problems.join('\n')));
        QCOMPARE(back.site.name, QStringLiteral("North field"));
        QCOMPARE(back.site.header, w.site().header);
        QCOMPARE(back.site.georeference.unit, QStringLiteral("nT"));

        // A field too long for the page is refused: one box, nothing written, nothing kept.
        QFile::remove(pdf);
        m_dialogs.onExec([](QDialog &d) {
            // The message is expected to quote the character count, 2001.
            d.findChild<QPlainTextEdit *>(QStringLiteral("notesField"))->setPlainText(QString(2001, QLatin1Char('x')));
            return int(QDialog::Accepted);
        });
        m_dialogs.answer(UserDialogs::Ok);
        click(w, "reportButton");
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY2(m_dialogs.messages[0].text.contains(QLatin1String("Notes has 2001 characters")),
                 qPrintable(m_dialogs.messages[0].text));
        QVERIFY(!QFile::exists(pdf));
        // Notes keep the value accepted earlier, and the opener's single earlier URL shows the
        // viewer was not called again.
        QCOMPARE(w.site().header.notes, QStringLiteral("Wet."));
        QCOMPARE(opener.urls.size(), 1);
    }

    // Dragging pans the view and the wheel zooms around the cursor; the read-out follows
    // the point under the cursor. Dragging the chosen tile moves it.
    void panZoomAndReadout()
    {
        QDir().mkpath(inWork(QStringLiteral("gen")));
        const sitefixtures::GeneratedSite g =
            sitefixtures::writeGeneratedSite(inWork(QStringLiteral("gen")), 2, 2, 16, 3u);
        QVERIFY(!g.path.isEmpty());
        SiteMosaicWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.openSiteFile(g.path));
        SiteCanvas *canvas = w.canvas();
        canvas->fitSite();
        const SiteView before = canvas->view();
        // A scale above 1 means that, once fitted, one cell takes more than one window pixel.
        QVERIFY(before.scale() > 1);

        // The centre of tile (0, 0)'s position V 2, H 5.
        const QPointF at = before.toWindow(QPointF(5.5, 2.5));
        hover(canvas, at);
        const QString first = w.readout();
        // With the default georeference, easting follows H and northing is minus V, so H 5.5 and V
        // 2.5 read as E 5.5 and N -2.5.
        QVERIFY2(first.startsWith(QStringLiteral("Tile 1 r0c0.txt   H 5   V 2   E 5.5   N -2.5   Reading ")),
                 qPrintable(first));
        // The last space-separated field is the reading, which must equal the raster cell within
        // two decimals.
        QVERIFY(qAbs(first.section(' ', -1).toDouble() - w.assembly().raster.at(2, 5)) <= 0.005);

        const QImage shownBefore = canvas->grab().toImage();
        // Dragging on an empty selection pans the view. A drag of 16 cells' worth of window pixels
        // shifts the view corner by that same window offset and leaves the scale unchanged.
        drag(canvas, at, at + QPointF(before.scale() * 16, before.scale() * 16));
        QCOMPARE(canvas->view().scale(), before.scale());
        QCOMPARE(canvas->view().corner(),
                 before.corner() + QPointF(before.scale() * 16, before.scale() * 16));
        QVERIFY(canvas->grab().toImage() != shownBefore);
        // The cursor carried the point along; where it started, tile (0, 0)'s neighbour shows.
        QCOMPARE(w.readout(), first);
        hover(canvas, at);
        QVERIFY2(w.readout().startsWith(QStringLiteral("No tile")) || w.readout().isEmpty(),
                 qPrintable(w.readout()));

        // Zooming keeps the point under the cursor where it is.
        const QPointF cursor = canvas->view().toWindow(QPointF(20.5, 18.5));
        hover(canvas, cursor);
        const QString under = w.readout();
        QVERIFY2(under.startsWith(QStringLiteral("Tile 4 r1c1.txt   H 4   V 2")), qPrintable(under));
        const double scale = canvas->view().scale();
        wheel(canvas, cursor, 120);
        QCOMPARE(canvas->view().scale(), scale * 1.25);
        // toSite inverts toWindow. Zooming about the cursor must leave the same site point under
        // the cursor to within 1e-9.
        const QPointF still = canvas->view().toSite(cursor);
        QVERIFY(qAbs(still.x() - 20.5) < 1e-9 && qAbs(still.y() - 18.5) < 1e-9);
        QCOMPARE(w.readout(), under);
        // Two notches down after one up leave scale × 1.25 / 1.25 / 1.25, which is scale / 1.25.
        wheel(canvas, cursor, -240);
        QVERIFY(qAbs(canvas->view().scale() - scale / 1.25) < 1e-9);
        // Moving the cursor right by three cells at the current scale takes H 4 to H 7.
        hover(canvas, cursor + QPointF(canvas->view().scale() * 3, 0));
        QVERIFY2(w.readout().startsWith(QStringLiteral("Tile 4 r1c1.txt   H 7   V 2")),
                 qPrintable(w.readout()));

        // The chosen tile dragged onto another square changes places with the tile there.
        w.findChild<QListWidget *>(QStringLiteral("tileList"))->setCurrentRow(0);
        const SiteView v = canvas->view();
        // Window points (8, 8) and (24, 8) are the centres of squares (0, 0) and (0, 1). With a
        // tile selected, the drag moves that tile and swaps it with the occupant.
        drag(canvas, v.toWindow(QPointF(8, 8)), v.toWindow(QPointF(24, 8)));
        QCOMPARE(std::make_pair(w.site().tiles[0].row, w.site().tiles[0].column), std::make_pair(0, 1));
        QCOMPARE(std::make_pair(w.site().tiles[1].row, w.site().tiles[1].column), std::make_pair(0, 0));
        QCOMPARE(canvas->view().corner(), v.corner()); // not a pan
    }

    // The whole site as relief, colour + relief or contours: the shade of the assembled site
    // (across the tiles' seams) as GDAL computes it, the colours multiplied by it, or the lines
    // over the colours; back to Colour the colours return.
    void wholeSiteViews_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("mode");
        QTest::newRow("relief") << "Relief" << int(ViewMode::Relief);
        QTest::newRow("colour + relief") << "Colour + relief" << int(ViewMode::ColourRelief);
        QTest::newRow("contours") << "Contours over colour" << int(ViewMode::Contours);
    }

    void wholeSiteViews()
    {
        QFETCH(QString, choice);
        QFETCH(int, mode);
        QDir().mkpath(inWork(QStringLiteral("views")));
        const sitefixtures::GeneratedSite g =
            sitefixtures::writeGeneratedSite(inWork(QStringLiteral("views")), 2, 2, 16, 7u);
        QVERIFY(!g.path.isEmpty());
        SiteMosaicWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.openSiteFile(g.path));
        w.canvas()->fitSite();
        // Converting to ARGB32 lets pixels be compared by value, whatever format the window
        // produced.
        const QImage colours = w.picture().convertToFormat(QImage::Format_ARGB32);
        const QImage colourShown = w.canvas()->grab().toImage();
        SiteViewControls *controls = w.viewControls();
        QCOMPARE(controls->modeBox()->currentText(), QStringLiteral("Colour"));
        controls->modeBox()->setCurrentText(choice);
        QCOMPARE(int(w.viewLayer().mode()), mode);

        const Raster &raster = w.assembly().raster;
        ReliefShade relief;
        // The expected shade is computed independently with default ReliefSettings over the whole
        // assembled raster, one byte per cell in row order.
        const std::vector<std::uint8_t> shades = relief.shade(raster, ReliefSettings());
        QCOMPARE(int(shades.size()), raster.width() * raster.height());
        const QImage shown = w.picture().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown.size(), colours.size());
        for (int v = 0; v < raster.height(); ++v)
            for (int h = 0; h < raster.width(); ++h) {
                const QRgb c = colours.pixel(h, v), got = shown.pixel(h, v);
                const int shade = shades[std::size_t(v * raster.width() + h)];
                QRgb want = c;
                // For Relief, a shade of 0 is expected as a fully transparent pixel and any other
                // shade as grey. For Colour + relief, each channel is scaled by shade / 255; for
                // example, red 200 with shade 128 gives 100 in integer arithmetic. Contours leaves
                // the pixels as they were.
                if (ViewMode(mode) == ViewMode::Relief)
                    want = shade ? qRgb(shade, shade, shade) : 0;
                else if (ViewMode(mode) == ViewMode::ColourRelief)
                    want = qRgba(qRed(c) * shade / 255, qGreen(c) * shade / 255, qBlue(c) * shade / 255, qAlpha(c));
                // A difference of one level allows for rounding. Colour channels are ignored
                // wherever the expected pixel is transparent.
                const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
                QVERIFY2(qAlpha(got) == qAlpha(want) &&
                             (qAlpha(want) == 0 || (near(qRed(got), qRed(want)) && near(qGreen(got), qGreen(want)) &&
                                                    near(qBlue(got), qBlue(want)))),
                         qPrintable(QStringLiteral("V %1 H %2: %3 for %4").arg(v).arg(h)
                                        .arg(got, 8, 16).arg(want, 8, 16)));
            }
        const auto &lines = w.viewLayer().lines().contours;
        // Contour lines exist only in contour mode, and every level must be a whole multiple of
        // the interval.
        QCOMPARE(lines.empty(), ViewMode(mode) != ViewMode::Contours);
        for (const ContourLine &line : lines) {
            const double k = line.level / w.viewLayer().interval();
            QVERIFY2(qAbs(k - std::round(k)) < 1e-9, qPrintable(QString::number(line.level)));
        }
        QVERIFY(w.canvas()->grab().toImage() != colourShown);

        // A contour interval typed in is used; the sun turned moves the shade.
        if (ViewMode(mode) == ViewMode::Contours) {
            controls->intervalBox()->setValue(5);
            QCOMPARE(w.viewLayer().interval(), 5.0);
            for (const ContourLine &line : w.viewLayer().lines().contours)
                QVERIFY(qAbs(line.level / 5 - std::round(line.level / 5)) < 1e-9);
        } else {
            const QImage before = w.picture();
            // Changing the sun's azimuth must change the shaded picture in both shaded modes.
            w.findChild<QDoubleSpinBox *>(QStringLiteral("siteAzimuth"))->setValue(45);
            QVERIFY(w.picture() != before);
        }
        controls->modeBox()->setCurrentText(QStringLiteral("Colour"));
        // Back in Colour, the picture and the canvas must match the originals exactly, and no
        // lines may remain.
        QCOMPARE(w.picture().convertToFormat(QImage::Format_ARGB32), colours);
        QVERIFY(w.viewLayer().lines().contours.empty());
        QCOMPARE(w.canvas()->grab().toImage(), colourShown);
    }

    // "Balance levels" shows the offsets and stores them only when the user accepts.
    void balanceLevels_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }

    void balanceLevels()
    {
        QFETCH(bool, accept);
        // Each data row gets its own folder, so the accepted and cancelled runs do not share a
        // site file.
        const QString folder = inWork(QStringLiteral("bal-%1").arg(accept));
        QDir().mkpath(folder);
        const sitefixtures::GeneratedSite g = sitefixtures::writeGeneratedSite(folder, 2, 3, 32, 9u);
        QVERIFY(!g.path.isEmpty());
        QFile f(g.path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();

        SiteMosaicWindow w;
        QVERIFY(w.openSiteFile(g.path));
        QString shown;
        m_dialogs.onExec([&](QDialog &d) {
            shown = d.findChild<QPlainTextEdit *>(QStringLiteral("offsets"))->toPlainText();
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        });
        click(w, "balanceButton");
        QCOMPARE(m_dialogs.execWindows, QList<QString>{"balanceDialog"});
        // Two rows of three tiles give six lines and so five newlines. With no tile chosen, tile 1
        // is listed with offset 0.
        QCOMPARE(shown.count('\n'), 5);
        QVERIFY2(shown.startsWith(QStringLiteral("Tile 1 r0c0.txt (row 0, column 0): 0\n")),
                 qPrintable(shown));

        const SiteReadResult read = readSiteFile(g.path);
        QVERIFY(read.ok());
        // On cancel, the file's bytes and the modified flag must both be unchanged.
        if (!accept) {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
            QVERIFY(!w.isModified());
            return;
        }
        // Once accepted, the offsets are already in the site file and the window is not modified.
        // The file therefore matches the window's state.
        QVERIFY(!w.isModified());
        for (std::size_t i = 0; i < read.site.tiles.size(); ++i) {
            // Each offset brings its tile's level to tile 1's. For example, levels of 10 and 13
            // give the second tile an offset of -3.
            QVERIFY(qAbs(read.site.tiles[i].offset + g.levels[i] - g.levels[0]) < 0.01);
            QCOMPARE(w.site().tiles[i].offset, read.site.tiles[i].offset);
        }
    }

    // The chosen tile stays fixed when balancing; offsets are set per tile and reset; moves,
    // offsets and balancing are taken back one by one.
    void offsetsFixedTileAndUndo()
    {
        const QString folder = inWork(QStringLiteral("undo"));
        QDir().mkpath(folder);
        const sitefixtures::GeneratedSite g = sitefixtures::writeGeneratedSite(folder, 2, 2, 32, 5u);
        QVERIFY(!g.path.isEmpty());
        SiteMosaicWindow w;
        QVERIFY(w.openSiteFile(g.path));
        QVERIFY(!w.canUndo());
        const Site original = w.site();

        auto *list = w.findChild<QListWidget *>(QStringLiteral("tileList"));
        // Row 2 is the third tile. It becomes the fixed reference and keeps its offset, while the
        // others align to its level plus that offset.
        list->setCurrentRow(2);
        m_dialogs.onExec([](QDialog &) { return int(QDialog::Accepted); });
        click(w, "balanceButton");
        QCOMPARE(w.site().tiles[2].offset, original.tiles[2].offset); // the chosen tile is kept
        for (std::size_t i = 0; i < w.site().tiles.size(); ++i)
            QVERIFY(qAbs(w.site().tiles[i].offset + g.levels[i] - g.levels[2] - original.tiles[2].offset) < 0.01);
        const Site balanced = w.site();

        list->setCurrentRow(1);
        auto *offset = w.findChild<QDoubleSpinBox *>(QStringLiteral("offsetField"));
        QVERIFY(offset && offset->isEnabled());
        // The offset field shows the selected tile's offset, within the field's display precision.
        QVERIFY(qAbs(offset->value() - balanced.tiles[1].offset) < 1e-4);
        offset->setValue(12.5);
        QCOMPARE(w.site().tiles[1].offset, 12.5);
        // Moving tile 1 to row 3, column 3 puts it outside the original two-by-two grid.
        w.moveTile(1, 3, 3);
        QCOMPARE(std::make_pair(w.site().tiles[1].row, w.site().tiles[1].column), std::make_pair(3, 3));
        click(w, "resetOffsetsButton");
        for (const SiteTile &t : w.site().tiles)
            QCOMPARE(t.offset, 0.0);

        // Undo takes back the four steps in reverse order: reset, move, offset, balancing. After
        // the last one there is nothing to undo and the undo button is disabled.
        w.undo(); // the reset
        QCOMPARE(w.site().tiles[1].offset, 12.5);
        w.undo(); // the move
        QCOMPARE(std::make_pair(w.site().tiles[1].row, w.site().tiles[1].column),
                 std::make_pair(original.tiles[1].row, original.tiles[1].column));
        w.undo(); // the offset
        QCOMPARE(w.site().tiles[1].offset, balanced.tiles[1].offset);
        w.undo(); // the balancing
        for (std::size_t i = 0; i < w.site().tiles.size(); ++i)
            QCOMPARE(w.site().tiles[i].offset, original.tiles[i].offset);
        QVERIFY(!w.canUndo());
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("undoButton"))->isEnabled());
    }

    // Raster and point tiles added through their buttons and options step: placed by their
    // own coordinates (the grid growing west for the raster, east for the points), named by
    // the read-out and the list, with no square to move or turn, saved and opened again. One
    // that cannot be placed is refused by name and leaves the site as it was; without the
    // site's coordinate system nothing is asked for.
    void rasterAndPointTiles()
    {
        const QString folder = inWork(QStringLiteral("foreign"));
        QDir().mkpath(folder);
        const QString survey = folder + "/a.txt", raster = folder + "/old.asc", points = folder + "/cart.csv",
                      loose = folder + "/loose.png";
        QVERIFY(writeSmallSurvey(survey, 4, 100));
        // 4 by 2 cells of 1 m west of the origin (1000, 2000): the site's columns -4 to -1.
        QVERIFY(writeText(raster, "ncols 4\nnrows 2\nxllcorner 996\nyllcorner 1998\ncellsize 1\n"
                                  "1 2 3 4\n5 6 7 8\n"));
        QVERIFY(writeText(points, "id,x,y,value\n1,1130.5,1999.5,50\n2,1131.5,1999.5,60\n"
                                  "3,1130.5,1998.5,70\n4,1131.5,1998.5,80\n"));
        // A blank PNG carries no georeference, so it cannot be placed.
        QImage(4, 4, QImage::Format_RGB32).save(loose);

        SiteMosaicWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        pick(survey);
        click(w, "addButton");
        // With the site's EPSG code unset, the raster button shows one box mentioning the code
        // before any file dialog. execWindows therefore still lists only the earlier survey
        // dialog.
        m_dialogs.answer(UserDialogs::Ok);
        click(w, "addRasterButton");
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY2(m_dialogs.messages[0].text.contains(QStringLiteral("EPSG code")),
                 qPrintable(m_dialogs.messages[0].text));
        QCOMPARE(m_dialogs.execWindows, QList<QString>{"addSurveysDialog"});
        m_dialogs.clear();

        w.findChild<QSpinBox *>(QStringLiteral("epsgField"))->setValue(32630);
        w.findChild<QDoubleSpinBox *>(QStringLiteral("eastingField"))->setValue(1000);
        w.findChild<QDoubleSpinBox *>(QStringLiteral("northingField"))->setValue(2000);
        pick(raster);
        // The raster's options dialog is accepted only if it offers nearest resampling as its
        // current choice.
        m_dialogs.onExec([](QDialog &d) {
            auto *resample = d.findChild<QComboBox *>(QStringLiteral("resampleBox"));
            return resample && resample->currentData() == "nearest" ? int(QDialog::Accepted)
                                                                    : int(QDialog::Rejected);
        });
        click(w, "addRasterButton");
        pick(points);
        QStringList columns;
        // The points handler records the three guessed column names before choosing the second
        // grid option.
        m_dialogs.onExec([&columns](QDialog &d) {
            for (const char *name : {"eastingColumn", "northingColumn", "readingColumn"})
                columns << d.findChild<QComboBox *>(QLatin1String(name))->currentText();
            d.findChild<QComboBox *>(QStringLiteral("gridBox"))->setCurrentIndex(1); // nearest point
            return int(QDialog::Accepted);
        });
        click(w, "addPointsButton");
        // Each foreign tile takes a file dialog followed by the options dialog, so the two
        // handlers queued per button are consumed in that order.
        QCOMPARE(m_dialogs.execWindows, QList<QString>({"addRasterDialog", "foreignTileDialog",
                                                        "addPointsDialog", "foreignTileDialog"}));
        QCOMPARE(columns, QStringList({"x", "y", "value"}));
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.value(0).text));
        QCOMPARE(int(w.site().tiles.size()), 3);
        const SiteTile &r = w.site().tiles[1], &p = w.site().tiles[2];
        QCOMPARE(r.kind, SiteTile::Kind::Raster);
        QCOMPARE(r.file, QStringLiteral("old.asc"));
        QCOMPARE(p.kind, SiteTile::Kind::Points);
        QCOMPARE(p.columns, QJsonArray({"x", "y", "value"}));
        QCOMPARE(p.grid, QStringLiteral("nearest"));
        auto *list = w.findChild<QListWidget *>(QStringLiteral("tileList"));
        // A raster tile's list entry names its kind instead of a grid row and column.
        QCOMPARE(list->item(1)->text(), QStringLiteral("Tile 2  raster  old.asc"));

        // West 4 columns for the raster, east to column 131 for the points.
        const SiteAssembly &a = w.assembly();
        QVERIFY2(a.problems.isEmpty(), qPrintable(a.problems.join('\n')));
        // The raster's four columns start at site column -4. The points reach column 131, so the
        // width is 4 + 132. Cell (0, 4) is survey a's V 0, H 0, reading 100. Cell (1, 135) is the
        // point at E 1131.5, N 1998.5, reading 80.
        QCOMPARE(a.left, -4);
        QCOMPARE(a.raster.width(), 4 + 132);
        QCOMPARE(a.raster.at(0, 0), 1.0);
        QCOMPARE(a.raster.at(1, 3), 8.0);
        QCOMPARE(a.raster.at(0, 4), 100.0);
        QCOMPARE(a.raster.at(1, 4 + 131), 80.0);
        QCOMPARE(w.picture().width(), 136);

        SiteCanvas *canvas = w.canvas();
        canvas->fitSite();
        // Site point (-1.5, 1.5) is raster row 1, column 2, reading 7, at E 998.5, N 1998.5. Site
        // point (131.5, 0.5) is point 2, reading 60. Foreign tiles show no H or V in the read-out.
        for (const auto &[at, text] :
             {std::pair{QPointF(-1.5, 1.5),
                        QStringLiteral("Tile 2 old.asc (raster)   E 998.5   N 1998.5   Reading 7")},
              std::pair{QPointF(131.5, 0.5),
                        QStringLiteral("Tile 3 cart.csv (points)   E 1131.5   N 1999.5   Reading 60")},
              std::pair{QPointF(1.5, 0.5),
                        QStringLiteral("Tile 1 a.txt   H 1   V 0   E 1001.5   N 1999.5   Reading 101")}}) {
            hover(canvas, canvas->view().toWindow(at));
            QCOMPARE(w.readout(), text);
        }
        // The whole grown grid is in view, the raster drawn at its place.
        QVERIFY(canvas->view().toWindow(QPointF(-4, 0)).x() >= 0);
        QVERIFY(canvas->view().toWindow(QPointF(132, 0)).x() <= canvas->width());

        // With the raster tile selected, the controls for turning, mirroring and changing its row
        // are disabled, while removal stays enabled.
        list->setCurrentRow(1);
        for (const char *name : {"rotateButton", "mirrorButton"})
            QVERIFY(!w.findChild<QPushButton *>(QLatin1String(name))->isEnabled());
        QVERIFY(!w.findChild<QSpinBox *>(QStringLiteral("rowField"))->isEnabled());
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("removeButton"))->isEnabled());

        // A picture without georeference is not put anywhere.
        const Site before = w.site();
        pick(loose);
        // The options dialog is accepted, so the refusal comes from placement. The box names the
        // file and the tile number it would have taken, and the site and assembly are left
        // unchanged.
        m_dialogs.onExec([](QDialog &) { return int(QDialog::Accepted); });
        m_dialogs.answer(UserDialogs::Ok);
        click(w, "addRasterButton");
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY2(m_dialogs.messages[0].text.startsWith(
                     "loose.png was not added:\nTile 4 (loose.png): it has no georeference of its own"),
                 qPrintable(m_dialogs.messages[0].text));
        QVERIFY(w.site() == before);
        QCOMPARE(w.assembly().raster.width(), 136);
        QVERIFY(w.assembly().problems.isEmpty());
        m_dialogs.clear();

        // Save as writes a new file whose tiles equal the window's. A fresh window opening it
        // assembles the same width and the same point reading.
        const QString path = folder + "/field.qvsite";
        pick(path);
        click(w, "saveAsButton");
        const SiteReadResult read = readSiteFile(path);
        QVERIFY2(read.ok(), qPrintable(read.problems.join('\n')));
        QVERIFY(read.site.tiles == w.site().tiles);
        SiteMosaicWindow again;
        QVERIFY(again.openSiteFile(path));
        QCOMPARE(again.assembly().raster.width(), 136);
        QCOMPARE(again.assembly().raster.at(1, 4 + 131), 80.0);
    }

    // The columns the options step offers for a point file's header.
    void pointColumnsGuessed_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QJsonArray>("columns");
        // Recognised names are returned in easting, northing, reading order, whatever order they
        // appear in the file. A quoted header with semicolons is still read. Unknown names give
        // the first three columns. A numeric first line or an empty file gives column numbers 1, 2
        // and 3.
        QTest::newRow("full names") << QByteArray("ID,Easting,Northing,Reading\n")
                                    << QJsonArray{"Easting", "Northing", "Reading"};
        QTest::newRow("x y, semicolons, quoted")
            << QByteArray("\"name\";\"mag\";\"X\";\"Y\"\r\n") << QJsonArray{"X", "Y", "mag"};
        QTest::newRow("unknown names: the first three")
            << QByteArray("a\tb\tc\td\n") << QJsonArray{"a", "b", "c"};
        QTest::newRow("no header") << QByteArray("1000.5,2000.5,12\n") << QJsonArray{1, 2, 3};
        QTest::newRow("empty file") << QByteArray() << QJsonArray{1, 2, 3};
    }

    void pointColumnsGuessed()
    {
        QFETCH(QByteArray, header);
        QFETCH(QJsonArray, columns);
        const QString path = inWork(QStringLiteral("header.csv"));
        QVERIFY(writeText(path, header));
        QCOMPARE(guessPointColumns(pointFileHeader(path)), columns);
        // " 4 " is trimmed and taken as column number 4, while "0" stays a text name.
        QCOMPARE(pointColumn(" 4 "), QJsonValue(4));
        QCOMPARE(pointColumn("0"), QJsonValue("0"));
    }

    // The site's recipe: edited as the Process window edits one, applied to the whole site
    // (lines run across the tiles' border), drawn, undone and redone on its own buttons while
    // the tiles' undo leaves it alone, saved in the site file and shown again on opening.
    void siteRecipe()
    {
        const QString folder = inWork(QStringLiteral("recipe"));
        QDir().mkpath(folder);
        // The site is one row of two squares. The 8-cell square size is stated to two decimal
        // places only by missingSurvey's 16-by-8 picture.
        const sitefixtures::GeneratedSite g = sitefixtures::writeGeneratedSite(folder, 1, 2, 8, 5u);
        SiteMosaicWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.openSiteFile(g.path));
        const Raster plain = w.assembly().raster;
        const QImage plainPicture = w.picture().copy();
        // With an empty recipe, the processed raster equals the assembled readings.
        QCOMPARE(w.processed(), plain);
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("undoEdit"))->isEnabled());

        RecipeEditor *editor = w.recipeEditor();
        // Choosing the step and its two options, then pressing addStep, appends one line to the
        // site's recipe text.
        editor->stepChoice()->setCurrentText(QStringLiteral("destripe"));
        editor->choiceField(0)->setCurrentText(QStringLiteral("rows"));
        editor->choiceField(1)->setCurrentText(QStringLiteral("mean"));
        click(w, "addStep");
        QCOMPARE(w.site().recipe.text(), QStringLiteral("destripe rows mean\n"));
        QVERIFY(w.isModified());
        // The expected result applies the same recipe text, parsed separately, to the unprocessed
        // assembly.
        const Raster destriped = Recipe::parse(QStringLiteral("destripe rows mean"))->apply(plain).raster;
        QCOMPARE(w.processed(), destriped);
        QVERIFY(w.processed() != plain);
        QCOMPARE(w.assembly().raster, plain); // balancing still sees the readings as read

        // The tiles' undo takes back a tile's offset, not the recipe.
        auto *list = w.findChild<QListWidget *>(QStringLiteral("tileList"));
        list->setCurrentRow(1);
        // The undo button takes back the tile's offset while the recipe and its result stay as
        // they were.
        w.setTileOffset(1, 5);
        click(w, "undoButton");
        QCOMPARE(w.site().tiles[1].offset, 0.0);
        QCOMPARE(w.site().recipe.text(), QStringLiteral("destripe rows mean\n"));
        QCOMPARE(w.processed(), destriped);

        // undoEdit and redoEdit step the recipe alone. Undoing restores the raw raster and the
        // exact original picture.
        click(w, "undoEdit");
        QVERIFY(w.site().recipe.isEmpty());
        QCOMPARE(w.processed(), plain);
        QCOMPARE(w.picture(), plainPicture);
        click(w, "redoEdit");
        QCOMPARE(w.site().recipe.text(), QStringLiteral("destripe rows mean\n"));
        QCOMPARE(w.processed(), destriped);

        // The site already has a path, so Save needs no file dialog.
        click(w, "saveButton");
        QVERIFY(!w.isModified());
        const SiteReadResult saved = readSiteFile(g.path);
        QVERIFY2(saved.ok(), qPrintable(saved.problems.join('\n')));
        QCOMPARE(saved.site.recipe.text(), QStringLiteral("destripe rows mean\n"));

        // New empties the editor's step list, and opening the file lists the saved step again. The
        // edit history starts empty, so undoEdit is disabled.
        click(w, "newButton");
        QCOMPARE(editor->stepList()->count(), 0);
        QVERIFY(w.openSiteFile(g.path));
        QCOMPARE(editor->stepList()->count(), 1);
        QCOMPARE(editor->stepList()->item(0)->text(), QStringLiteral("destripe rows mean"));
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("undoEdit"))->isEnabled());
        QCOMPARE(w.processed(), destriped);
        QVERIFY(m_dialogs.messages.isEmpty());
    }

    // A missing survey is reported once and its square drawn empty; the rest is drawn.
    void missingSurvey()
    {
        const QString folder = inWork(QStringLiteral("miss"));
        QDir().mkpath(folder);
        const sitefixtures::GeneratedSite g = sitefixtures::writeGeneratedSite(folder, 1, 2, 8, 4u);
        // Deleting the second square's survey leaves the site file naming a missing file.
        QVERIFY(QFile::remove(QDir(folder).filePath(QStringLiteral("r0c1.txt"))));
        // The Ok is queued before the window exists because opening the site reports the missing
        // file.
        m_dialogs.answer(UserDialogs::Ok);
        SiteMosaicWindow w;
        QVERIFY(w.openSiteFile(g.path));
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY(m_dialogs.messages[0].text.contains(QLatin1String("r0c1.txt")));
        // The picture keeps its full 16-by-8 size. Pixel (2, 2) in the first square is opaque, and
        // pixel (10, 2) in the missing square is transparent.
        QCOMPARE(w.picture().size(), QSize(16, 8));
        QVERIFY(qAlpha(w.picture().pixel(2, 2)) == 255);
        QCOMPARE(qAlpha(w.picture().pixel(10, 2)), 0);
    }
};

QUORVANE_TEST_MAIN(tst_SiteMosaicWindow)
#include "tst_sitemosaicwindow.moc"
