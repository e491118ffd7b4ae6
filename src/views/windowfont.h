#pragma once

class QWidget;

// Gives a window the designs' form font, "MS Sans Serif" 8.25 point, which its controls
// inherit unless they are given a font of their own.
void useDesignFont(QWidget &window);
