#pragma once

#include <QString>
#include <QtPlugin>

// The main window and everything it needs, built as the plugin quorvane-window.so, so that the
// program answers --help and --version with Qt Core alone and loads Qt Widgets, the charts and
// the 3-D plot only to open its window.
class WindowModule
{
public:
    virtual ~WindowModule() = default;

    // Makes the application on argc/argv (which must outlive it), enters workDir when it is not
    // empty, opens the main window and, once it runs, givenFile; returns the exit status.
    virtual int run(int &argc, char **argv, const QString &workDir, const QString &givenFile) = 0;
};

#define QUORVANE_WINDOW_MODULE_IID "io.github.quorvane.WindowModule/1"
Q_DECLARE_INTERFACE(WindowModule, QUORVANE_WINDOW_MODULE_IID)
