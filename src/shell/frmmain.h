#pragma once

#include <QMainWindow>

// The program's home screen.
class frmMain final : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmMain(QWidget *parent = nullptr);
};
