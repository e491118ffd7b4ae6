#pragma once

#include <QtGlobal>

// The Global routines of the serial link, beside core's Global objects.
namespace Global {
// Waits until Global::clock() has ticked on by ms milliseconds, serving window events on every
// pass. The clock must move: under a test clock, advance it from an event or a thread.
void WaitMilliseconds(qint32 ms);
// ClosePort on state().theSerialPort; harmless when it is closed or absent.
void CloseSerialPort();
// CloseSerialPort, then InitPort(state().portNumber); true when the port opened.
bool OpenSerialPort();
} // namespace Global
