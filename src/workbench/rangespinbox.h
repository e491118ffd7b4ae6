#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>

// Says a number typed out of a box's range in a message once the box has gone back to its
// value; both range boxes share it.
class RangeRefusal
{
public:
    // Posts the message for box; a refusal already showing is not repeated.
    void post(QAbstractSpinBox *box, const QString &message);
    // A refused entry waits to be said (Enter must not go on with the old value meanwhile).
    bool pending() const { return m_pending; }

private:
    bool m_refusing = false;
    bool m_pending = false;
};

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
    bool refusalPending() const { return m_refusal.pending(); }

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    void fixup(QString &input) const override;

private:
    mutable RangeRefusal m_refusal;
};

// The same for decimal numbers: 1000 typed into a box of 0 to 100 is refused with a message,
// not cut to 100.
class RangeDoubleSpinBox final : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit RangeDoubleSpinBox(QWidget *parent = nullptr);

    QString refusal(const QString &typed) const;
    bool refusalPending() const { return m_refusal.pending(); }

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    void fixup(QString &input) const override;

private:
    mutable RangeRefusal m_refusal;
};
