#include "rangespinbox.h"

#include "global.h"
#include "numberconv.h"
#include "userdialogs.h"

#include <QPointer>
#include <QTimer>

#include <cmath>

namespace {
// The typed text without the box's prefix and suffix.
QString bare(const QString &prefix, const QString &suffix, QString text)
{
    if (!prefix.isEmpty() && text.startsWith(prefix))
        text.remove(0, prefix.size());
    if (!suffix.isEmpty() && text.endsWith(suffix))
        text.chop(suffix.size());
    return text.trimmed();
}

// The typed number, in the box's language or in C's; false when it is none.
bool decimalNumber(const QDoubleSpinBox &box, const QString &text, double &value)
{
    const QString t = bare(box.prefix(), box.suffix(), text);
    bool ok = false;
    value = box.locale().toDouble(t, &ok);
    if (!ok)
        value = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(value);
}

bool wholeNumber(const QSpinBox &box, const QString &text, qint64 &value)
{
    bool ok = false;
    value = bare(box.prefix(), box.suffix(), text).toLongLong(&ok);
    return ok;
}
} // namespace

void RangeRefusal::post(QAbstractSpinBox *box, const QString &message)
{
    // Said once the box has gone back to its value, outside the focus change under way.
    m_pending = true;
    QPointer<QAbstractSpinBox> guard(box);
    QTimer::singleShot(0, box, [this, guard, message] {
        m_pending = false;
        if (m_refusing || !guard)
            return;
        m_refusing = true;
        Global::dialogs().message(guard, guard->window()->windowTitle(), message, UserDialogs::Icon::Warning,
                                  UserDialogs::Ok);
        m_refusing = false;
    });
}

RangeSpinBox::RangeSpinBox(QWidget *parent) : QSpinBox(parent)
{
    // The value follows the typing only once it is finished, so that a refused number goes
    // back to the value before it, not to its own first digits.
    setKeyboardTracking(false);
}

QString RangeSpinBox::refusal(const QString &typed) const
{
    return QStringLiteral("%1 is out of range: give a whole number from %2 to %3. The box keeps %4.")
        .arg(typed.trimmed())
        .arg(minimum())
        .arg(maximum())
        .arg(value() == minimum() && !specialValueText().isEmpty() ? specialValueText()
                                                                   : QString::number(value()));
}

QValidator::State RangeSpinBox::validate(QString &text, int &pos) const
{
    const QValidator::State state = QSpinBox::validate(text, pos);
    qint64 typed = 0;
    // Let the whole number stand while it is typed; fixup() refuses it when the typing ends.
    if (state == QValidator::Invalid && wholeNumber(*this, text, typed))
        return QValidator::Intermediate;
    return state;
}

void RangeSpinBox::fixup(QString &input) const
{
    qint64 typed = 0;
    if (wholeNumber(*this, input, typed) && (typed < minimum() || typed > maximum()))
        m_refusal.post(const_cast<RangeSpinBox *>(this), refusal(input));
}

RangeDoubleSpinBox::RangeDoubleSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    setKeyboardTracking(false);
}

QString RangeDoubleSpinBox::refusal(const QString &typed) const
{
    return QStringLiteral("%1 is out of range: give a number from %2 to %3. The box keeps %4.")
        .arg(bare(prefix(), suffix(), typed), numberText(minimum()), numberText(maximum()),
             value() == minimum() && !specialValueText().isEmpty() ? specialValueText()
                                                                   : numberText(value()));
}

QValidator::State RangeDoubleSpinBox::validate(QString &text, int &pos) const
{
    const QValidator::State state = QDoubleSpinBox::validate(text, pos);
    double typed = 0;
    // Only a number beyond the range stands, to be refused; too many decimals stay invalid.
    if (state == QValidator::Invalid && decimalNumber(*this, text, typed) && (typed < minimum() || typed > maximum()))
        return QValidator::Intermediate;
    return state;
}

void RangeDoubleSpinBox::fixup(QString &input) const
{
    double typed = 0;
    if (decimalNumber(*this, input, typed) && (typed < minimum() || typed > maximum()))
        m_refusal.post(const_cast<RangeDoubleSpinBox *>(this), refusal(input));
}
