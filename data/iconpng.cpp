// Build step: writes the program's picture at one size as a PNG for the icon theme.
#include "appicons.h"

#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    bool ok = false;
    const int side = argc == 3 ? QString::fromLocal8Bit(argv[1]).toInt(&ok) : 0;
    if (!ok || side < 16 || side > 1024) {
        std::fputs("usage: quorvane-iconpng SIDE OUT.png (SIDE 16 to 1024)\n", stderr);
        return 2;
    }
    if (!AppIcons::programImage(side).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "quorvane-iconpng: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
