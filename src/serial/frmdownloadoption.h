#pragma once

#include <QDialog>

#include <array>

class QGroupBox;
class QPushButton;
class QRadioButton;

// Chooses the download format (the header tag a stream must carry) and the port speed.
// Every opening starts from the stored settings.
class frmDownloadOption final : public QDialog
{
    Q_OBJECT

public:
    explicit frmDownloadOption(QWidget *owner = nullptr);

    // The confirmation asked before storing a choice.
    static QString confirmationText(int chosenFormat, bool slowBaud);

    std::array<QRadioButton *, 3> optFormat{}; // indices 1 and 2
    QGroupBox *frBaud = nullptr;
    std::array<QRadioButton *, 2> optBaudRate{}; // 0: 9600, 1: 115200
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    int chosenFormat = 0;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void cmdOK_Click();

    bool m_placed = false;
};
