#pragma once

#include <QWidget>

class QLabel;

// Covers the screen with the program's picture while it starts.
class frmSplash final : public QWidget
{
    Q_OBJECT

public:
    explicit frmSplash(QWidget *parent = nullptr);

    // The picture, drawn at the given size.
    static QPixmap picture(const QSize &size);

    QLabel *Image1 = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
