/*
 * Checks the download-option dialog: the choice it shows on opening, its layout, and what its OK
 * and Cancel buttons do. Message boxes go to a RecordingDialogs object, which hands back answers
 * scripted with answer() and counts any box nobody scripted. Each test builds a fresh
 * frmDownloadOption, which takes its initial speed from Global::state() and its initial format
 * from the stored "DownloadOption/Opt" setting. The OK path is followed to its end: a confirmation
 * box, then a notice, then the new format and speed written both to the settings store and to the
 * live session.
 */
#include "frmdownloadoption.h"
#include "global.h"
#include "recordingdialogs.h"
#include "sessionstate.h"
#include "settingsstore.h"
#include "testenv.h"
#include "textfit.h"

#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTest>

namespace {
QString stored(const char *section, const char *key)
{
    return SettingsStore::read(QString::fromLatin1(section), QString::fromLatin1(key),
                               QStringLiteral("<none>"));
}

} // namespace

class tst_frmDownloadOption : public QObject
{
    Q_OBJECT

    RecordingDialogs m_dialogs;

private slots:
    // Installed once for the whole test case; init only clears what it recorded, so every test
    // shares the same recorder.
    void initTestCase() { Global::setDialogs(&m_dialogs); }

    void init()
    {
        m_dialogs.clear();
        // Resets the shared session before each test, because confirmationText writes new values
        // into Global::state() that would otherwise carry over to the next row.
        Global::state().baudRate = 115200;
        Global::state().downloadFormat = 2;
    }

    // Fails the test if the dialog raised any box that no answer() call had scripted.
    void cleanup() { QCOMPARE(m_dialogs.unexpected, 0); }

    void loadShowsTheStoredChoice_data()
    {
        QTest::addColumn<int>("baudRate");
        QTest::addColumn<QString>("opt");
        QTest::addColumn<int>("baudShown");
        QTest::addColumn<int>("formatShown");
        // In baudShown, index 0 is the 9600 option and index 1 the 115200 one; formatShown indexes
        // optFormat[1] or optFormat[2]. For example, the 57600 row gets baudShown 0, because any
        // speed other than 115200 is shown as 9600.
        QTest::newRow("115200, newer") << 115200 << "2" << 1 << 2;
        QTest::newRow("9600, original") << 9600 << "1" << 0 << 1;
        QTest::newRow("any other speed shows 9600") << 57600 << "2" << 0 << 2;
        QTest::newRow("unknown format shows newer") << 115200 << "5" << 1 << 2;
        QTest::newRow("nothing stored") << 115200 << "" << 1 << 2;
    }

    void loadShowsTheStoredChoice()
    {
        QFETCH(int, baudRate);
        QFETCH(QString, opt);
        QFETCH(int, baudShown);
        QFETCH(int, formatShown);
        Global::state().baudRate = baudRate;
        // Removes the key through QSettings so the dialog finds nothing stored; the row then
        // expects format 2.
        if (opt.isEmpty())
            QSettings(kProgramTitle, kProgramTitle).remove(QStringLiteral("DownloadOption/Opt"));
        else
            SettingsStore::store("DownloadOption", "Opt", opt);

        frmDownloadOption dialog;
        QVERIFY(dialog.optBaudRate[size_t(baudShown)]->isChecked());
        // 1 - baudShown picks the other speed button, and 3 - formatShown picks the other format
        // button: for formatShown 2 that is optFormat[1].
        QVERIFY(!dialog.optBaudRate[size_t(1 - baudShown)]->isChecked());
        QVERIFY(dialog.optFormat[size_t(formatShown)]->isChecked());
        QVERIFY(!dialog.optFormat[size_t(3 - formatShown)]->isChecked());
        // OK stays disabled until the user clicks an option.
        QVERIFY(!dialog.cmdOK->isEnabled());
        QCOMPARE(dialog.windowTitle(), QString("Select Download Option"));
        QCOMPARE(dialog.size(), QSize(281, 171));
    }

    void textsFitTheirControls()
    {
        frmDownloadOption dialog;
        const QStringList misfits = textsThatDoNotFit(dialog);
        // textsThatDoNotFit returns one entry per control whose text is clipped; joined, they
        // become the failure message.
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
    }

    void opensCentredOnTheScreen()
    {
        QWidget owner;
        owner.setGeometry(QRect(20, 30, 200, 150));
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        frmDownloadOption dialog(&owner);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint centre = dialog.screen()->availableGeometry().center();
        // The dialog centres on the screen's available area, not on its owner at (20, 30); an
        // offset of at most 2 pixels in Manhattan distance is accepted.
        QVERIFY((dialog.frameGeometry().center() - centre).manhattanLength() <= 2);
    }

    void confirmationText_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("slow");
        QTest::addColumn<QString>("text");
        // The rows share this head and differ only in the format wording and the speed; the double
        // space before the speed is part of the expected text.
        const QString head = "Changes will be saved to the registry.  Once this change is made: \r\n"
                             "1) Received data must be in the ";
        QTest::newRow("original, 9600") << 1 << true
                                        << head + "original data format (prior to V1.0.6).\r\n"
                                                  "2) Download from PIC at  9600 baud.\r\n\r\nContinue?";
        QTest::newRow("newer, 115200") << 2 << false
                                       << head + "new data format (V1.0.6 and later).\r\n"
                                                 "2) Download from PIC at  115200 baud.\r\n\r\nContinue?";
        QTest::newRow("original, 115200") << 1 << false
                                          << head + "original data format (prior to V1.0.6).\r\n"
                                                    "2) Download from PIC at  115200 baud.\r\n\r\nContinue?";
        QTest::newRow("newer, 9600") << 2 << true
                                     << head + "new data format (V1.0.6 and later).\r\n"
                                               "2) Download from PIC at  9600 baud.\r\n\r\nContinue?";
    }

    void confirmationText()
    {
        QFETCH(int, format);
        QFETCH(bool, slow);
        QFETCH(QString, text);

        // The store starts at format 2 and 115200, so the "newer, 115200" row saves values equal
        // to the starting ones, while the other rows change one setting or both.
        SettingsStore::store("DownloadOption", "Opt", "2");
        SettingsStore::store("Global", "BaudRate", "115200");
        frmDownloadOption dialog;
        dialog.show();
        // This clicks the option even when it is already checked, and a click on it still enables
        // OK.
        QTest::mouseClick(dialog.optFormat[size_t(format)], Qt::LeftButton);
        QTest::mouseClick(dialog.optBaudRate[slow ? 0 : 1], Qt::LeftButton);
        QVERIFY(dialog.cmdOK->isEnabled());
        // One answer is queued per box, in the order the boxes appear: Yes to the confirmation,
        // then Ok to the notice.
        m_dialogs.answer(UserDialogs::Yes);
        m_dialogs.answer(UserDialogs::Ok);
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);

        QCOMPARE(m_dialogs.messages.size(), 2);
        const RecordingDialogs::Message confirm = m_dialogs.messages[0];
        QCOMPARE(confirm.text, text);
        QCOMPARE(confirm.title, QString("Quorvane"));
        QCOMPARE(confirm.icon, UserDialogs::Icon::Question);
        QCOMPARE(confirm.buttons, int(UserDialogs::Yes | UserDialogs::No));
        const RecordingDialogs::Message done = m_dialogs.messages[1];
        QCOMPARE(done.text, QString("Changes were made and saved to the registry."));
        QCOMPARE(done.icon, UserDialogs::Icon::Information);
        QCOMPARE(done.buttons, int(UserDialogs::Ok));

        // After confirmation, the dialog closes as accepted.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(stored("DownloadOption", "Opt"), QString::number(format));
        QCOMPARE(stored("Global", "BaudRate"), slow ? QString("9600") : QString("115200"));
        // The choice also reaches the live session, not only the store.
        QCOMPARE(int(Global::state().downloadFormat), format);
        QCOMPARE(Global::state().baudRate, slow ? 9600 : 115200);
    }

    void clickOnTheChosenOptionEnablesOk()
    {
        SettingsStore::store("DownloadOption", "Opt", "2");
        frmDownloadOption dialog;
        dialog.show();
        // optBaudRate[1] (115200) is already checked because init set that speed; clicking it
        // again is enough to enable OK.
        QTest::mouseClick(dialog.optBaudRate[1], Qt::LeftButton);
        QVERIFY(dialog.optBaudRate[1]->isChecked());
        QVERIFY(dialog.cmdOK->isEnabled());
    }

    void noKeepsTheDialogOpenAndStoresNothing()
    {
        SettingsStore::store("DownloadOption", "Opt", "2");
        SettingsStore::store("Global", "BaudRate", "115200");
        frmDownloadOption dialog;
        dialog.show();
        QTest::mouseClick(dialog.optFormat[1], Qt::LeftButton);
        QTest::mouseClick(dialog.optBaudRate[0], Qt::LeftButton);
        // With No, only the confirmation box appears.
        m_dialogs.answer(UserDialogs::No);
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);

        QCOMPARE(m_dialogs.messages.size(), 1);
        // The dialog stays open with the user's picks still checked, and nothing is stored or
        // applied.
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.optFormat[1]->isChecked());
        QVERIFY(dialog.optBaudRate[0]->isChecked());
        QCOMPARE(stored("DownloadOption", "Opt"), QString("2"));
        QCOMPARE(stored("Global", "BaudRate"), QString("115200"));
        QCOMPARE(int(Global::state().downloadFormat), 2);
        QCOMPARE(Global::state().baudRate, 115200);

        // Cancel afterwards closes the dialog as rejected, with no further box and nothing saved.
        QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(stored("DownloadOption", "Opt"), QString("2"));
    }
};

QUORVANE_TEST_MAIN(tst_frmDownloadOption)
#include "tst_frmdownloadoption.moc"
