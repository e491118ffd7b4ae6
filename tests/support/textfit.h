#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QWidget;

// Every text a window shows in its own labels, buttons, check boxes, frames and text boxes
// must be readable whole in whichever font stands in for the design fonts. Returns one line
// per control whose text does not fit, naming the control; empty when everything fits.
// `later` gives texts that a control shows only once the program runs (its longest ones):
// each is put into its control for the check, and the control's own text comes back.
QStringList textsThatDoNotFit(QWidget &window, const QList<QPair<QWidget *, QString>> &later = {});
