#pragma once

#include <QLabel>

class QTextLayout;

// A label whose text breaks between words where it can, and inside a word that is longer
// than a line (a long path) wherever it has to, so that nothing is cut at the sides.
class WrapAnywhereLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit WrapAnywhereLabel(QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out in lines of the given width and returns the height they take.
    int layOut(QTextLayout &layout, int width) const;
};
