/*
 * Tests the command-line tool by running its built executable as a child process and checking exit
 * status, standard output and standard error. runCli() starts it and collects a Run; writeFile()
 * places input in the current folder, where rows of one test reuse the same file name;
 * expectedOutput() builds the whole text the read command prints. The cases cover read output per
 * slot, refusals of missing, odd or overflowing inputs, usage and help texts, each command named
 * by --help, and behaviour when the command plugin cannot be found. Success is status 0; each
 * refusal checked here is status 2 with nothing on standard output.
 */
#include "surveyreader.h"
#include "testenv.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

namespace {

// Status stays -1 when the tool did not finish normally, a value no test expects, so a hang or
// crash fails the comparison.
struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run runCli(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(builtPath(QUORVANE_CLI), args);
    Run r;
    // A run longer than 30 seconds or ended by a signal gives an empty Run with no output read.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QString writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    // A failed open or short write aborts the whole test program with qFatal, since every later
    // check would read a wrong input.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
    return QFileInfo(f).absoluteFilePath();
}

// The expected output: the extent line, then 129 rows of which the first few are given
// (as their leading texts) and the rest are zeros.
QByteArray expectedOutput(const QByteArray &extent, const QList<QByteArrayList> &rows)
{
    // Example: expectedOutput("H 0 1 V 0 1", {{"1.5"}}) gives the extent line, then "1.5" followed
    // by 128 zeros, then 128 lines of 129 zeros.
    QByteArray out = "extent " + extent + '\n';
    for (int v = 0; v < 129; ++v) {
        // Rows past those given start empty and are padded like the rest; a given row longer than
        // 129 fields is kept as it is.
        QByteArrayList row = v < rows.size() ? rows[v] : QByteArrayList();
        while (row.size() < 129)
            row << "0";
        out += row.join(',') + '\n';
    }
    return out;
}

} // namespace

class tst_Cli : public QObject
{
    Q_OBJECT

private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("output");

        // The second line opens with an empty field, so 7 lands in column 1 of row 1; "\n" and
        // "\r\n" line ends are both accepted.
        QTest::newRow("slot 1") << QByteArray("1.5,2.5,-5\n,7\r\n") << QStringList{"--slot", "1"}
                                << expectedOutput("H 0 1 V 0 1", {{"1.5", "2.5", "-5"}, {"0", "7"}});
        // As the main window reads a file at start.
        QTest::newRow("slot 0 by default") << QByteArray("1.5,2.5,-5,5130,1024\r\n") << QStringList()
                                           << expectedOutput("H 0 3 V 0 0", {{"2", "2", "507", "10", "0"}});
        // Slot 0 is expected to give 2 for 1.5 and 2.5, 507 for -5, 10 for 5130 and 0 for 1024,
        // the same as the row with no --slot.
        QTest::newRow("slot 0 unpacks")
            << QByteArray("1.5,2.5,-5,5130,1024\r\n") << QStringList{"--slot", "0"}
            << expectedOutput("H 0 3 V 0 0", {{"2", "2", "507", "10", "0"}});
        // 128 newlines then 128 commas put the 3 in row 128, column 128, the last cell of the 129
        // by 129 grid.
        QTest::newRow("reading at 128") << QByteArray(128, '\n') + QByteArray(128, ',') + "3" << QStringList()
                                        << expectedOutput("H 128 128 V 128 128", [] {
                                               QList<QByteArrayList> rows(129);
                                               // Row 128 is 128 zeros followed by the 3.
                                               rows[128] = QByteArrayList(128, "0") << "3";
                                               return rows;
                                           }());
        // An empty file is no error: all 129 rows are zeros.
        QTest::newRow("empty file") << QByteArray() << QStringList{"--slot", "2"}
                                    << expectedOutput("H 128 0 V 128 0", {});
    }

    void read()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, options);
        QFETCH(QByteArray, output);
        const QString path = writeFile(QStringLiteral("survey.txt"), bytes);
        const Run r = runCli(QStringList{"read", path} + options);
        // Standard error is compared first so a failing run shows the tool's message in the test
        // log.
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, output);
    }

    void slotBeforeFile()
    {
        // The same value as in the slot 0 rows, with --slot placed before the file name.
        const QString path = writeFile(QStringLiteral("survey.txt"), "5130");
        const Run r = runCli({"read", "--slot", "0", path});
        QCOMPARE(r.status, 0);
        // Only the start is checked: 5130 read in slot 0 becomes 10 in row 0, column 0.
        QVERIFY(r.out.startsWith("extent H 0 0 V 0 0\n10,0,"));
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // written to the file unless null
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("message");

        const QString work = TestEnvironment::instance()->workDir();
        QDir(work).mkpath(QStringLiteral("afolder"));
        // A null bytes value means no file is written, so these paths do not exist when the tool
        // runs.
        QTest::newRow("missing file") << QByteArray() << work + "/missing.txt" << QStringList()
                                      << ("File not found: " + work + "/missing.txt\n").toUtf8();
        QTest::newRow("missing folder") << QByteArray() << work + "/none/x.txt" << QStringList()
                                        << ("Path not found: " + work + "/none/x.txt\n").toUtf8();
        // afolder was made by mkpath above, so the tool is given a directory where a file is
        // expected.
        QTest::newRow("folder") << QByteArray() << work + "/afolder" << QStringList()
                                << ("Path/File access error: " + work + "/afolder\n").toUtf8();
#ifdef Q_OS_LINUX
        // Refused at once: a FIFO without a writer would hang the open, a device such as
        // /dev/zero never ends.
        const QString fifo = work + "/survey.fifo";
        QFile::remove(fifo);
        // When the FIFO cannot be made, that row is left out rather than failing.
        if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0)
            QTest::newRow("FIFO") << QByteArray() << fifo << QStringList()
                                  << ("Path/File access error (not a regular file): " + fifo + "\n").toUtf8();
        // /dev/full is used when /dev/zero does not exist.
        const QString endless = QFileInfo::exists(QStringLiteral("/dev/zero")) ? QStringLiteral("/dev/zero")
                                                                               : QStringLiteral("/dev/full");
        QTest::newRow("endless device")
            << QByteArray() << endless << QStringList()
            << ("Path/File access error (not a regular file): " + endless + "\n").toUtf8();
#endif
        // These rows write big.txt relative to the current folder; the expected message comes from
        // SurveyReader::overflowText, so it follows that function's wording.
        QTest::newRow("overflow in slot 0")
            << QByteArray("1,20000000\r\n") << QStringLiteral("big.txt") << QStringList{"--slot", "0"}
            << (SurveyReader::overflowText(QStringLiteral("20000000")) + '\n').toUtf8();
        QTest::newRow("overflow of a double")
            << QByteArray("1,1E999\r\n") << QStringLiteral("big.txt") << QStringList()
            << (SurveyReader::overflowText(QStringLiteral("1E999")) + '\n').toUtf8();
    }

    void failures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, path);
        QFETCH(QStringList, options);
        QFETCH(QByteArray, message);
        // QByteArray() rows are null; an empty but non-null value would still create an empty
        // file.
        if (!bytes.isNull())
            writeFile(path, bytes);
        const Run r = runCli(QStringList{"read", path} + options);
        // Each failure row expects status 2, nothing on standard output, and exactly the message
        // on standard error.
        QCOMPARE(r.status, 2);
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(r.err, message);
    }

#ifdef Q_OS_LINUX
    // The stream to play is read like any other file: a FIFO or an endless device is refused at
    // once, before the serial device is touched.
    void sendRefusesWhatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("path");
        const QString fifo = TestEnvironment::instance()->workDir() + "/stream.fifo";
        QFile::remove(fifo);
        if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0)
            QTest::newRow("FIFO") << fifo;
        QTest::newRow("endless device") << QStringLiteral("/dev/zero");
    }

    void sendRefusesWhatIsNoRegularFile()
    {
        QFETCH(QString, path);
        // Only the start and the phrase "not a regular file" are fixed, so the rest of the error
        // wording may vary.
        const Run r = runCli({"send", path, "--device", "/dev/null"});
        QCOMPARE(r.status, 2);
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(r.err.startsWith(("quorvane-cli: cannot read " + path + ": ").toUtf8()) &&
                     r.err.contains("not a regular file"),
                 r.err.constData());
    }
#endif

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("mentions"); // in stdout when status 0, else in stderr

        QTest::newRow("--help") << QStringList{"--help"} << 0 << QByteArray("read FILE [--slot N]");
        QTest::newRow("read --help") << QStringList{"read", "--help"} << 0
                                     << QByteArray("extent H <dataMinHz>");
        QTest::newRow("nothing") << QStringList() << 2 << QByteArray("Usage: quorvane-cli COMMAND");
        QTest::newRow("help read") << QStringList{"help", "read"} << 0 << QByteArray("extent H <dataMinHz>");
        // --help wins even at the end of an otherwise complete read command line.
        QTest::newRow("--help after other arguments") << QStringList{"read", "x.txt", "--slot", "1", "--help"}
                                                      << 0 << QByteArray("extent H <dataMinHz>");
        QTest::newRow("--version") << QStringList{"--version"} << 0
                                   << QByteArray("quorvane-cli (Quorvane) " QUORVANE_VERSION "\n");
        QTest::newRow("unknown option")
            << QStringList{"--frob"} << 2 << QByteArray("unknown option '--frob'");
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << QByteArray("unknown command");
        QTest::newRow("stats --help")
            << QStringList{"stats", "--help"} << 0 << QByteArray("  bin LOW HIGH COUNT\n");
        QTest::newRow("process --help")
            << QStringList{"process", "--help"} << 0 << QByteArray("  clip LOW HIGH ");
        QTest::newRow("no file") << QStringList{"read"} << 2 << QByteArray("no FILE given");
        // Slot 4 and slot "one" both give the 0-to-3 range message; a missing value has its own
        // message.
        QTest::newRow("slot out of range")
            << QStringList{"read", "x.txt", "--slot", "4"} << 2 << QByteArray("0 to 3");
        QTest::newRow("slot not a number")
            << QStringList{"read", "x.txt", "--slot", "one"} << 2 << QByteArray("0 to 3");
        QTest::newRow("slot without value")
            << QStringList{"read", "x.txt", "--slot"} << 2 << QByteArray("--slot needs a number");
        QTest::newRow("two files") << QStringList{"read", "x.txt", "y.txt"} << 2 << QByteArray("unexpected");
        QTest::newRow("unknown option of read")
            << QStringList{"read", "x.txt", "--slots", "1"} << 2 << QByteArray("unknown option '--slots'");
    }

    void usage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QByteArray, mentions);
        const Run r = runCli(args);
        QCOMPARE(r.status, status);
        // Both streams are printed on failure so the log shows what the tool actually said.
        QVERIFY2((status == 0 ? r.out : r.err).contains(mentions), (r.out + r.err).constData());
        // A refused run must print nothing to standard output.
        if (status != 0)
            QCOMPARE(r.out, QByteArray());
    }

    // A mistyped command or option gets a short pointer to the help, not the whole usage,
    // with whatever it holds of control characters shown escaped.
    void shortHintForUnknownCommand()
    {
        // The third argument holds an escape control character between "a" and "[2Jb".
        for (const QStringList &args :
             {QStringList{"bogus"}, QStringList{"--bogus"}, QStringList{"a\x1b[2Jb"}}) {
            const Run r = runCli(args);
            QCOMPARE(r.status, 2);
            QCOMPARE(r.out, QByteArray());
            // Exactly two lines: the complaint and the pointer to --help, nothing of the full
            // usage.
            QCOMPARE(r.err.count('\n'), 2);
            QVERIFY2(r.err.endsWith("\nTry 'quorvane-cli --help' for the list of commands.\n"),
                     r.err.constData());
            // The raw escape byte must not appear; the check below expects it written out as the
            // four characters "\x1b".
            QVERIFY(!r.err.contains('\x1b'));
        }
        QVERIFY(runCli({"a\x1b[2Jb"}).err.startsWith("quorvane-cli: unknown command 'a\\x1b[2Jb'\n"));
    }

    // Whatever the command list names answers --help and --version, and refuses an option
    // it does not know with a usage message.
    void everyListedCommand()
    {
        const Run list = runCli({"--help"});
        QCOMPARE(list.status, 0);
        // The listing begins at "Commands:"; that header line is dropped by mid(1) below.
        const QByteArray listing = list.out.mid(list.out.indexOf("Commands:\n"));
        QStringList names;
        // Reading stops at the first empty line, which ends the command list.
        for (const QByteArray &line : listing.split('\n').mid(1)) {
            if (line.isEmpty())
                break;
            // Only lines indented by exactly two spaces name a command, deeper continuation lines
            // are skipped; the name runs up to the next space.
            if (line.startsWith("  ") && line.at(2) != ' ')
                names << QString::fromUtf8(line.mid(2, line.indexOf(' ', 2) - 2));
        }
        // At least five names, read and send among them, show that the listing was parsed at all.
        QVERIFY2(names.size() >= 5 && names.contains("read") && names.contains("send"),
                 qPrintable(names.join(',')));

        for (const QString &name : std::as_const(names)) {
            const Run help = runCli({name, "--help"});
            QCOMPARE(help.status, 0);
            QVERIFY2(help.out.startsWith(("Usage: quorvane-cli " + name + ' ').toUtf8()),
                     help.out.constData());
            QVERIFY(help.out.contains("--version  output version information and exit"));
            QCOMPARE(help.err, QByteArray());

            // -h must print the very same text as --help.
            const Run version = runCli({name, "-h"});
            QCOMPARE(version.status, 0);
            QCOMPARE(version.out, help.out);
            QCOMPARE(runCli({name, "--version"}).out,
                     QByteArray("quorvane-cli (Quorvane) " QUORVANE_VERSION "\n"));

            // The file argument and the "1" are there so that the unknown option, not a missing
            // argument, is what gets refused.
            const Run wrong = runCli({name, "x.txt", "--no-such-option", "1"});
            QVERIFY2(wrong.status == 2, qPrintable(name));
            QCOMPARE(wrong.out, QByteArray());
            // "sage" matches both "Usage" and "usage".
            QVERIFY2(wrong.err.contains("--no-such-option") && wrong.err.contains("sage"),
                     wrong.err.constData());
            // --help gives the whole text, exit status included: whatever a usage error
            // shows of it is there too.
            QVERIFY2(help.out.contains("status"), help.out.constData());
            // Whatever a usage error shows after its first blank line, trimmed, must appear word
            // for word in the full help text.
            const qsizetype gap = wrong.err.indexOf("\n\n");
            if (gap >= 0)
                QVERIFY2(help.out.contains(wrong.err.mid(gap + 2).trimmed()), wrong.err.constData());
        }
    }

    // Without the command plugin the plain commands still work; the others, their help
    // included, name the missing plugin and the folders searched, and write nothing.
    void withoutTheCommandPlugin_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("works");
        QTest::newRow("read") << QStringList{"read", "plain.txt"} << true;
        QTest::newRow("stats") << QStringList{"stats", "plain.txt"} << true;
        QTest::newRow("process") << QStringList{"process", "--list-steps"} << true;
        QTest::newRow("encode help") << QStringList{"encode", "--help"} << true;
        QTest::newRow("send help") << QStringList{"help", "send"} << true;
        QTest::newRow("--help") << QStringList{"--help"} << true;
        QTest::newRow("render --version") << QStringList{"render", "--version"} << true;
        QTest::newRow("render") << QStringList{"render", "plain.txt", "-o", "out.png"} << false;
        QTest::newRow("render --help") << QStringList{"render", "--help"} << false;
        QTest::newRow("help plot") << QStringList{"help", "plot"} << false;
        QTest::newRow("export") << QStringList{"export", "plain.txt", "-o", "out.csv"} << false;
        QTest::newRow("report") << QStringList{"report", "plain.txt", "-o", "out.pdf"} << false;
        QTest::newRow("mosaic") << QStringList{"mosaic", "site.qvsite", "-o", "out.csv"} << false;
        QTest::newRow("profile") << QStringList{"profile", "plain.txt", "--row", "0"} << false;
        QTest::newRow("plot") << QStringList{"plot", "plain.txt", "-o", "out.svg", "--view", "relief"}
                              << false;
        QTest::newRow("contour") << QStringList{"contour",     "plain.txt",  "-o",
                                                "out.geojson", "--interval", "1"}
                                 << false;
        QTest::newRow("send") << QStringList{"send", "plain.txt", "--device", "/dev/null"} << false;
    }

    void withoutTheCommandPlugin()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, works);
        // Written before the folder listing is taken, so it does not count as something the tool
        // wrote.
        writeFile(QStringLiteral("plain.txt"), "1.5,2.5\n3.5,4.5\n");
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Pointing the plugin search at an empty temporary folder makes the plugin impossible to
        // find there.
        env.insert(QStringLiteral("QUORVANE_PLUGIN_PATH"), empty.path());
        // Hidden entries count too, so a dot-file left behind would also fail the check.
        const QStringList before = QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const Run r = runCli(args, env);
        // The working folder must list the same entries after the run, whether the command worked
        // or was refused.
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        if (works) {
            QVERIFY2(r.status == 0 && !r.out.isEmpty(), r.err.constData());
            QCOMPARE(r.err, QByteArray());
            return;
        }
        QCOMPARE(r.status, 2);
        QCOMPARE(r.out, QByteArray());
        // For "help X" the command named in the message is X, not "help".
        const QString command = args.first() == QLatin1String("help") ? args.at(1) : args.first();
        // The message must name the plugin and the empty folder, showing the search looked there.
        QVERIFY2(r.err.contains(
                     ("The command " + command + " needs the plugin quorvane-cli-commands.so").toUtf8()) &&
                     r.err.contains(empty.path().toUtf8()),
                 r.err.constData());
    }
};

QUORVANE_TEST_MAIN_CORE(tst_Cli)
#include "tst_cli.moc"
