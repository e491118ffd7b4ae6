#pragma once

#include <QImage>
#include <QPixmap>

// The program's own 32 by 32 pictures, drawn in code.
class AppIcons
{
public:
    static QPixmap program(); // a small colour map
    // The same picture at side by side pixels, for the installed icons; needs no display.
    static QImage programImage(int side);
    static QPixmap connected();   // a plug in its socket, green
    static QPixmap unconnected(); // a pulled plug, red cross
};
