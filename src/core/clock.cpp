/*
 * SystemClock reads the time of day from QDateTime and counts its tick in steady-clock
 * milliseconds since construction, so tickMs starts near 0.
 */
#include "clock.h"

#include <QElapsedTimer>

#include <chrono>

namespace {
qint64 steadyNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

SystemClock::SystemClock() : m_startNs(steadyNs()) {}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::tickMs() const
{
    return (steadyNs() - m_startNs) / 1000000;
}
