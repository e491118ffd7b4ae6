#pragma once

#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The Select Port dialog: one option per port, those that cannot be used disabled.
class frmSetupCom final : public QDialog
{
    Q_OBJECT

public:
    explicit frmSetupCom(QWidget *parent = nullptr);

    // Probes ports 1 to 8 and offers Port. Runs once: the caller runs it before showing the
    // dialog modally, and a plain show() runs it if nobody did.
    void Form_Load();

    // The port offered and chosen; 1 after OK, 2 after Cancel, 0 when closed by the frame.
    qint16 Port = 0;
    qint16 ReturnVal = 0;

    QGroupBox *fraCom = nullptr;
    std::array<QRadioButton *, 9> optCom{}; // 1..8; 0 unused
    QLabel *lblNote = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void optCom_Click(int index);
    void btnOK_Click();
    void btnCancel_Click();

    bool m_loaded = false;
};
