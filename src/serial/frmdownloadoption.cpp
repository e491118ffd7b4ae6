/*
 * Builds the download options dialog, checks the options that match the stored format and the
 * session's baud rate, and keeps OK disabled until an option is clicked. On OK it asks for
 * confirmation and, on Yes, writes both values to the settings store and to the session state
 * before closing with accept.
 */
#include "frmdownloadoption.h"

#include "centreonscreen.h"
#include "designfont.h"
#include "windowfont.h"
#include "global.h"
#include "sessionstate.h"
#include "settingsstore.h"
#include "userdialogs.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

frmDownloadOption::frmDownloadOption(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmDownloadOption"));
    setWindowTitle(QStringLiteral("Select Download Option"));
    setFixedSize(281, 171);
    useDesignFont(*this);

    auto radio = [](QWidget *parent, const char *name, const QString &caption, int x, int y, int w, int h) {
        auto *button = new QRadioButton(caption, parent);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(x, y, w, h);
        return button;
    };
    // Slot 0 of optFormat stays null, so the indices match the stored format values 1 and 2 that
    // Form_Load maps back onto the buttons.
    optFormat[1] = radio(this, "optFormat1", QStringLiteral("Download Original Format"), 12, 12, 149, 17);
    optFormat[2] =
        radio(this, "optFormat2", QStringLiteral("Download Newer Format (V1.0.6 or later)"), 12, 32, 253, 17);

    frBaud = new QGroupBox(QStringLiteral("Select Baud Rate"), this);
    frBaud->setObjectName(QStringLiteral("frBaud"));
    frBaud->setGeometry(12, 56, 257, 69);
    // The buttons inside the frame inherit this bold font, which the loop below undoes.
    frBaud->setFont(sansSerifFont(8.25, true));
    optBaudRate[0] = radio(frBaud, "optBaudRate0", QStringLiteral("9600"), 20, 20, 81, 17);
    optBaudRate[1] = radio(frBaud, "optBaudRate1", QStringLiteral("115200"), 20, 40, 81, 17);
    // A frame's font is its caption's only.
    for (QRadioButton *b : optBaudRate)
        b->setFont(sansSerifFont(8.25));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(56, 136, 81, 25);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(144, 136, 81, 25);

    // A click enables OK even on the option already chosen.
    for (QRadioButton *b : {optFormat[1], optFormat[2], optBaudRate[0], optBaudRate[1]})
        connect(b, &QRadioButton::clicked, cmdOK, [this] { cmdOK->setEnabled(true); });
    connect(cmdOK, &QPushButton::clicked, this, &frmDownloadOption::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    Form_Load();
}

void frmDownloadOption::showEvent(QShowEvent *event)
{
    // Centred on the screen, not on the About window that owns it; made afresh each time.
    if (!m_placed) {
        m_placed = true;
        centreOnScreen(*this);
    }
    QDialog::showEvent(event);
}

void frmDownloadOption::Form_Load()
{
    // Only a session rate of exactly 115200 checks the fast option; 9600 or any other value checks
    // 9600.
    optBaudRate[Global::state().baudRate == 115200 ? 1 : 0]->setChecked(true);
    // This reads the same key that cmdOK_Click writes, so the dialog opens on the last confirmed
    // format.
    chosenFormat = SettingsStore::readInt16(QStringLiteral("DownloadOption"), QStringLiteral("Opt"), 2);
    // Anything but 1 means the newer format's tag, so show that choice.
    optFormat[chosenFormat == 1 ? 1 : 2]->setChecked(true);
    // setChecked above emits toggled, not clicked, so the handlers connected in the constructor
    // leave OK disabled until the user clicks an option.
    cmdOK->setEnabled(false);
}

QString frmDownloadOption::confirmationText(int chosenFormat, bool slowBaud)
{
    // Any chosenFormat other than 1 gives the new-format wording. For example, (1, true) names the
    // original format and 9600 baud, then asks Continue?.
    return QStringLiteral("Changes will be saved to the registry.  Once this change is made: ") +
           QStringLiteral("\r\n") + QStringLiteral("1) Received data must be in the ") +
           (chosenFormat == 1 ? QStringLiteral("original data format (prior to V1.0.6).")
                              : QStringLiteral("new data format (V1.0.6 and later).")) +
           QStringLiteral("\r\n") + QStringLiteral("2) Download from PIC at ") +
           (slowBaud ? QStringLiteral(" 9600 baud.") : QStringLiteral(" 115200 baud.")) +
           QStringLiteral("\r\n\r\n") + QStringLiteral("Continue?");
}

void frmDownloadOption::cmdOK_Click()
{
    // chosenFormat takes the radio choice before the question, so it still holds it when the user
    // answers No.
    chosenFormat = optFormat[1]->isChecked() ? 1 : 2;
    const bool slowBaud = optBaudRate[0]->isChecked();
    UserDialogs &dialogs = Global::dialogs();
    // Any answer but Yes returns with nothing stored, and the dialog stays open for another
    // choice.
    if (dialogs.message(this, kProgramTitle, confirmationText(chosenFormat, slowBaud),
                        UserDialogs::Icon::Question, UserDialogs::Yes | UserDialogs::No) != UserDialogs::Yes)
        return;

    SessionState &state = Global::state();
    // InitPort applies state.baudRate only when it opens a port, so a port that is already open
    // keeps its old speed until it is opened again.
    SettingsStore::store(QStringLiteral("DownloadOption"), QStringLiteral("Opt"),
                         QString::number(chosenFormat));
    state.downloadFormat = qint16(chosenFormat);
    state.baudRate = slowBaud ? 9600 : 115200;
    SettingsStore::store(QStringLiteral("Global"), QStringLiteral("BaudRate"),
                         QString::number(state.baudRate));
    // The dialog closes before the notice appears, so the notice is owned by the dialog's parent
    // window rather than by the closing dialog.
    accept();
    dialogs.message(parentWidget(), kProgramTitle,
                    QStringLiteral("Changes were made and saved to the registry."),
                    UserDialogs::Icon::Information, UserDialogs::Ok);
}
