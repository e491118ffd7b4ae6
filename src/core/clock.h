#pragma once

#include <QDateTime>

// Date, time and a monotonic millisecond tick, injectable for tests.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Milliseconds on a clock that never wraps or jumps (not the time of day).
    virtual qint64 tickMs() const = 0;
};

class SystemClock final : public Clock
{
public:
    SystemClock();
    QDateTime now() const override;
    qint64 tickMs() const override;

private:
    qint64 m_startNs;
};
