#pragma once

#include <QSpinBox>

// A spin box that refuses a whole number typed out of its range with a message, instead of
// cutting it to its first digits (99 in a box of 1 to 16 used to become 9). The box keeps
// the value it had.
class RangeSpinBox final : public QSpinBox
{
    Q_OBJECT

public:
    explicit RangeSpinBox(QWidget *parent = nullptr);

    // The text of the message for a refused entry.
    QString refusal(const QString &typed) const;
    // A refused entry waits to be said (Enter must not go on with the old value meanwhile).
    bool refusalPending() const { return m_pending; }

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    void fixup(QString &input) const override;

private:
    void refuse(const QString &typed);
    bool m_refusing = false;
    mutable bool m_pending = false;
};
