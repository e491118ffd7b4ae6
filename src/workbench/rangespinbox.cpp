#include "rangespinbox.h"

#include "global.h"
#include "numberconv.h"
#include "userdialogs.h"

#include <QTimer>

#include <cmath>
#include <type_traits>

template <typename Box> RangeRefusingBox<Box>::RangeRefusingBox(QWidget *parent) : Box(parent)
{
    // The value follows the typing only once it is finished, so that a refused number goes
    // back to the value before it, not to its own first digits.
    this->setKeyboardTracking(false);
}

template <typename Box> QString RangeRefusingBox<Box>::refusal(const QString &text) const
{
    const QString typed = bare(text);
    if constexpr (std::is_same_v<Box, QSpinBox>)
        return QStringLiteral("%1 is out of range: give a whole number from %2 to %3. The box keeps %4.")
            .arg(typed)
            .arg(this->minimum())
            .arg(this->maximum())
            .arg(this->value() == this->minimum() && !this->specialValueText().isEmpty()
                     ? this->specialValueText()
                     : QString::number(this->value()));
    else
        return QStringLiteral("%1 is out of range: give a number from %2 to %3. The box keeps %4.")
            .arg(typed, numberText(this->minimum()), numberText(this->maximum()),
                 numberText(this->value()));
}

// The number as typed, without the box's prefix and suffix ("150", not "150 %").
template <typename Box> QString RangeRefusingBox<Box>::bare(QString text) const
{
    if (!this->prefix().isEmpty() && text.startsWith(this->prefix()))
        text.remove(0, this->prefix().size());
    if (!this->suffix().isEmpty() && text.endsWith(this->suffix()))
        text.chop(this->suffix().size());
    return text.trimmed();
}

template <typename Box> bool RangeRefusingBox<Box>::typedNumber(QString text, double &value) const
{
    text = bare(text);
    bool ok = false;
    if constexpr (std::is_same_v<Box, QSpinBox>)
        value = double(text.trimmed().toLongLong(&ok));
    else
        value = this->locale().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value);
}

template <typename Box> QValidator::State RangeRefusingBox<Box>::validate(QString &text, int &pos) const
{
    const QValidator::State state = Box::validate(text, pos);
    double typed = 0;
    // Let the number stand while it is typed; fixup() refuses it when the typing ends.
    if (state == QValidator::Invalid && typedNumber(text, typed))
        return QValidator::Intermediate;
    return state;
}

template <typename Box> void RangeRefusingBox<Box>::fixup(QString &input) const
{
    double typed = 0;
    if (typedNumber(input, typed) && (typed < this->minimum() || typed > this->maximum())) {
        // Said once the box has gone back to its value, outside the focus change under way.
        const QString text = input;
        m_pending = true;
        auto *self = const_cast<RangeRefusingBox *>(this);
        QTimer::singleShot(0, self, [self, text] { self->refuse(text); });
    }
}

template <typename Box> void RangeRefusingBox<Box>::refuse(const QString &typed)
{
    m_pending = false;
    if (m_refusing)
        return;
    m_refusing = true;
    Global::dialogs().message(this, this->window()->windowTitle(), refusal(typed), UserDialogs::Icon::Warning,
                              UserDialogs::Ok);
    m_refusing = false;
}

template class RangeRefusingBox<QSpinBox>;
template class RangeRefusingBox<QDoubleSpinBox>;
