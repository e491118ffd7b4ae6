/*
 * Tests the stats and process commands of the command-line tool by running its executable and
 * checking exit status, both output streams and the files left behind. Inputs go into the test
 * environment's work folder through writeFile() and work(); readFile() reads results back, and
 * SurveyReader reads a processed survey so its values can be checked cell by cell. runCli() can
 * cap the size of any file the tool writes, which the last test uses to make a write fail
 * part-way. Most inputs are kSpiked, a 3 by 3 block whose middle reading stands far above its
 * neighbours.
 */
#include "surveyreader.h"
#include "testenv.h"

#include <QProcess>
#include <QTest>

#include <sys/resource.h>

#include <csignal>

namespace {

struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// fileSizeLimit > 0 makes every write beyond that many bytes fail in the tool, as a full
// disk would.
Run runCli(const QStringList &args, rlim_t fileSizeLimit = 0)
{
    QProcess p;
    // The modifier runs in the child before the tool starts, so only the tool gets the limit.
    if (fileSizeLimit > 0)
        p.setChildProcessModifier([fileSizeLimit] {
            // Ignoring SIGXFSZ makes an oversized write fail with an error the tool can report,
            // instead of the signal ending the process.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit r{};
            // Only the soft limit is lowered; the hard limit read by getrlimit stays as it was.
            getrlimit(RLIMIT_FSIZE, &r);
            r.rlim_cur = fileSizeLimit;
            setrlimit(RLIMIT_FSIZE, &r);
        });
    p.start(builtPath(QUORVANE_CLI), args);
    Run r;
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QString work(const QString &name)
{
    return QDir(TestEnvironment::instance()->workDir()).filePath(name);
}

QString writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(work(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
    // fileName() is already the full work-folder path given to QFile.
    return f.fileName();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // "<missing>" lets before-and-after comparisons hold when the file does not exist at all.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A 3 by 3 block with a spike in its middle, in the top left corner of the survey.
const QByteArray kSpiked = "10,12,11\r\n11,100,12\r\n12,11,10\r\n";

} // namespace

class tst_CliAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void stats_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("output");

        // The empty field is no reading, leaving 1, 2, 3, 4, 10: mean 4, median 3, sd sqrt(50/4)
        // from deviations -3, -2, -1, 0, 6. p1 interpolates at position 0.01*4, giving 1.04; p95
        // is 4 + 0.8*6 = 8.8. Three bins of width 3 from 1 to 10 hold 3, 1 and 1.
        QTest::newRow("five readings, three bins")
            << QByteArray("1,2,3\r\n4,,10\r\n") << QStringList{"--bins", "3"}
            << QByteArray(
                   "readings 5\nmin 1\nmax 10\nmean 4\nsd 3.53553390593274\nmedian 3\np1 1.04\np5 1.2\n"
                   "p25 2\np75 4\np95 8.8\np99 9.76\nbin 1 4 3\nbin 4 7 1\nbin 7 10 1\n");
        // 5130 and 513 are expected as 10 and 1 in slot 0.
        QTest::newRow("slot 0 unpacks")
            << QByteArray("5130,513\r\n") << QStringList{"--slot", "0", "--bins", "1"}
            << QByteArray("readings 2\nmin 1\nmax 10\nmean 5.5\nsd 6.36396103067893\n"
                          "median 5.5\np1 1.09\np5 1.45\np25 3.25\np75 7.75\np95 9.55\n"
                          "p99 9.91\nbin 1 10 2\n");
        // The 0 is not counted, leaving only 7; with one reading the sd is printed as "-".
        QTest::newRow("one reading has no spread")
            << QByteArray("0,7\r\n") << QStringList{"--bins", "1"}
            << QByteArray("readings 1\nmin 7\nmax 7\nmean 7\nsd -\nmedian 7\np1 7\np5 7\np25 7\n"
                          "p75 7\np95 7\np99 7\nbin 7 7 1\n");
        // Zeros and empty fields only: the report is the count alone.
        QTest::newRow("no readings") << QByteArray("0,0\r\n,,\r\n") << QStringList()
                                     << QByteArray("readings 0\n");
    }

    void stats()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, options);
        QFETCH(QByteArray, output);
        const Run r = runCli(QStringList{"stats", writeFile("stats.txt", bytes)} + options);
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, output);
    }

    void statsHasFiftyBinsByDefault()
    {
        const Run r = runCli({"stats", writeFile("stats.txt", kSpiked)});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out.count("\nbin "), 50);
        // 50 bins span 10 to 100 in steps of 1.8, so the last one starts at 98.2 and holds only
        // the spike.
        QVERIFY(r.out.endsWith("\nbin 98.2 100 1\n"));
    }

    void statsFailures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("errorStart");
        QTest::newRow("missing file") << QStringList{"stats", work("none.txt")}
                                      << ("File not found: " + work("none.txt") + "\n").toUtf8();
        // The file does not exist here, yet the bins and slot messages are expected, so options
        // are checked before the file is read.
        QTest::newRow("bins") << QStringList{"stats", work("none.txt"), "--bins", "0"}
                              << QByteArray("quorvane-cli stats: the bins are a number from 1 to 10000\n");
        QTest::newRow("slot") << QStringList{"stats", work("none.txt"), "--slot", "4"}
                              << QByteArray("quorvane-cli stats: the slot is a number from 0 to 3\n");
    }

    void statsFailures()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, errorStart);
        const Run r = runCli(args);
        QCOMPARE(r.status, 2);
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(r.err.startsWith(errorStart), r.err.constData());
    }

    // Recipe steps run first, then each --step in order; the survey and its recipe are
    // written, and the survey reads back as the processed readings.
    void processWritesSurveyAndRecipe()
    {
        const QString in = writeFile("spiked.txt", kSpiked);
        const QString recipe = writeFile("clean.recipe.in", "# spikes first\r\ndespike 1 3\r\n");
        const QString out = work("clean.txt");
        // --step add 0.5 comes before --recipe on the command line but runs after the recipe's
        // despike.
        const Run r = runCli({"process", in, "-o", out, "--slot", "1", "--step", "add 0.5", "--recipe",
                              recipe, "--step", "multiply 2"});
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.status, 0);
        // Only the nine cells of the block count as readings; the zeros around it are left alone.
        QCOMPARE(r.out, ("despike 1 3: 1 reading replaced by their window median\n"
                         "add 0.5: 0.5 added to 9 readings\n"
                         "multiply 2: 9 readings multiplied by 2\n"
                         "wrote " +
                         out + " and " + work("clean.recipe.txt") + "\n")
                            .toUtf8());
        // The written recipe drops the input recipe's comment for a header naming the input file
        // and slot, and uses CRLF line ends.
        QCOMPARE(
            readFile(work("clean.recipe.txt")),
            QByteArray("# Processed from spiked.txt in slot 1\r\ndespike 1 3\r\nadd 0.5\r\nmultiply 2\r\n"));

        SurveyGrid g;
        SurveyReader reader(g, 1);
        QCOMPARE(reader.readAll(out), SurveyReader::Status::Finished);
        // Despike puts the block's median 11 in the middle: (11 + 0.5) * 2 = 23; a corner 10
        // becomes 21 and a 12 becomes 25.
        const double expected[3][3] = {{21, 25, 23}, {23, 23, 25}, {25, 23, 21}};
        // Every cell outside the block must still read 0 after processing.
        for (int v = 0; v < 129; ++v)
            for (int h = 0; h < 129; ++h)
                QCOMPARE(g.at(v, h), v < 3 && h < 3 ? expected[v][h] : 0.0);
    }

    // Slot 0, the default, unpacks the download's readings; the result keeps its fractions
    // and reads back in slot 0 as written.
    void processSlotZeroKeepsEveryReading()
    {
        const QString in = writeFile("packed.txt", "5130,513,3\r\n"); // 10, 1, 3
        const QString out = work("packed-out.txt");
        const Run r = runCli({"process", in, "-o", out, "--step", "multiply 0.5"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, ("multiply 0.5: 3 readings multiplied by 0.5\nwrote " + out + " and " +
                         work("packed-out.recipe.txt") + "\n")
                            .toUtf8());
        // Fields are padded to width 6; 5, 0.5 and 1.5 are half of 10, 1 and 3, with the fractions
        // kept.
        QVERIFY(readFile(out).startsWith("     5,   0.5,   1.5,     0,"));
        const Run back = runCli({"read", out});
        // Reading the result back in slot 0 must give 5, 0.5 and 1.5 again.
        QVERIFY2(back.out.contains("\n5,0.5,1.5,0,"), back.out.constData());
    }

    // Nothing is written on any of these, and an existing output stays as it was.
    // Every step, by its text form, with its help line; then a block form works end to end.
    void processListsSteps()
    {
        const Run r = runCli({"process", "--list-steps"});
        QCOMPARE(r.status, 0);
        const QString out = QString::fromUtf8(r.out);
        // Each text form must open a help line: two spaces, the form, then a space.
        for (const char *form : {"clip LOW HIGH", "clip-percentile P", "despike R K", "destripe rows|columns median|mean [T]",
                                 "highpass R", "lowpass R", "destagger rows|columns K", "multiply F", "add C",
                                 "zmt rows|columns median|mean [T]", "deslope rows|columns", "detrend plane",
                                 "gaussian S", "notch rows|columns F [W]"})
            QVERIFY2(out.contains(QStringLiteral("\n  ") + QLatin1String(form) + QLatin1Char(' ')) ||
                         out.startsWith(QStringLiteral("  ") + QLatin1String(form) + QLatin1Char(' ')),
                     form);
        // No help line may run past 100 characters.
        for (const QString &line : out.trimmed().split(QLatin1Char('\n')))
            QVERIFY2(line.size() <= 100, qPrintable(line));

        const QString in = writeFile("spiked.txt", kSpiked);
        const QString outPath = work("mended.txt");
        // Both outputs are removed first, so the checks below see only files made by this run.
        QFile::remove(outPath);
        QFile::remove(work("mended.recipe.txt"));
        // "in 0-0 0-127" limits the add to part of the survey, and the recipe keeps the step in
        // that text form.
        const Run mended = runCli({"process", in, "-o", outPath, "--step", "add 2 in 0-0 0-127"});
        QCOMPARE(mended.status, 0);
        QVERIFY2(mended.out.startsWith("add 2 in 0-0 0-127: 2 added to "), mended.out.constData());
        QVERIFY(readFile(work("mended.recipe.txt")).contains("add 2 in 0-0 0-127\r\n"));
    }

    void processRefusals_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("message"); // %1 is the input, %2 the output

        QTest::newRow("output is the input") << QStringList{"--step", "add 1"} << "spiked.txt"
                                             << "%1 is the file being read: choose another name";
        QTest::newRow("output is a survey from the instrument")
            << QStringList{"--step", "add 1"} << "Imaging 1Jan26 10-00-00.txt"
            << "%2 is a survey (it holds readings and has no recipe beside it): a survey from the "
               "instrument is never written over; choose another name";
        QTest::newRow("bad step") << QStringList{"--step", "add 1", "--step", "lowpass 11"} << "new.txt"
                                  << "lowpass: R must be a whole number from 1 to 10, not \"11\"";
        QTest::newRow("bad recipe") << QStringList{"--recipe", "bad.recipe.in"} << "new.txt"
                                    << work("bad.recipe.in") +
                                           ", line 2: unknown step \"smooth\": a step is one of "
                                           "clip, clip-percentile, despike, destripe, highpass, "
                                           "lowpass, destagger, multiply, add, zmt, deslope, detrend, "
                                           "gaussian, notch";
        QTest::newRow("missing recipe") << QStringList{"--recipe", "none.recipe.in"} << "new.txt"
                                        << "File not found: " + work("none.recipe.in");
        // 1001 steps, one more than a recipe may hold.
        QStringList many;
        for (int i = 0; i < 1001; ++i)
            many << "--step" << "add 1";
        QTest::newRow("too many steps") << many << "new.txt"
                                        << "too many steps: 1001 given, a recipe holds at most 1000";
        // 10 * 1e300 * 1e300 overflows in the first cell, while zeros do not, so V 0, H 0 is
        // named; the step is echoed as 1E+300.
        QTest::newRow("a result too large")
            << QStringList{"--step", "multiply 1e300", "--step", "multiply 1e300"} << "new.txt"
            << "multiply 1E+300: a result is too large for a number (V 0, H 0)";
    }

    void processRefusals()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, output);
        QFETCH(QString, message);
        const QString in = writeFile("spiked.txt", kSpiked);
        // A survey with an instrument-style name and no recipe beside it must never be written
        // over.
        writeFile("Imaging 1Jan26 10-00-00.txt", kSpiked);
        writeFile("bad.recipe.in", "despike 1 3\nsmooth 2\n");
        QFile::remove(work("new.txt"));
        // Only the recipe names end in ".in"; they are turned into work-folder paths.
        for (QString &o : options)
            if (o.endsWith(QLatin1String(".in")))
                o = work(o);
        const QString out = work(output);
        // Captured so the check below shows that a refused run left any existing output byte for
        // byte as it was.
        const QByteArray before = readFile(out);

        const Run r = runCli(QStringList{"process", in, "-o", out} + options);
        QCOMPARE(r.status, 2);
        QCOMPARE(QString::fromUtf8(r.err), message.replace("%1", in).replace("%2", out) + '\n');
        QCOMPARE(readFile(out), before);
        // No recipe may appear beside any of the three possible outputs.
        QVERIFY(!QFileInfo::exists(work("spiked.recipe.txt")));
        QVERIFY(!QFileInfo::exists(work("new.recipe.txt")));
        QVERIFY(!QFileInfo::exists(work("Imaging 1Jan26 10-00-00.recipe.txt")));
    }

    void processUnreadableSurvey()
    {
        const Run r = runCli({"process", work("gone.txt"), "-o", work("new.txt"), "--step", "add 1"});
        QCOMPARE(r.status, 2);
        QCOMPARE(r.err, ("File not found: " + work("gone.txt") + "\n").toUtf8());
        QVERIFY(!QFileInfo::exists(work("new.txt")));
    }

    // A write that fails part-way (the disk fills up) keeps the processed survey and the recipe
    // that were there, and leaves no stray file.
    void processFailedWriteKeepsExistingOutput()
    {
        QDir(work("keep")).removeRecursively();
        QDir().mkpath(work("keep"));
        const QString in = writeFile("spiked.txt", kSpiked);
        const QString out = work("keep/out.txt");
        // A first, unlimited run makes the outputs that the failing run must leave alone.
        QCOMPARE(runCli({"process", in, "-o", out, "--step", "add 1"}).status, 0);
        const QByteArray survey = readFile(out), recipe = readFile(work("keep/out.recipe.txt"));

        // 129 rows of 129 padded fields far exceed 4096 bytes, so writing the survey fails
        // part-way.
        const Run r = runCli({"process", in, "-o", out, "--step", "multiply 3"}, 4096);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.endsWith(": " + out.toUtf8() + "\n"), r.err.constData());
        QCOMPARE(readFile(out), survey);
        QCOMPARE(readFile(work("keep/out.recipe.txt")), recipe);
        // Hidden entries are listed too, so a leftover temporary file would show here.
        QCOMPARE(QDir(work("keep")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"out.recipe.txt", "out.txt"}));
    }
};

QUORVANE_TEST_MAIN_CORE(tst_CliAnalysis)
#include "tst_cli_analysis.moc"
