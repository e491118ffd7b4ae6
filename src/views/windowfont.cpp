/*
 * Gives a window the font sansSerifFont makes at 8.25 points, for its children to inherit.
 */
#include "windowfont.h"

#include "designfont.h"

#include <QWidget>

void useDesignFont(QWidget &window)
{
    window.setFont(sansSerifFont(8.25));
}
