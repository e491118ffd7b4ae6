#pragma once

#include <QDialog>

class QFrame;
class QLabel;

// What the About command needs of the main window's port state.
class AboutPortHost
{
public:
    virtual ~AboutPortHost() = default;
    virtual bool portEnabled() const = 0;
    virtual void clearPortEnabled() = 0;
    virtual void CloseSerialPort() = 0;
    virtual void ShowPortDisabled() = 0;
    virtual void mnuPortReady_Click() = 0; // the port toggle
};

// The program's name, maker and version. Ctrl+Shift and a click on the picture opens the
// download options, the only way to reach them.
class frmAbout final : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *owner = nullptr);

    // Help > About: the port is closed while the window is open and opened again afterwards
    // when it had been enabled.
    static void mnuAbout_Click(QWidget *owner, AboutPortHost &host);

    // The exact modifier keys of the service gesture.
    static constexpr Qt::KeyboardModifiers ServiceModifiers = Qt::ShiftModifier | Qt::ControlModifier;

    QFrame *Shape1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *lblCompany = nullptr;
    QLabel *lblVersion = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void Image1_MouseDown(Qt::KeyboardModifiers modifiers);
};
