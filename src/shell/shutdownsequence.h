#pragma once

#include "errorcodes.h"
#include "mainwindowhost.h"

#include <functional>

class SerialPort;

// Stores the eight "Main" keys in their order; an Option1 of -1 (none selected) stores 0.
void storeMainStates(const MainControlStates &states);

// The box shown when the settings store cannot be written at the end.
QString storeFailureText(const AppError &error);

// The main window's unload: stores the control states, closes and releases the serial
// port, stores the port number and flushes the settings store (a store that cannot be
// written is reported in a box). Ending the program is the caller's last step.
class ShutdownSequence
{
public:
    using ReleasePort = std::function<void(SerialPort *)>;

    ShutdownSequence(MainWindowHost &host, ReleasePort releasePort);
    void run();

private:
    MainWindowHost &m_host;
    ReleasePort m_releasePort;
};
