#pragma once

#include <QString>
#include <QStringList>
#include <QtPlugin>

// The companion's commands that need Qt Gui, the exchange layer or the serial port, built as the
// plugin quorvane-cli-commands.so and loaded only when one of them runs, so that the plain
// commands start with Qt Core alone.
class CommandModule
{
public:
    virtual ~CommandModule() = default;

    // Runs the command name on the words after it and returns its exit status; 2 with a message
    // for a name the module does not hold.
    virtual int run(const QString &name, const QStringList &args) = 0;
    // The text of "quorvane-cli NAME --help"; empty for a name the module does not hold.
    virtual QString help(const QString &name) = 0;
};

#define QUORVANE_CLI_MODULE_IID "io.github.quorvane.CommandModule/1"
Q_DECLARE_INTERFACE(CommandModule, QUORVANE_CLI_MODULE_IID)
