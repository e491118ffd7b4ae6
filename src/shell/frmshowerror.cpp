/*
 * Builds and fills a fixed-size modal dialog that reports the session's current failure in two
 * framed sections: the error description and number, then the context and advice. The constructor
 * reads currentError, errorContext and errorAdvice from the shared session state. It picks the
 * advice through chooseErrorAdvice, then restores the default advice and clears the context, so
 * each report uses them up. All positions are written in twips and turned into pixels at 15 twips
 * per pixel. paintEvent outlines the two sections.
 */
#include "frmshowerror.h"

#include "designfont.h"
#include "windowfont.h"
#include "erroradvice.h"
#include "global.h"
#include "sessionstate.h"
#include "userdialogs.h"
#include "widgetdialogs.h"
#include "wrapanywherelabel.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
QRect twips(int left, int top, int width, int height)
{
    // Integer division truncates, so 3555 twips gives 237 pixels and 1455 gives 97.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// Shape1 and Shape2.
const QRect kShape1 = twips(240, 120, 3555, 1455);
const QRect kShape2 = twips(240, 1680, 3555, 2595);

QLabel *centredLabel(QWidget *parent, const char *name, const QRect &place, QLabel *label = nullptr)
{
    // A caller may pass a ready-made label, such as a WrapAnywhereLabel, so it gets the same name,
    // alignment, wrapping and place as a plain one.
    if (!label)
        label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setGeometry(place);
    return label;
}

QFont headingFont()
{
    return arialFont(9.75);
}
} // namespace

frmShowError::frmShowError(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmShowError"));
    setWindowTitle(QStringLiteral("Quorvane Error Message"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // 5550 by 4455 twips gives a fixed 370 by 297 pixel window.
    setFixedSize(5550 / 15, 4455 / 15);
    useDesignFont(*this);

    Exit = new QPushButton(QStringLiteral("OK"), this);
    Exit->setObjectName(QStringLiteral("Exit"));
    Exit->setGeometry(twips(3960, 180, 1455, 375));
    connect(Exit, &QPushButton::clicked, this, &frmShowError::Exit_Click);

    Label4 = centredLabel(this, "Label4", twips(360, 240, 3315, 255));
    Label4->setFont(headingFont());
    Label4->setText(QStringLiteral("WINDOWS SYSTEM DETAILS"));
    Label2 = centredLabel(this, "Label2", twips(360, 480, 3315, 495));
    Label3 = centredLabel(this, "Label3", twips(360, 960, 3315, 495));
    Label5 = centredLabel(this, "Label5", twips(360, 1800, 3315, 255));
    Label5->setFont(headingFont());
    Label5->setText(QStringLiteral("QUORVANE DETAILS"));
    // The context is often a path: it breaks anywhere rather than being cut at both sides.
    Label7 = centredLabel(this, "Label7", twips(360, 2160, 3315, 735), new WrapAnywhereLabel(this));
    Label1 = centredLabel(this, "Label1", twips(360, 3000, 3315, 1200));

    // Load: the window is built afresh for every failure it reports.
    SessionState &state = Global::state();
    Global::dialogs().beep();
    Label2->setText(displayText(state.currentError.description));
    Label3->setText(QStringLiteral("Error number ") + QString::number(state.currentError.code));
    // The advice is chosen from the error code, context and advice before the context and advice
    // are reset below, since it depends on all three.
    const QString advice = chooseErrorAdvice(state.currentError.code, state.errorContext, state.errorAdvice);
    Label7->setText(displayText(state.errorContext));
    Label1->setText(displayText(advice));
    // The reset comes after the labels are filled, so the next report shows the default advice
    // unless its caller sets its own, and shows no stale context.
    state.errorAdvice = state.defaultAdvice;
    state.errorContext.clear();
}

void frmShowError::showModal(QWidget *owner)
{
    // The window lives on the stack, so each call builds a fresh one that reads the state current
    // at that moment and is destroyed once exec returns.
    frmShowError window(owner);
    Global::dialogs().exec(window);
}

void frmShowError::Exit_Click()
{
    accept();
}

void frmShowError::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // Red frames drawn in whiteness mode: they come out white.
    QPainter painter(this);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    // Each rectangle is shrunk by one pixel per side so the 2-pixel pen, centred on the outline,
    // stays within the shape's bounds.
    painter.drawRect(kShape1.adjusted(1, 1, -1, -1));
    painter.drawRect(kShape2.adjusted(1, 1, -1, -1));
}
