#include "fakeclock.h"
#include "settingsfiles.h"
#include "settingsstore.h"
#include "shellfakes.h"
#include "testenv.h"

#include <QTest>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

using namespace SettingsFiles;

class tst_SettingsFiles : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so session changes made by one test do not reach the next.
    void init() { resetSession(); }

    void saveDefaultsWritesTheEightLinesOfAFirstStart()
    {
        ScopedWorkDir dir;
        SessionState &s = Global::state();
        // Both slots hold `kNoFileSelectedYet`, as on a first start.
        for (int slot = 0; slot < 2; ++slot)
            s.slotFilePath[slot] = s.slotFileName[slot] = kNoFileSelectedYet;
        QVERIFY(!SaveDefaults(s, DrivePaths::systemDriveRoot()).isError());
        // The whole file must match the first-start bytes exactly.
        QCOMPARE(fileBytes(SettingsFileName), firstStartSettingsBytes());
        QCOMPARE(s.defaultFolder, DrivePaths::systemDriveRoot());
    }

    void saveDefaultsKeepsOnlyADriveRootInLine2_data()
    {
        QTest::addColumn<QString>("defaultFolder");
        QTest::addColumn<QString>("line2");
        const QString root = DrivePaths::systemDriveRoot();
        QTest::newRow("system root") << root << root;
        // An empty folder, a folder below a root, and a root written with a trailing separator all
        // fall back to the system drive root.
        QTest::newRow("empty") << QString() << root;
        QTest::newRow("folder below a root") << QDir::tempPath() + QStringLiteral("/SURVEYS") << root;
        QTest::newRow("root with a trailing separator left over") << QStringLiteral("/proc/") << root;
#ifdef Q_OS_LINUX
        // On Linux `/proc` is the root of its own mounted volume, so it is kept.
        QTest::newRow("root of another volume") << QStringLiteral("/proc") << QStringLiteral("/proc");
#endif
    }

    void saveDefaultsKeepsOnlyADriveRootInLine2()
    {
        QFETCH(QString, defaultFolder);
        QFETCH(QString, line2);
        ScopedWorkDir dir;
        SessionState &s = Global::state();
        s.defaultFolder = defaultFolder;
        s.activeSlot = 1;
        s.slotFilePath = {QStringLiteral("/data/a.txt"), QStringLiteral("/data/b.txt")};
        s.slotFileName = {QStringLiteral("a.txt"), QStringLiteral("b.txt")};
        QVERIFY(!SaveDefaults(s, QString()).isError());
        const QStringList lines = decodeLines(fileBytes(SettingsFileName));
        QCOMPARE(lines, (QStringList{QStringLiteral("&h0"), line2, QString(), QStringLiteral("/data/a.txt"),
                                     QStringLiteral("a.txt"), QStringLiteral("/data/b.txt"),
                                     QStringLiteral("b.txt"), QStringLiteral(" 1 ")}));
        QCOMPARE(s.defaultFolder, line2);
    }

    void settingsReaderTakesEightLinesAndIgnoresTheRest()
    {
        ScopedWorkDir dir;
        // Ten CRLF-terminated lines; the ninth and tenth must be ignored.
        writeBytes(SettingsFileName,
                   "&h0\r\n/\r\n/home/SURVEYS\r\n/p0\r\nn0\r\n/p1\r\nn1\r\n 1 \r\nextra 9\r\nextra 10\r\n");
        SettingsFileContent c;
        QVERIFY(!readSettingsFile(c).isError());
        QCOMPARE(c.defaultFolder, QStringLiteral("/"));
        QCOMPARE(c.historyEntry, QStringLiteral("/home/SURVEYS"));
        QCOMPARE(c.slotFilePath[0], QStringLiteral("/p0"));
        QCOMPARE(c.slotFileName[0], QStringLiteral("n0"));
        QCOMPARE(c.slotFilePath[1], QStringLiteral("/p1"));
        QCOMPARE(c.slotFileName[1], QStringLiteral("n1"));
        // ` 1 ` reads back as slot 1 despite the blanks.
        QCOMPARE(c.activeSlot, 1);
    }

    void settingsReaderFailures()
    {
        ScopedWorkDir dir;
        SettingsFileContent c;
        // A missing file gives `FileNotFound`; a file with only seven lines gives `InputPastEnd`.
        QCOMPARE(readSettingsFile(c).code, int(FileNotFound));
        writeBytes(SettingsFileName, "&h0\r\n/\r\n/\r\na\r\nb\r\nc\r\nd\r\n");
        QCOMPARE(readSettingsFile(c).code, InputPastEnd);
    }

    void activeSlotLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("slot");
        // Every line other than 0 or 1 (empty, letters, 7, -1) gives slot 0.
        QTest::newRow("written 0") << QStringLiteral(" 0 ") << 0;
        QTest::newRow("written 1") << QStringLiteral(" 1 ") << 1;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("not a number") << QStringLiteral("abc") << 0;
        // Only slots 0 and 1 are ever written; others would point outside the slots.
        QTest::newRow("slot never written") << QStringLiteral(" 7 ") << 0;
        QTest::newRow("negative") << QStringLiteral("-1") << 0;
    }

    void activeSlotLine()
    {
        QFETCH(QString, line);
        QFETCH(int, slot);
        QCOMPARE(activeSlotFromLine(line), slot);
    }

    void linesEndAtCrLfCrOrLf()
    {
        // CRLF, a lone CR and a lone LF each end a line, and an unterminated last line still
        // counts. A final terminator adds no empty line, while an empty line between terminators
        // is kept. Empty input gives no lines at all.
        QCOMPARE(decodeLines("a\r\nb\rc\nd"), (QStringList{"a", "b", "c", "d"}));
        QCOMPARE(decodeLines("a\r\n\r\n"), (QStringList{"a", ""}));
        QCOMPARE(decodeLines(""), QStringList());
    }

    void historyReaderDropsEmptyAndRepeatedLines()
    {
        ScopedWorkDir dir;
        // The empty line and the second of two adjacent `C:\A` lines are dropped, but the later
        // `C:\A` after `C:\B` is kept. Entries start at index 1, and the callback sees each kept
        // entry in order.
        writeBytes(HistoryFileName, "C:\\A\r\nC:\\A\r\n\r\nC:\\B\r\nC:\\A\r\n");
        QStringList accepted;
        SessionState &s = Global::state();
        QVERIFY(!readHistoryFile(s, [&](const QString &f) { accepted << f; }).isError());
        QCOMPARE(s.folderHistoryCount, 3);
        QCOMPARE(s.folderHistory[1], QStringLiteral("C:\\A"));
        QCOMPARE(s.folderHistory[2], QStringLiteral("C:\\B"));
        QCOMPARE(s.folderHistory[3], QStringLiteral("C:\\A"));
        QCOMPARE(accepted, (QStringList{"C:\\A", "C:\\B", "C:\\A"}));
    }

    void historyReaderRefusesA101stEntry_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("code");
        QTest::newRow("100 fit") << 100 << 0;
        // The 101st line makes the read fail with `SubscriptOutOfRange`, yet the first 100 are
        // still stored and passed to the callback.
        QTest::newRow("101 do not") << 101 << int(SubscriptOutOfRange);
    }

    void historyReaderRefusesA101stEntry()
    {
        QFETCH(int, lines);
        QFETCH(int, code);
        ScopedWorkDir dir;
        QByteArray bytes;
        // Builds the given number of distinct lines, so no line is dropped as a repeat.
        for (int i = 0; i < lines; ++i)
            bytes += "/surveys/" + QByteArray::number(i) + "\r\n";
        writeBytes(HistoryFileName, bytes);
        int accepted = 0;
        SessionState &s = Global::state();
        QCOMPARE(readHistoryFile(s, [&](const QString &) { ++accepted; }).code, code);
        QCOMPARE(s.folderHistoryCount, 100);
        QCOMPARE(accepted, 100);
    }

    void historyWriterSortsByCharacterCodesWithoutRepeats()
    {
        ScopedWorkDir dir;
        SessionState &s = Global::state();
        // The writer sorts by character codes: `/` comes before `C`, and uppercase `B` before
        // lowercase `a`. The repeated `C:\SURVEYS\A` is written once, and memory is rewritten to
        // the sorted four entries.
        s.folderHistory[1] = QStringLiteral("C:\\SURVEYS\\B");
        s.folderHistory[2] = QStringLiteral("C:\\SURVEYS\\A");
        s.folderHistory[3] = QStringLiteral("C:\\SURVEYS\\A");
        s.folderHistory[4] = QStringLiteral("/home/a");
        s.folderHistory[5] = QStringLiteral("/home/B");
        s.folderHistoryCount = 5;
        QStringList written;
        QVERIFY(!writeHistoryFile(s, &written).isError());
        const QStringList expected{"/home/B", "/home/a", "C:\\SURVEYS\\A", "C:\\SURVEYS\\B"};
        QCOMPARE(written, expected);
        QCOMPARE(fileBytes(HistoryFileName), encodeLines(expected));
        QCOMPARE(s.folderHistoryCount, 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(s.folderHistory[i + 1], expected.at(i));
        // What was written reads back the same.
        QVERIFY(!readHistoryFile(s).isError());
        QCOMPARE(s.folderHistoryCount, 4);
    }

    void aHistoryNotReadInThisRunKeepsTheFilesLines_data()
    {
        QTest::addColumn<bool>("readBefore");
        // A null array means no history file is written before the test.
        QTest::addColumn<QByteArray>("file"); // null: no file
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("expected"); // the file's lines afterwards
        const QByteArray two = "/f/B\r\n/f/C\r\n";
        // When the history was already read, memory holds the whole history and the file's lines
        // are replaced.
        QTest::newRow("read in this run: memory holds it all") << true << two << 0 << QStringList{"/f/A"};
        QTest::newRow("not read: the file's lines are kept")
            << false << two << 0 << QStringList{"/f/A", "/f/B", "/f/C"};
        QTest::newRow("not read, no file") << false << QByteArray() << 0 << QStringList{"/f/A"};
        QByteArray full;
        for (int i = 0; i < 100; ++i)
            full += "/g/" + QByteArray::number(i + 100) + "\r\n";
        QTest::newRow("not read, 100 lines and one more folder")
            << false << full << int(SubscriptOutOfRange) << decodeLines(full);
        QTest::newRow("not read, 101 lines") << false << full + "/g/200\r\n"
                                             << int(SubscriptOutOfRange) << decodeLines(full + "/g/200\r\n");
    }

    void aHistoryNotReadInThisRunKeepsTheFilesLines()
    {
        QFETCH(bool, readBefore);
        QFETCH(QByteArray, file);
        QFETCH(int, code);
        QFETCH(QStringList, expected);
        ScopedWorkDir dir;
        if (!file.isNull())
            writeBytes(HistoryFileName, file);
        // As after a start that stopped before the history was read, then a folder entered.
        SessionState &s = Global::state();
        s.folderHistoryRead = readBefore;
        s.folderHistory[1] = QStringLiteral("/f/A");
        s.folderHistoryCount = 1;
        QStringList written;
        const AppError e = writeHistoryFile(s, &written);
        QCOMPARE(e.code, code);
        QCOMPARE(decodeLines(fileBytes(HistoryFileName)), expected);
        // On success, the written list matches the file, memory ends on its last line and the
        // history counts as read; on failure, the file is byte-for-byte unchanged and the flag
        // stays false.
        if (code == 0) {
            QCOMPARE(written, expected);
            QCOMPARE(s.folderHistoryCount, int(expected.size()));
            QCOMPARE(s.folderHistory[s.folderHistoryCount], expected.last());
            QVERIFY(s.folderHistoryRead);
        } else {
            QCOMPARE(fileBytes(HistoryFileName), file);
            QVERIFY(!s.folderHistoryRead);
        }
    }

    void ownFilesThatAreNoRegularFilesAreRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        // Three own file names, each with three kinds of non-regular file: nine rows.
        for (const QString &name : {SettingsFileName, HistoryFileName, MarkerFileName}) {
            for (const char *kind : {"fifo", "link to an endless device", "folder"})
                QTest::addRow("%s %s", qPrintable(name), kind) << name << QString::fromLatin1(kind);
        }
        // A regular file can be too large to be one of ours.
        QTest::newRow("settings file of 2 MiB") << SettingsFileName << "large";
        QTest::newRow("history file of 2 MiB") << HistoryFileName << "large";
    }

    void ownFilesThatAreNoRegularFilesAreRefusedAtOnce()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        ScopedWorkDir dir;
        if (kind == QLatin1String("fifo")) {
#ifdef Q_OS_LINUX
            // Opening a FIFO with no writer for reading would block, so getting an answer at all
            // shows it was refused before being read.
            QVERIFY(::mkfifo(QFile::encodeName(name).constData(), 0600) == 0);
#else
            QSKIP("FIFOs of Linux");
#endif
        } else if (kind == QLatin1String("link to an endless device")) {
            // `/dev/zero` delivers bytes without end; a link to it under our name must not be
            // read. The test is skipped if neither device exists or the link cannot be made.
            if (!QFile::link(QFileInfo::exists(QStringLiteral("/dev/zero")) ? QStringLiteral("/dev/zero")
                                                                            : QStringLiteral("/dev/full"),
                             name))
                QSKIP("no endless device here");
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(name));
        } else {
            // 2 MiB of `/` characters.
            writeBytes(name, QByteArray(2 * 1024 * 1024, '/'));
        }
        // Saved so that its kind can be compared after the write attempt.
        const QFileInfo before(name);
        SessionState &s = Global::state();

        if (name == SettingsFileName) {
            SettingsFileContent content;
            QCOMPARE(readSettingsFile(content).code, int(PathFileAccessError));
            SettingsFileReader reader;
            // The reader class refuses on `open` just as `readSettingsFile` does.
            QCOMPARE(reader.open().code, int(PathFileAccessError));
        } else if (name == HistoryFileName) {
            // A large file can be opened; it is only not read.
            QCOMPARE(checkHistoryFile().code, kind == QLatin1String("large") ? 0 : int(PathFileAccessError));
            QCOMPARE(readHistoryFile(s).code, int(PathFileAccessError));
            QVERIFY(!s.folderHistoryRead);
        } else {
            QCOMPARE(checkInstallMarker().code, int(PathFileAccessError));
        }

        // Nor is anything written in its place (a regular file too large to read is ours to
        // replace, as any file of ours).
        const AppError written = name == SettingsFileName  ? SaveDefaults(s, QString())
                                 : name == HistoryFileName ? writeFreshHistory()
                                                           : writeInstallMarker(QDateTime::currentDateTime());
        // A large regular file is replaced, so writing succeeds and nothing more is checked.
        if (kind == QLatin1String("large")) {
            QVERIFY(!written.isError());
            return;
        }
        QCOMPARE(written.code, int(PathFileAccessError));
        const QFileInfo after(name);
        // The link, folder or FIFO is still there, and no regular file has taken its place.
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.isDir(), before.isDir());
        QCOMPARE(after.isFile(), false);
    }

    void pathsRoundTripThroughTheFiles()
    {
        ScopedWorkDir dir;
        SessionState &s = Global::state();
        // Non-ASCII letters and spaces must survive both the settings file and the history file.
        const QString path = QStringLiteral("/home/jürgen/Felder Süd/Imaging 1.txt");
        s.slotFilePath[0] = path;
        s.folderHistory[1] = QStringLiteral("/home/jürgen/Felder Süd");
        s.folderHistoryCount = 1;
        QVERIFY(!SaveDefaults(s, s.folderHistory[1]).isError());
        QVERIFY(!writeHistoryFile(s).isError());
        SettingsFileContent c;
        QVERIFY(!readSettingsFile(c).isError());
        QCOMPARE(c.slotFilePath[0], path);
        QCOMPARE(c.historyEntry, s.folderHistory[1]);
        QVERIFY(!readHistoryFile(s).isError());
        QCOMPARE(s.folderHistory[1], QStringLiteral("/home/jürgen/Felder Süd"));
    }

    void installMarkerLine_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("line");
        // The marker line is month-day-year with two-digit fields and 24-hour time, stored as
        // Latin-1 and ended with CRLF.
        QTest::newRow("afternoon") << QDateTime(QDate(2026, 12, 25), QTime(14, 3, 59))
                                   << QStringLiteral("Quorvane installed 12-25-2026 14:03:59");
        QTest::newRow("morning") << QDateTime(QDate(2024, 3, 7), QTime(9, 5, 7))
                                 << QStringLiteral("Quorvane installed 03-07-2024 09:05:07");
    }

    void installMarkerLine()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, line);
        ScopedWorkDir dir;
        // A missing marker is reported as an error; once written, the same check passes.
        QVERIFY(checkInstallMarker().isError());
        QVERIFY(!writeInstallMarker(when).isError());
        QCOMPARE(fileBytes(MarkerFileName), line.toLatin1() + "\r\n");
        QVERIFY(!checkInstallMarker().isError());
    }

    void failuresMapToTheirCodes()
    {
        ScopedWorkDir dir;
        // A folder named `folder`, for `writeLines` to refuse as a target.
        QDir().mkdir(QStringLiteral("folder"));
        QFile missing(QStringLiteral("missing.txt"));
        QVERIFY(!missing.open(QIODevice::ReadOnly));
        // A missing file in an existing folder is `FileNotFound`, a missing folder is
        // `PathNotFound`, and writing onto a folder is `PathFileAccessError`.
        QCOMPARE(errorFromFile(missing).code, int(FileNotFound));
        QFile noFolder(QStringLiteral("gone/missing.txt"));
        QVERIFY(!noFolder.open(QIODevice::ReadOnly));
        QCOMPARE(errorFromFile(noFolder).code, int(PathNotFound));
        QCOMPARE(writeLines(QStringLiteral("gone/x.txt"), {"x"}).code, int(PathNotFound));
        QCOMPARE(writeLines(QStringLiteral("folder"), {"x"}).code, int(PathFileAccessError));
    }

    void anUnwritableFolderGivesPermissionDeniedAndKeepsTheOldFile()
    {
#ifndef Q_OS_LINUX
        QSKIP("uses /sys");
#else
        // `/sys` is used as the working folder; a test write comes first, and if it succeeds the
        // test is skipped.
        ScopedWorkDir dir(QStringLiteral("/sys"));
        if (QFile(QStringLiteral("x")).open(QIODevice::WriteOnly))
            QSKIP("/sys is writable here");
        // Both the history writer and `SaveDefaults` report `PermissionDenied`.
        QCOMPARE(writeFreshHistory().code, int(PermissionDenied));
        QCOMPARE(SaveDefaults(Global::state(), QString()).code, int(PermissionDenied));
#endif
    }

    void storedNumbersThatCannotBeUsedGiveTheDefaultAndANote_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("noted");
        // With nothing stored, the default is 1 and there is no note. Blanks around a number are
        // ignored, while letters or 40000 (beyond the signed 16-bit maximum of 32767) give the
        // default plus a note.
        QTest::newRow("absent") << QString() << 1 << false;
        QTest::newRow("number") << QStringLiteral("3") << 3 << false;
        QTest::newRow("blanks") << QStringLiteral(" 4 ") << 4 << false;
        QTest::newRow("letters") << QStringLiteral("abc") << 1 << true;
        QTest::newRow("too wide for 16 bits") << QStringLiteral("40000") << 1 << true;
    }

    void storedNumbersThatCannotBeUsedGiveTheDefaultAndANote()
    {
        QFETCH(QString, stored);
        QFETCH(int, value);
        QFETCH(bool, noted);
        // Removes earlier stored values, so the absent row really has nothing stored.
        clearStoredSettings();
        if (!stored.isNull())
            SettingsStore::store(StoredKeys::GlobalPort, stored);
        QString note;
        QCOMPARE(int(SettingsStore::readInt16(StoredKeys::GlobalPort, &note)), value);
        QCOMPARE(!note.isEmpty(), noted);
        if (noted)
            QVERIFY(note.contains(QStringLiteral("Global/Port")) && note.contains(stored));
    }
};

QUORVANE_TEST_MAIN_CORE(tst_SettingsFiles)
#include "tst_settingsfiles.moc"
