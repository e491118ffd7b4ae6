#pragma once

#include <QString>

class QWidget;

// The keys every Tools window answers: Esc closes it, and Enter presses its main button
// (the child named mainButton) when the key reaches the window unused, so that a text box
// that takes Enter keeps it. The window also stays wholly on its screen whenever it is
// shown or grows.
void installWindowKeys(QWidget &window, const QString &mainButton = QString());

// Shows the window, un-minimised, raised and active.
void presentWindow(QWidget &window);

// Moves the window so that its frame lies wholly on the screen it is on (its top left
// corner first, when the window is larger than the screen).
void keepOnScreen(QWidget &window);
