/*
 * Checks how a processed survey is turned into bytes, written beside its recipe, and refused when
 * its output name would overwrite something it must not. Each test builds a ProcessedSurvey from a
 * SurveyGrid, a slot, a Recipe and a source path, then checks surveyBytes(), the Outcome of
 * write(), refusal() and the files left in the test environment's work folder. The helpers make
 * grids of known readings, read and write whole files, and list a folder's files so that leftovers
 * show up. FileSizeLimit lowers the process's file size limit while it lives, so a write can be
 * made to fail part way through.
 */
#include "numberconv.h"
#include "processedsurvey.h"
#include "sidefiles.h"
#include "streamdecoder.h"
#include "surveyreader.h"
#include "testenv.h"

#include <QTest>

#include <sys/resource.h>

#include <csignal>
#include <random>

namespace {
// Rows and columns a survey file holds; grids also have positions at 128, which these tests treat
// as outside the survey.
constexpr int Side = 128;

// Returns the marker text "<missing>" when the file cannot be opened, so a file that does not
// exist compares unequal to an empty one, and a before and after comparison also catches a file
// that appears.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Stops the whole run on a failed open or a short write, so no later check runs against a
// half-made fixture.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Dereferences the parse result without a check: callers pass only recipe text that parses.
Recipe recipeOf(const QString &text)
{
    return *Recipe::parse(text);
}

// Whole readings 0..16383 as a download holds them, with gaps.
SurveyGrid wholeSurvey()
{
    SurveyGrid g;
    // Position (v, h) holds (v * 131 + h * 17) mod 16384, or 0 (no reading) where v + h is a
    // multiple of 9; for example V 1 H 1 holds 148 and V 0 H 9 holds 0.
    for (int v = 0; v < Side; ++v)
        for (int h = 0; h < Side; ++h)
            g.set(v, h, (v + h) % 9 == 0 ? 0 : (v * 131 + h * 17) % 16384);
    return g;
}

// Readings of every kind a processing can leave.
SurveyGrid awkwardSurvey()
{
    // The seed is fixed, so every run and every slot sees the same readings.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1, 1);
    SurveyGrid g;
    for (int v = 0; v < Side; ++v)
        for (int h = 0; h < Side; ++h) {
            // All three random draws happen at every position, left to right as a braced list
            // requires, whichever kind is kept.
            const double kinds[] = {0,     0.000001,       100 + u(rng),  2.5,   3.5,
                                    -7.25, u(rng) * 1e-30, u(rng) * 1e15, 511.5, 1.0 / 3};
            // The kind cycles with the position's index in row order: V 0 H 2 takes 100 plus a
            // random amount, and V 0 H 10 takes 0 (no reading).
            g.set(v, h, kinds[(v * Side + h) % 10]);
        }
    g.set(128, 5, 4); // not part of the file
    return g;
}

QString work(const QString &name)
{
    // Every path the tests write lies in the test environment's work folder.
    return QDir(TestEnvironment::instance()->workDir()).filePath(name);
}

QStringList filesIn(const QString &dir)
{
    // Hidden and system entries are listed too, so a dot-named temporary file left by a failed
    // write would show; names are sorted, so lists compare in a fixed order.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Makes every write beyond a few kilobytes fail, as a full disk would, while it lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // SIGXFSZ is ignored, so a write past the limit fails with an error the code under test
        // can report instead of ending the process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit r = m_old;
        // Only the soft limit changes; the hard limit stays as it was.
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit()
    {
        // Limit and handler are put back in reverse order of setting, so later writes in the run
        // are not restricted.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    // The limit in force before construction, restored by the destructor along with the old
    // SIGXFSZ handler.
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};
} // namespace

class tst_ProcessedSurvey : public QObject
{
    Q_OBJECT

private slots:
    // Whole readings come out byte for byte as the download writes them.
    void layoutOfTheDownload_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("modulo");
        // Every row keeps modulo at 16383, so each reading becomes a whole number from 1 to 16383;
        // only the slot changes, and the expected bytes do not depend on it.
        QTest::newRow("slot 1") << 1 << 16383;
        QTest::newRow("slot 3") << 3 << 16383;
        QTest::newRow("slot 0") << 0 << 16383;
    }

    void layoutOfTheDownload()
    {
        QFETCH(int, slot);
        QFETCH(int, modulo);
        SurveyGrid grid;
        SyncResult sync;
        const SurveyGrid whole = wholeSurvey();
        for (int v = 0; v < Side; ++v)
            for (int h = 0; h < Side; ++h) {
                // A reading of 0 stays 0, and any other becomes 1 plus its remainder: 165 at V 1 H
                // 2 becomes 166.
                const int x = whole.at(v, h) == 0 ? 0 : 1 + int(whole.at(v, h)) % modulo;
                grid.set(v, h, x);
                // The download keeps two entries per reading, V stepping by 2 and H by 256: V 1 H
                // 2 sits at 514 and 515, holding 166 % 128 = 38 and 166 / 128 = 1.
                const std::size_t k = std::size_t(2 * v + 256 * h);
                sync.pairBuffer[k] = qint16(x % 128);
                sync.pairBuffer[k + 1] = qint16(x / 128);
            }
        // The expected file is StreamDecoder's own 128 survey lines followed by its label line,
        // each ended by CR LF.
        QByteArray expected;
        for (int r = 0; r < Side; ++r)
            expected += StreamDecoder::surveyFileLine(sync, r) + "\r\n";
        expected += StreamDecoder::surveyLabelLine() + "\r\n";

        // With an empty recipe and source path the bytes are still the download's layout.
        const ProcessedSurvey p(grid, slot, Recipe(), QString());
        QCOMPARE(p.surveyBytes(), expected);
    }

    // The written file read back by the program's reader gives readBack() exactly: the same
    // readings in every slot (to number text's 15 digits), slot 0 included, since the recipe
    // beside it marks it as plain numbers.
    void readsBackIntoTheSameSlot_data()
    {
        QTest::addColumn<int>("slot");
        for (int slot = 0; slot <= 3; ++slot)
            QTest::addRow("slot %d", slot) << slot;
    }

    void readsBackIntoTheSameSlot()
    {
        QFETCH(int, slot);
        const SurveyGrid in = awkwardSurvey();
        const ProcessedSurvey p(in, slot, recipeOf("add 1"), work(QStringLiteral("source.txt")));
        const QString out = work(QStringLiteral("readback.txt"));
        // Both the recipe beside the output and the output itself are removed first, so each
        // slot's row writes a fresh pair rather than replacing one left by another row.
        QFile::remove(sideFilePath(out, recipeSuffix()));
        QFile::remove(out);
        const ProcessedSurvey::Outcome o = p.write(out);
        QVERIFY2(o.ok(), qPrintable(o.message));

        SurveyGrid read;
        // The reader puts what it reads into the given slot of read, the slot the survey was made
        // from.
        SurveyReader reader(read, slot);
        QCOMPARE(reader.readAll(out), SurveyReader::Status::Finished);
        const SurveyGrid expected = p.readBack();
        for (int v = 0; v < SurveyGrid::Size; ++v)
            for (int h = 0; h < SurveyGrid::Size; ++h) {
                const double x = in.at(v, h), y = read.at(v, h);
                QCOMPARE(y, expected.at(v, h));
                // The 4 that awkwardSurvey sets at V 128 H 5 is not written, so it reads back as
                // 0.
                if (v == 128 || h == 128)
                    QCOMPARE(y, 0.0);
                else
                    QCOMPARE(numberText(y), numberText(x)); // QCOMPARE on doubles is fuzzy
            }
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("message"); // empty: may be written
        const QString dir = TestEnvironment::instance()->workDir();
        QDir(dir).mkpath(QStringLiteral("sub"));
        // The fixtures are made here, before the rows: raw.txt is the source in most rows;
        // done.txt has done.recipe.txt beside it and so counts as a processed survey; p.recipe.txt
        // holds readings, so writing p.txt would put its recipe over that source; link.txt is a
        // symbolic link to raw.txt.
        writeFile(work("raw.txt"), "1,2\r\n");
        writeFile(work("other raw.txt"), "1,2\r\n");
        writeFile(work("done.txt"), "1,2\r\n");
        writeFile(work("done.recipe.txt"), "add 1\r\n");
        writeFile(work("p.recipe.txt"), "1,2\r\n");
        QFile::remove(work("link.txt"));
        QFile::link(work("raw.txt"), work("link.txt"));

        QTest::newRow("the source itself")
            << work("raw.txt") << work("raw.txt")
            << work("raw.txt") + " is the file being read: choose another name";
        QTest::newRow("the source by another path")
            << work("raw.txt") << dir + "/sub/../raw.txt"
            << dir + "/sub/../raw.txt is the file being read: choose another name";
        QTest::newRow("a link to the source")
            << work("raw.txt") << work("link.txt")
            << work("link.txt") + " is a symbolic link to " + work("raw.txt") +
                   ": a link is never written through; name the file itself";
        QTest::newRow("its recipe over the source")
            << work("p.recipe.txt") << work("p.txt")
            << work("p.recipe.txt") + " is the file being read: choose another name";
        QTest::newRow("another survey from the instrument")
            << work("raw.txt") << work("other raw.txt")
            << work("other raw.txt") +
                   " is a survey (it holds readings and has no recipe beside it): a survey "
                   "from the instrument is never written over; choose another name";
        writeFile(work("notes.txt"), "a note\r\n");
        QTest::newRow("some other file")
            << work("raw.txt") << work("notes.txt")
            << work("notes.txt") + " already exists and is not a processed survey "
                                   "(there is no notes.recipe.txt beside it): "
                                   "choose another name";
        // An empty output name is refused before any file is looked at.
        QTest::newRow("no name") << work("raw.txt") << QString() << "No output file given";
        // done.txt has a recipe beside it, so writing over it is allowed and the row has no
        // message.
        QTest::newRow("a processed survey") << work("raw.txt") << work("done.txt") << QString();
        QTest::newRow("a new file") << work("raw.txt") << work("new.txt") << QString();
    }

    void refusals()
    {
        QFETCH(QString, source);
        QFETCH(QString, output);
        QFETCH(QString, message);
        const ProcessedSurvey p(wholeSurvey(), 1, Recipe(), source);
        // The static check gives the same text that write() reports, so a caller can ask before
        // writing.
        QCOMPARE(ProcessedSurvey::refusal(output, source), message);
        if (message.isEmpty())
            return;
        // For a missing output, readFile gives the marker text both before and after, so the p.txt
        // row also checks that no file is created.
        const QByteArray before = output.isEmpty() ? QByteArray() : readFile(output);
        const ProcessedSurvey::Outcome o = p.write(output);
        QCOMPARE(o.message, message);
        if (!output.isEmpty())
            QCOMPARE(readFile(output), before);
    }

    void writesSurveyAndRecipe()
    {
        const QString dir = work(QStringLiteral("pair"));
        QDir().mkpath(dir);
        const ProcessedSurvey p(wholeSurvey(), 2, recipeOf("despike 1 3\nadd 0.5"),
                                work("Imaging 1Jan26 10-00-00.txt"));
        const ProcessedSurvey::Outcome o = p.write(dir + "/clean.txt");
        QVERIFY2(o.ok(), qPrintable(o.message));
        // Exactly the survey and its recipe remain: the recipe takes the output's base name with
        // .recipe.txt, and no temporary file is left.
        QCOMPARE(filesIn(dir), (QStringList{"clean.recipe.txt", "clean.txt"}));
        QCOMPARE(readFile(dir + "/clean.txt"), p.surveyBytes());
        // The recipe starts with a comment line naming only the source's file name (not its
        // folder) and the slot, then one step per line, each ended by CR LF.
        QCOMPARE(readFile(dir + "/clean.recipe.txt"),
                 QByteArray(
                     "# Processed from Imaging 1Jan26 10-00-00.txt in slot 2\r\ndespike 1 3\r\nadd 0.5\r\n"));
    }

    // A write that fails (a missing folder, or a disk that fills up while the data is
    // flushed) leaves whatever was there as it was, and no stray files.
    void failedWriteKeepsExistingFiles()
    {
        const QString dir = work(QStringLiteral("keep"));
        QDir().mkpath(dir);
        const QString out = dir + "/out.txt";
        // A first, successful write makes the files that the failing write must leave alone.
        const ProcessedSurvey first(wholeSurvey(), 1, recipeOf("add 1"), work("raw.txt"));
        QVERIFY(first.write(out).ok());
        const QByteArray survey = readFile(out), recipe = readFile(dir + "/out.recipe.txt");

        const ProcessedSurvey second(awkwardSurvey(), 1, recipeOf("multiply 2"), work("raw.txt"));
        {
            // 4096 bytes is far below the 128 lines the second survey needs, so the write fails
            // part way; the braces end the limit before the files are read back.
            const FileSizeLimit limit(4096);
            const ProcessedSurvey::Outcome o = second.write(out);
            QVERIFY(!o.ok());
            // A failure carries both an error value and a message ending in the output path.
            QVERIFY(o.error.isError());
            QVERIFY2(o.message.endsWith(": " + out), qPrintable(o.message));
        }
        // Survey and recipe keep their first contents, and the folder holds no other file.
        QCOMPARE(readFile(out), survey);
        QCOMPARE(readFile(dir + "/out.recipe.txt"), recipe);
        QCOMPARE(filesIn(dir), (QStringList{"out.recipe.txt", "out.txt"}));

        // A missing folder is reported as PathNotFound, and write() does not create it.
        const ProcessedSurvey::Outcome missing = second.write(dir + "/none/out.txt");
        QCOMPARE(missing.error.code, int(PathNotFound));
        QCOMPARE(missing.message, "Path not found: " + dir + "/none/out.txt");
        QVERIFY(!QFileInfo::exists(dir + "/none"));
    }
};

QUORVANE_TEST_MAIN_CORE(tst_ProcessedSurvey)
#include "tst_processedsurvey.moc"
