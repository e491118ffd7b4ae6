/*
 * Builds the Select Port dialog: eight radio buttons for ports 1 to 8, and each toggle on writes
 * its number to Port. Form_Load probes each port once, disables those not reported available and
 * checks the offered Port when its option is enabled. OK, Cancel and Escape record 1 or 2 in
 * ReturnVal before closing, and the caller reads that value after exec.
 */
#include "frmsetupcom.h"

#include "designfont.h"
#include "windowfont.h"
#include "global.h"
#include "serialport.h"
#include "sessionstate.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

frmSetupCom::frmSetupCom(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSetupCom"));
    setWindowTitle(QStringLiteral("Select Port"));
    setFixedSize(330, 190);
    useDesignFont(*this);

    fraCom = new QGroupBox(QStringLiteral("Select Port"), this);
    fraCom->setObjectName(QStringLiteral("fraCom"));
    fraCom->setGeometry(8, 6, 314, 84);

    // Odd ports on the upper row, each even port below its odd neighbour.
    for (int i = SerialPort::FirstPort; i <= SerialPort::LastPort; ++i) {
        auto *opt = new QRadioButton(QStringLiteral("COM &") + QString::number(i), fraCom);
        opt->setObjectName(QStringLiteral("optCom_%1").arg(i));
        // For port 5 this gives column 2 and row 0, so the button sits at x 162, y 24; port 6 goes
        // to y 52 in the same column.
        const int column = (i - 1) / 2;
        const int row = (i - 1) % 2;
        opt->setGeometry(14 + 74 * column, 24 + 28 * row, 68, 22);
        // Checking a button, whether by the user or by Form_Load, passes through here; the
        // toggled(false) of the button being unchecked is ignored.
        connect(opt, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optCom_Click(i);
        });
        optCom[i] = opt;
    }

    lblNote = new QLabel(QStringLiteral("Note: A disabled option indicates that the port is not available or "
                                        "is in use by a modem or other device."),
                         this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    QFont noteFont = lblNote->font();
    noteFont.setBold(true);
    noteFont.setItalic(true);
    lblNote->setFont(noteFont);
    lblNote->setGeometry(10, 96, 312, 50);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(166, 156, 75, 26);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &frmSetupCom::btnOK_Click);

    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(247, 156, 75, 26);
    connect(btnCancel, &QPushButton::clicked, this, &frmSetupCom::btnCancel_Click);
}

void frmSetupCom::Form_Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    // A Port of 0, its initial value, becomes port 1.
    if (Port == 0)
        Port = 1;
    lblNote->hide();

    SerialPort spare;
    // IsPortValid opens its own device, so a local SerialPort serves when the session holds none.
    const SerialPort *probe = Global::state().theSerialPort ? Global::state().theSerialPort : &spare;
    const QPointer<frmSetupCom> self(this);
    for (int i = SerialPort::FirstPort; i <= SerialPort::LastPort; ++i) {
        // Events are served here and during IsPortValid's wait, and either may destroy the dialog,
        // so self is checked after each.
        QCoreApplication::processEvents();
        if (!self)
            return;
        optCom[i]->setToolTip(SerialPort::deviceToolTip(i));
        const qint16 valid = probe->IsPortValid(qint16(i));
        if (!self)
            return;
        // Only PortAvailable enables the option, so a port where a modem answered is disabled too,
        // and any disabled port shows the note.
        optCom[i]->setEnabled(valid == SerialPort::PortAvailable);
        if (valid != SerialPort::PortAvailable)
            lblNote->show();
    }

    // A stored port outside 1..8 has no option: then nothing is selected.
    if (Port >= SerialPort::FirstPort && Port <= SerialPort::LastPort && optCom[Port]->isEnabled())
        optCom[Port]->setChecked(true);
}

void frmSetupCom::showEvent(QShowEvent *event)
{
    // When the caller has already run Form_Load, m_loaded makes this call return at once.
    QDialog::showEvent(event);
    Form_Load();
}

void frmSetupCom::keyPressEvent(QKeyEvent *event)
{
    // Escape is the Cancel button; closing by the frame is not and leaves ReturnVal at 0.
    if (event->matches(QKeySequence::Cancel)) {
        // Clicking the button routes Escape through btnCancel_Click so that ReturnVal becomes 2;
        // QDialog's own Escape handling calls reject directly.
        btnCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmSetupCom::optCom_Click(int index)
{
    Port = qint16(index);
}

void frmSetupCom::btnOK_Click()
{
    // mnuSelectPort_Click takes the new port only when ReturnVal is 1.
    ReturnVal = 1;
    accept();
}

void frmSetupCom::btnCancel_Click()
{
    ReturnVal = 2;
    reject();
}
