#pragma once

#include <QGuiApplication>

#include <memory>

// Fonts, SVG and PDF painting need a GUI application; a headless one will do.
inline std::unique_ptr<QGuiApplication> headlessGuiApplication()
{
    if (QCoreApplication::instance())
        return nullptr;
    static int argc = 3;
    static char name[] = "quorvane-cli", platform[] = "-platform", offscreen[] = "offscreen";
    static char *argv[] = {name, platform, offscreen, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}
