/*
 * Builds the second-view choice and reads it back. The "Nothing" item carries no data, so
 * chosenSecondView returns nothing for it and the stored ViewMode for the others.
 */
#include "secondviewchoice.h"

#include <QComboBox>

QComboBox *secondViewChoice(QWidget *parent)
{
    auto *choice = new QComboBox(parent);
    choice->setObjectName(QStringLiteral("secondView"));
    choice->addItem(QStringLiteral("Nothing"));
    choice->addItem(QStringLiteral("Relief"), int(ViewMode::Relief));
    choice->addItem(QStringLiteral("Traces"), int(ViewMode::Traces));
    choice->setToolTip(QStringLiteral("A second view of the survey beside the map, the same size"));
    return choice;
}

std::optional<ViewMode> chosenSecondView(const QComboBox &choice)
{
    const QVariant data = choice.currentData();
    return data.isValid() ? std::optional<ViewMode>(ViewMode(data.toInt())) : std::nullopt;
}
