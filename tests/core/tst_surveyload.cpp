/*
 * Drives loadActiveSurvey over a SessionState with a RecordingDialogs and SurveyLoadHooks, and
 * checks what a load leaves behind: the grid cleared of earlier readings, the extent recomputed or
 * reset, and the error fields filled. Each case picks the active slot and its path through load,
 * queues any box answers with m_dialogs.answer, and then reads the recorded boxes, beeps and hook
 * counts. init rebuilds the state before each case with stale grid and extent values, so a case
 * can see whether the load cleared them. Queued answers reply to the boxes in order.
 */
#include "recordingdialogs.h"
#include "sessionstate.h"
#include "surveyload.h"
#include "testenv.h"

#include <QTest>

#include <memory>

namespace {

// Replaces any file at path with bytes and returns its absolute path; a failed open or short write
// ends the run with qFatal, so no case goes on with a partial file.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return QFileInfo(f).absoluteFilePath();
}

} // namespace

// The failure flow of a survey read, driven without windows: the dialog seam answers the
// boxes and the hooks stand in for the main window's steps.
class tst_SurveyLoad : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessionState> m_state;
    // Records every box and beep; the answers queued on it reply to the boxes.
    RecordingDialogs m_dialogs;
    SurveyLoadHooks m_hooks;
    // Count the calls to the two hooks; init sets both back to zero.
    int m_prompts = 0;
    int m_errorWindows = 0;
    // Called by the prompt hook with the 1-based prompt count, so a case can change the disk
    // between retries.
    std::function<void(int)> m_onPrompt;

    // slotFilePath is indexed by slot, so slot must lie within its size.
    void load(int slot, const QString &path)
    {
        m_state->activeSlot = slot;
        m_state->slotFilePath[std::size_t(slot)] = path;
    }

private slots:
    void init()
    {
        m_state = std::make_unique<SessionState>();
        // After a cancelled drive-not-ready box, the slot's folder and errorContext fall back to
        // this drive, as driveNotReadyCancel checks.
        m_state->currentDrive = QStringLiteral("/");
        // Every slot gets the same folder, so a case can tell which slot's folder a load changed.
        m_state->slotFolder.fill(QStringLiteral("/somewhere"));
        // Leftovers of an earlier survey that a load must clear.
        m_state->surveyGrid.set(100, 100, 42.0);
        // A non-default extent, so a failed load that resets it to DataExtent{} can be told from
        // one that leaves it alone.
        m_state->dataExtent = DataExtent{1, 2, 3, 4};
        m_dialogs.clear();
        m_prompts = m_errorWindows = 0;
        m_onPrompt = nullptr;
        // Runs before each failure box; it counts the box and passes the count to m_onPrompt.
        m_hooks.beforeFailurePrompt = [this] {
            ++m_prompts;
            if (m_onPrompt)
                m_onPrompt(m_prompts);
        };
        // Runs at the moment the error window would show, so these checks see the state as the
        // window does.
        m_hooks.showErrorWindow = [this] {
            ++m_errorWindows;
            // The window reads these while it is shown.
            QCOMPARE(m_state->currentError.code, int(FileNotFound));
            QVERIFY(!m_state->errorContext.isEmpty());
        };
    }

    void loadsAndComputesTheExtent()
    {
        const QString path = writeFile("ok.txt", "10,20,30\r\n40\r\n");
        load(1, path);
        QVERIFY(loadActiveSurvey(*m_state, m_dialogs, m_hooks));
        QCOMPARE(m_state->surveyGrid.at(0, 2), 30.0);
        QCOMPARE(m_state->surveyGrid.at(100, 100), 0.0);
        // Readings at V 0, H 0 to 2 and at V 1, H 0 give H from 0 to 2 and V from 0 to 1.
        QCOMPARE(m_state->dataExtent, (DataExtent{0, 2, 0, 1}));
        QCOMPARE(m_state->errorContext, path);
        QVERIFY(m_dialogs.messages.isEmpty());
        QCOMPARE(m_prompts, 0);
    }

    // Slot 0, where the program starts, unpacks a download's readings; a processed survey (a
    // recipe beside it) is read as the plain numbers it holds, and only while it has one.
    void slotZeroReadsAProcessedSurveyAsItsNumbers()
    {
        const QString path = writeFile("slot0.txt", "1024.123456789012,-47.5,3\r\n");
        load(0, path);
        QVERIFY(loadActiveSurvey(*m_state, m_dialogs, m_hooks));
        QCOMPARE(m_state->surveyGrid.at(0, 0), 0.0); // 1024 packs code 2, reading 0
        // -47.5 rounds to -48, and only its low nine bits are kept, giving 464.
        QCOMPARE(m_state->surveyGrid.at(0, 1), double(-48 & 511));
        QCOMPARE(m_state->surveyGrid.at(0, 2), 3.0);

        // A recipe file named after the survey makes slot 0 keep the numbers as written.
        writeFile("slot0.recipe.txt", "add 1\r\n");
        QVERIFY(loadActiveSurvey(*m_state, m_dialogs, m_hooks));
        QCOMPARE(m_state->surveyGrid.at(0, 0), 1024.123456789012);
        QCOMPARE(m_state->surveyGrid.at(0, 1), -47.5);
        QVERIFY(QFile::remove("slot0.recipe.txt"));
        // Once the recipe is gone, slot 0 unpacks again.
        QVERIFY(loadActiveSurvey(*m_state, m_dialogs, m_hooks));
        QCOMPARE(m_state->surveyGrid.at(0, 1), double(-48 & 511));
    }

    void emptyFileGivesInvertedExtent()
    {
        load(1, writeFile("empty.txt", QByteArray()));
        QVERIFY(loadActiveSurvey(*m_state, m_dialogs, m_hooks));
        QCOMPARE(m_state->surveyGrid.at(100, 100), 0.0);
        // An empty file still loads: the stale readings are cleared and the extent is the inverted
        // one of an empty grid.
        QCOMPARE(m_state->dataExtent, (DataExtent{128, 0, 128, 0}));
    }

    void overflowBeepsAndShowsTheMessage()
    {
        load(0, writeFile("big.txt", "1,2\r\n20000000\r\n"));
        QVERIFY(!loadActiveSurvey(*m_state, m_dialogs, m_hooks));
        QCOMPARE(m_dialogs.beeps, 1);
        QCOMPARE(m_dialogs.messages.size(), 1);
        const RecordingDialogs::Message &m = m_dialogs.messages.first();
        QCOMPARE(m.title, QStringLiteral("Quorvane"));
        QCOMPARE(m.icon, UserDialogs::Icon::Critical);
        QCOMPARE(m.buttons, int(UserDialogs::Ok));
        QVERIFY(m.text.startsWith("You have found a very large number of 20000000\n\r\rAre you sure"));
        QCOMPARE(m_prompts, 1);
        QCOMPARE(m_errorWindows, 0);
        // The lines before the failure stay; the extent is not computed.
        QCOMPARE(m_state->surveyGrid.at(0, 1), 2.0);
        QCOMPARE(m_state->surveyGrid.at(100, 100), 0.0);
        QCOMPARE(m_state->dataExtent, DataExtent{});
    }

    void missingFileShowsTheErrorWindow()
    {
        // A missing file shows the error window once and no box, and leaves the slot's folder as
        // it was.
        const QString path = TestEnvironment::instance()->workDir() + "/missing.txt";
        load(1, path);
        QVERIFY(!loadActiveSurvey(*m_state, m_dialogs, m_hooks));
        QCOMPARE(m_errorWindows, 1);
        QVERIFY(m_dialogs.messages.isEmpty());
        QCOMPARE(m_state->errorContext, path);
        QCOMPARE(m_state->surveyGrid.at(100, 100), 0.0);
        QCOMPARE(m_state->dataExtent, DataExtent{});
        QCOMPARE(m_state->slotFolder[1], QStringLiteral("/somewhere"));
    }

    void driveNotReadyCancel()
    {
        // A missing folder counts as drive not ready; answering Cancel gives up, and the folder of
        // slot 2 falls back to currentDrive.
        const QString path = TestEnvironment::instance()->workDir() + "/gone/survey.txt";
        load(2, path);
        m_dialogs.answer(UserDialogs::Cancel);
        QVERIFY(!loadActiveSurvey(*m_state, m_dialogs, m_hooks));
        QCOMPARE(m_dialogs.messages.size(), 1);
        const RecordingDialogs::Message &m = m_dialogs.messages.first();
        QCOMPARE(m.title, QStringLiteral("Quorvane"));
        QCOMPARE(m.text, "Drive not ready for\r" + path);
        QCOMPARE(m.icon, UserDialogs::Icon::Warning);
        QCOMPARE(m.buttons, int(UserDialogs::Retry | UserDialogs::Cancel));
        QCOMPARE(m_state->errorAdvice, m.text);
        QCOMPARE(m_state->slotFolder[2], QStringLiteral("/"));
        QCOMPARE(m_state->slotFolder[1], QStringLiteral("/somewhere"));
        QCOMPARE(m_state->errorContext, QStringLiteral("/"));
        QCOMPARE(m_errorWindows, 0);
        QCOMPARE(m_dialogs.unexpected, 0);
    }

    void driveNotReadyRetryRepeatsTheStep()
    {
        const QString folder = TestEnvironment::instance()->workDir() + "/later";
        const QString path = folder + "/survey.txt";
        load(1, path);
        // The first retry still fails and the box comes back; the folder appears before the second.
        m_onPrompt = [&](int prompt) {
            if (prompt == 2) {
                QDir().mkpath(folder);
                writeFile(path, "5,6\r\n7\r\n");
            }
        };
        m_dialogs.answer(UserDialogs::Retry);
        m_dialogs.answer(UserDialogs::Retry);
        QVERIFY(loadActiveSurvey(*m_state, m_dialogs, m_hooks));
        QCOMPARE(m_dialogs.messages.size(), 2);
        QCOMPARE(m_dialogs.unexpected, 0);
        QCOMPARE(m_state->surveyGrid.at(1, 0), 7.0);
        // Readings at V 0, H 0 and 1 and at V 1, H 0 give H 0 to 1 and V 0 to 1.
        QCOMPARE(m_state->dataExtent, (DataExtent{0, 1, 0, 1}));
        QCOMPARE(m_state->slotFolder[1], QStringLiteral("/somewhere"));
    }
};

QUORVANE_TEST_MAIN_CORE(tst_SurveyLoad)
#include "tst_surveyload.moc"
