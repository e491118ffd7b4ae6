#pragma once

#include <QDialog>

// The program's one window for reporting a failure in detail. It reads currentError,
// errorContext and errorAdvice from the session state and consumes the last two.
class frmShowError final : public QDialog
{
    Q_OBJECT

public:
    explicit frmShowError(QWidget *owner = nullptr);

    // Shows the window modally (through the dialog seam) for the current failure.
    static void showModal(QWidget *owner);
};
