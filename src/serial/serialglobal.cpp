/*
 * Thin wrappers over the session's SerialPort, plus a wait that keeps serving window events.
 */
#include "serialglobal.h"

#include "clock.h"
#include "global.h"
#include "serialport.h"
#include "sessionstate.h"

#include <QCoreApplication>

namespace Global {
void WaitMilliseconds(qint32 ms)
{
    const Clock &c = clock();
    const qint64 start = c.tickMs();
    // A zero or negative ms returns at once without serving events.
    while (c.tickMs() - start < ms)
        QCoreApplication::processEvents();
}

void CloseSerialPort()
{
    if (SerialPort *port = state().theSerialPort)
        port->ClosePort();
}

bool OpenSerialPort()
{
    CloseSerialPort();
    SerialPort *port = state().theSerialPort;
    return port && port->InitPort(state().portNumber);
}
} // namespace Global
