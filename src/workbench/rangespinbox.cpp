#include "rangespinbox.h"

#include "global.h"
#include "userdialogs.h"

#include <QTimer>

namespace {
// The typed number without the box's prefix and suffix; false when it is not a whole number.
bool wholeNumber(const QSpinBox &box, QString text, qint64 &value)
{
    if (!box.prefix().isEmpty() && text.startsWith(box.prefix()))
        text.remove(0, box.prefix().size());
    if (!box.suffix().isEmpty() && text.endsWith(box.suffix()))
        text.chop(box.suffix().size());
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok;
}
} // namespace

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
    if (wholeNumber(*this, input, typed) && (typed < minimum() || typed > maximum())) {
        // Said once the box has gone back to its value, outside the focus change under way.
        const QString text = input;
        m_pending = true;
        auto *self = const_cast<RangeSpinBox *>(this);
        QTimer::singleShot(0, self, [self, text] { self->refuse(text); });
    }
}

void RangeSpinBox::refuse(const QString &typed)
{
    m_pending = false;
    if (m_refusing)
        return;
    m_refusing = true;
    Global::dialogs().message(this, window()->windowTitle(), refusal(typed), UserDialogs::Icon::Warning,
                              UserDialogs::Ok);
    m_refusing = false;
}
