#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The program's one window for reporting a failure in detail. It reads currentError,
// errorContext and errorAdvice from the session state and consumes the last two.
class frmShowError final : public QDialog
{
    Q_OBJECT

public:
    // Loading the window sounds the beep, fills it and consumes the context and advice.
    explicit frmShowError(QWidget *owner = nullptr);

    // Shows the window modally (through the dialog seam) for the current failure.
    static void showModal(QWidget *owner);

    QPushButton *Exit = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label1 = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Exit_Click();
};
