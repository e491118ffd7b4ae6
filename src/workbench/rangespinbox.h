#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>

// A box that refuses a number typed out of its range with a message, instead of cutting it
// to its first digits (99 in a box of 1 to 16 used to become 9). The box keeps the value it had.
class RefusingBox
{
public:
    virtual ~RefusingBox() = default;
    // A refused entry waits to be said (Enter must not go on with the old value meanwhile).
    virtual bool refusalPending() const = 0;
};

template <typename Box> class RangeRefusingBox : public Box, public RefusingBox
{
public:
    explicit RangeRefusingBox(QWidget *parent);

    // The text of the message for a refused entry.
    QString refusal(const QString &typed) const;
    bool refusalPending() const override { return m_pending; }

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    void fixup(QString &input) const override;

private:
    // The typed number without the box's prefix and suffix; false when it is not a number of
    // the box's kind.
    bool typedNumber(QString text, double &value) const;
    QString bare(QString text) const;
    void refuse(const QString &typed);
    bool m_refusing = false;
    mutable bool m_pending = false;
};

// For whole numbers.
class RangeSpinBox final : public RangeRefusingBox<QSpinBox>
{
    Q_OBJECT

public:
    explicit RangeSpinBox(QWidget *parent = nullptr) : RangeRefusingBox(parent) {}
};

// For numbers with decimals.
class RangeDoubleSpinBox final : public RangeRefusingBox<QDoubleSpinBox>
{
    Q_OBJECT

public:
    explicit RangeDoubleSpinBox(QWidget *parent = nullptr) : RangeRefusingBox(parent) {}
};
