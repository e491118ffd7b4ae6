/*
 * Checks the Select Port dialog: its fixed layout of eight COM options, which ports it offers
 * after probing, and the ReturnVal and Port it leaves behind. A PtyPort mapped to a COM number
 * makes that port present. Before that, init maps every number to an absent device, so only the
 * ports a test maps can be offered. The dialog probes when it is shown, or when Form_Load is
 * called directly, and writes the user's pick into Port as soon as an option is clicked.
 */
#include "frmsetupcom.h"
#include "global.h"
#include "ptyport.h"
#include "serialport.h"
#include "sessionstate.h"
#include "testenv.h"
#include "textfit.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

class tst_frmSetupCom : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // No clock and no open serial port, so the probe starts with no port held by the program.
        mapAllPortsAbsent();
        Global::setClock(nullptr);
        Global::state().theSerialPort = nullptr;
    }

    void layout()
    {
        frmSetupCom dlg;
        QCOMPARE(dlg.objectName(), QStringLiteral("frmSetupCom"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Select Port"));
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
        QCOMPARE(dlg.fraCom->title(), QStringLiteral("Select Port"));
        // The options are indexed from 1 to 8, matching the COM numbers in their texts.
        for (int i = 1; i <= 8; ++i) {
            QRadioButton *opt = dlg.optCom[i];
            QCOMPARE(opt->text(), QStringLiteral("COM &%1").arg(i));
            QCOMPARE(opt->parentWidget(), dlg.fraCom);
            QVERIFY(dlg.fraCom->contentsRect().contains(opt->geometry()));
        }
        // 1, 3, 5, 7 along the upper row, each even port under its odd neighbour.
        for (int i = 1; i <= 7; i += 2) {
            QCOMPARE(dlg.optCom[i]->y(), dlg.optCom[1]->y());
            QCOMPARE(dlg.optCom[i + 1]->y(), dlg.optCom[2]->y());
            QCOMPARE(dlg.optCom[i + 1]->x(), dlg.optCom[i]->x());
            // Each even port sits below the bottom edge of the odd port above it, and each column
            // starts right of the previous one.
            QVERIFY(dlg.optCom[i + 1]->y() >= dlg.optCom[i]->geometry().bottom());
            if (i > 1)
                QVERIFY(dlg.optCom[i]->x() >= dlg.optCom[i - 2]->geometry().right());
        }
        QCOMPARE(dlg.lblNote->text(), QStringLiteral("Note: A disabled option indicates that the port is not "
                                                     "available or is in use by a modem or other device."));
        QVERIFY(dlg.lblNote->font().bold());
        QVERIFY(dlg.lblNote->font().italic());
        QCOMPARE(dlg.btnOK->text(), QStringLiteral("&OK"));
        QCOMPARE(dlg.btnCancel->text(), QStringLiteral("&Cancel"));
        QVERIFY(dlg.btnOK->isDefault());
        QVERIFY(!dlg.btnCancel->isDefault());
        const QList<QWidget *> controls{dlg.fraCom, dlg.lblNote, dlg.btnOK, dlg.btnCancel};
        // Every main control lies wholly inside the dialog.
        for (QWidget *w : controls)
            QVERIFY2(dlg.rect().contains(w->geometry()), qPrintable(w->objectName()));
    }

    void textsFitTheirControls()
    {
        frmSetupCom dlg;
        const QStringList misfits = textsThatDoNotFit(dlg);
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
    }

    void showingLoadsOnceAndOffersThePort()
    {
        PtyPort pty2, pty7;
        pty2.mapTo(2);
        pty7.mapTo(7);
        frmSetupCom dlg;
        dlg.Port = 7;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        for (int i = 1; i <= 8; ++i) {
            // Only the mapped ports 2 and 7 are enabled, and the preset Port 7 is checked. Each
            // tooltip is the port's device name, which for a mapped port is the pty's path.
            QCOMPARE(dlg.optCom[i]->isEnabled(), i == 2 || i == 7);
            QCOMPARE(dlg.optCom[i]->isChecked(), i == 7);
            QCOMPARE(dlg.optCom[i]->toolTip(), SerialPort::deviceName(i));
        }
        QCOMPARE(dlg.optCom[2]->toolTip(), pty2.path());
        // The note is visible because six options are disabled.
        QVERIFY(dlg.lblNote->isVisible());
        QCOMPARE(dlg.Port, qint16(7));

        // Loading again (shown a second time) probes nothing more.
        dlg.optCom[2]->click();
        // After a click on 2, hiding and showing again keeps 2 checked.
        dlg.hide();
        dlg.show();
        QVERIFY(dlg.optCom[2]->isChecked());
    }

    void leavingTheDialog_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<qint16>("returnVal");
        // ReturnVal is 1 after OK or Enter, 2 after Cancel or Escape, and 0 when the frame closes
        // the dialog.
        QTest::newRow("OK button") << "ok" << qint16(1);
        QTest::newRow("Enter") << "enter" << qint16(1);
        QTest::newRow("Cancel button") << "cancel" << qint16(2);
        QTest::newRow("Escape") << "escape" << qint16(2);
        QTest::newRow("frame") << "frame" << qint16(0);
    }
    void leavingTheDialog()
    {
        QFETCH(QString, how);
        QFETCH(qint16, returnVal);
        PtyPort pty1, pty4;
        pty1.mapTo(1);
        pty4.mapTo(4);
        frmSetupCom dlg;
        dlg.Port = 1;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::mouseClick(dlg.optCom[4], Qt::LeftButton);
        // A click stores the port in Port at once, before the dialog is left.
        QCOMPARE(dlg.Port, qint16(4));

        if (how == QLatin1String("ok"))
            QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);
        else if (how == QLatin1String("enter"))
            QTest::keyClick(dlg.optCom[4], Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dlg.optCom[4], Qt::Key_Escape);
        else
            dlg.close();
        QVERIFY(dlg.isHidden());
        QCOMPARE(dlg.ReturnVal, returnVal);
        // Port keeps 4 however the dialog was left, so a caller must check ReturnVal to know
        // whether the choice counts.
        QCOMPARE(dlg.Port, qint16(4));
    }

    void aPortBeyondTheOptionsSelectsNothing()
    {
        PtyPort pty1;
        pty1.mapTo(1);
        frmSetupCom dlg;
        dlg.Port = 12;
        // Called without showing; Port 12 has no option to check and is left as it was.
        dlg.Form_Load();
        for (int i = 1; i <= 8; ++i)
            QVERIFY(!dlg.optCom[i]->isChecked());
        QCOMPARE(dlg.Port, qint16(12));
    }
};

QUORVANE_TEST_MAIN(tst_frmSetupCom)
#include "tst_frmsetupcom.moc"
