#pragma once

class QWidget;

// Places a window centred on the screen it is on (the primary screen before it has one),
// whatever window owns it.
void centreOnScreen(QWidget &window);
