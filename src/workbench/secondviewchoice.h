#pragma once

#include "surveyview.h"

#include <optional>

class QComboBox;
class QWidget;

// The choice of what a report shows beside its map: nothing, the relief or the traces.
// The Report window and the site mosaic's report offer it alike.
QComboBox *secondViewChoice(QWidget *parent);
std::optional<ViewMode> chosenSecondView(const QComboBox &choice);
