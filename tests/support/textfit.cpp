/*
 * Checks, for each label, check box, radio button, push button, group box and line edit under a
 * window, whether its text fits the widget's current size in its current font, and returns one
 * described line per misfit. misfit() picks the test by widget class and measures with the
 * widget's own font metrics or size hints; describe() formats the line. textOf() and setTextOf()
 * let textsThatDoNotFit() swap a longer run-time text into a control, measure it, and put the
 * control's own text back.
 */
#include "textfit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace {
// A button's text as shown: "&&" is one ampersand, a single one marks the next letter.
QString shownText(const QString &text)
{
    QString shown;
    // "&&" becomes one "&" and "&x" becomes "x"; a lone "&" at the very end stays, since no
    // character follows it. Example: "Save && &Quit" gives "Save & Quit".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

QString describe(const QWidget *w, const QString &text, const QString &why)
{
    // Yields lines such as: okButton (QPushButton) "Apply": needs 60 pixels, has 50.
    return QStringLiteral("%1 (%2) \"%3\": %4")
        .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()), text, why);
}

QString labelMisfit(const QLabel *label)
{
    // A label with a buddy shows its mnemonic's "&" as an underline.
    const QString text = label->buddy() ? shownText(label->text()) : label->text();
    // A wrapping label is judged by its widest word and by the height its wrapped text needs at
    // the current width, not by the width of one long line.
    if (label->wordWrap() || label->hasHeightForWidth()) {
        // The widest word (a wrapping label's minimum width) and the wrapped lines.
        if (label->minimumSizeHint().width() > label->width())
            return describe(label, text, QStringLiteral("a word is wider than the control"));
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            return describe(
                label, text,
                QStringLiteral("needs %1 pixels of height, has %2").arg(needed).arg(label->height()));
        return QString();
    }
    // contentsRect leaves out the label's frame and margins, so the text is compared with the room
    // actually left for it.
    const QRect area = label->contentsRect();
    // With flags 0 each line break starts a new line, so multi-line text needs the height of all
    // its lines and the width of its longest one.
    const QSize needed = label->fontMetrics().size(0, text);
    if (needed.width() > area.width() || needed.height() > area.height())
        return describe(label, text,
                        QStringLiteral("needs %1x%2 pixels, has %3x%4")
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(area.width())
                            .arg(area.height()));
    return QString();
}

QString misfit(QWidget *w)
{
    // A label with empty text is never a misfit.
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (label->text().isEmpty())
            return QString();
        return labelMisfit(label);
    }
    // Check and radio boxes come before QPushButton: all three are QAbstractButton, but only these
    // two draw an indicator, which their size hint includes.
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
        auto *box = static_cast<QAbstractButton *>(w);
        // The hint holds the indicator, its spacing and the text.
        if (!box->text().isEmpty() && box->sizeHint().width() > box->width())
            return describe(
                box, box->text(),
                QStringLiteral("needs %1 pixels, has %2").arg(box->sizeHint().width()).arg(box->width()));
        return QString();
    }
    if (auto *button = qobject_cast<QPushButton *>(w)) {
        // The "&" markers are removed before measuring since they are not drawn, and four pixels
        // are added as the button's own room.
        const int needed = button->fontMetrics().horizontalAdvance(shownText(button->text())) + 4;
        if (!button->text().isEmpty() && needed > button->width())
            return describe(button, button->text(),
                            QStringLiteral("needs %1 pixels, has %2").arg(needed).arg(button->width()));
        return QString();
    }
    if (auto *frame = qobject_cast<QGroupBox *>(w)) {
        const int needed = frame->fontMetrics().horizontalAdvance(shownText(frame->title()));
        // A title exactly as wide as the frame already counts as a misfit.
        if (needed >= frame->width())
            return describe(frame, frame->title(),
                            QStringLiteral("needs %1 pixels, has %2").arg(needed).arg(frame->width()));
        return QString();
    }
    if (auto *box = qobject_cast<QLineEdit *>(w)) {
        // The frame and the box's own margins take about four pixels each side.
        const int needed = box->fontMetrics().horizontalAdvance(box->text()) + 8;
        if (!box->text().isEmpty() && needed > box->width())
            return describe(box, box->text(),
                            QStringLiteral("needs %1 pixels, has %2").arg(needed).arg(box->width()));
        return QString();
    }
    // Widgets of any other class are not checked.
    return QString();
}

QString textOf(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    // One QAbstractButton case covers push buttons, check boxes and radio buttons alike, matching
    // setTextOf().
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text();
    if (auto *frame = qobject_cast<QGroupBox *>(w))
        return frame->title();
    if (auto *box = qobject_cast<QLineEdit *>(w))
        return box->text();
    return QString();
}

void setTextOf(QWidget *w, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setText(text);
    else if (auto *frame = qobject_cast<QGroupBox *>(w))
        frame->setTitle(text);
    else if (auto *box = qobject_cast<QLineEdit *>(w))
        box->setText(text);
}
} // namespace

QStringList textsThatDoNotFit(QWidget &window, const QList<QPair<QWidget *, QString>> &later)
{
    QStringList misfits;
    // findChildren searches recursively, so controls inside nested frames and layouts are checked;
    // the window itself is not.
    for (QWidget *w : window.findChildren<QWidget *>()) {
        const QString m = misfit(w);
        if (!m.isEmpty())
            misfits << m;
    }
    // A control listed here is checked twice: above with its own text, here with the longer one.
    for (const auto &[w, text] : later) {
        const QString own = textOf(w);
        {
            // Blocking signals keeps textChanged and similar signals from reaching the program's
            // slots while a text that is not its own is in place.
            const QSignalBlocker quiet(w);
            setTextOf(w, text);
        }
        const QString m = misfit(w);
        if (!m.isEmpty())
            misfits << m;
        // The own text goes back under a blocker as well, so the control ends as it began.
        const QSignalBlocker quiet(w);
        setTextOf(w, own);
    }
    return misfits;
}
