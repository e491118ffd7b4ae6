/*
 * The About dialog, built by hand at fixed sizes: a frame, the program icon and three labels, with
 * the version filled in from build constants by Form_Load. Clicking the icon with exactly the
 * service modifiers opens the download options dialog. mnuAbout_Click is the entry point: through
 * AboutPortHost it closes the serial port for as long as the dialog is open, and afterwards
 * reopens it only if it had been enabled.
 */
#include "frmabout.h"

#include "appicons.h"
#include "designfont.h"
#include "windowfont.h"
#include "frmdownloadoption.h"
#include "global.h"
#include "userdialogs.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>

frmAbout::frmAbout(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Quorvane"));
    setFixedSize(306, 117);
    useDesignFont(*this);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Shape1->setGeometry(4, 4, 297, 109);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(12, 16, 64, 64);
    Image1->setScaledContents(true);
    // The program's icon, which start-up gives the application.
    const QIcon icon = QApplication::windowIcon();
    // Without an application icon, the built-in program icon is shown.
    Image1->setPixmap(icon.isNull() ? AppIcons::program() : icon.pixmap(64, 64));
    // The filter lets a press on the plain QLabel reach Image1_MouseDown.
    Image1->installEventFilter(this);

    // All three labels share x 84 and width 185; only their text, row, height and font differ.
    auto label = [this](const char *name, const QString &text, int y, int h, qreal points, bool bold) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(84, y, 185, h);
        l->setFont(sansSerifFont(points, bold));
        return l;
    };
    Label1 = label("Label1", QStringLiteral("Quorvane"), 16, 25, 13.5, true);
    lblCompany = label("lblCompany", QStringLiteral("Brantmoor"), 64, 17, 9.75, false);
    lblVersion = label("lblVersion", QStringLiteral("Version 1.X.X"), 88, 17, 8.25, true);

    Form_Load();
}

void frmAbout::Form_Load()
{
    lblVersion->setText(QStringLiteral("Version %1.%2 Build %3")
                            .arg(QUORVANE_VERSION_MAJOR)
                            .arg(QUORVANE_VERSION_MINOR)
                            .arg(QUORVANE_VERSION_REVISION));
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonPress)
        Image1_MouseDown(static_cast<QMouseEvent *>(event)->modifiers());
    // The event is still passed on, so the label handles the press as usual.
    return QDialog::eventFilter(watched, event);
}

void frmAbout::Image1_MouseDown(Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (held != ServiceModifiers)
        return;
    // Made afresh each time, so it starts from the stored settings.
    frmDownloadOption options(this);
    Global::dialogs().exec(options);
}

void frmAbout::mnuAbout_Click(QWidget *owner, AboutPortHost &host)
{
    // This must be read before clearPortEnabled, because it is the only record of whether to
    // reopen the port.
    const bool wasEnabled = host.portEnabled();
    host.clearPortEnabled();
    host.CloseSerialPort();
    host.ShowPortDisabled();
    {
        // The dialog is destroyed when this block ends, before the port is touched again.
        frmAbout about(owner);
        Global::dialogs().exec(about);
    }
    if (wasEnabled) {
        // A port that was disabled before stays closed. Otherwise the disabled state is shown and
        // mnuPortReady_Click then reopens the port.
        host.ShowPortDisabled();
        host.mnuPortReady_Click();
    }
}
