/*
 * Test clock whose date-time and tick counter stay fixed until advance() moves both by the same
 * milliseconds, while setNow() changes only the date-time.
 */
#pragma once

#include "clock.h"

// A clock that moves only when told to.
class FakeClock final : public Clock
{
public:
    QDateTime now() const override { return m_now; }
    qint64 tickMs() const override { return m_tick; }

    void setNow(const QDateTime &now) { m_now = now; }
    void advance(qint64 ms)
    {
        m_tick += ms;
        m_now = m_now.addMSecs(ms);
    }

private:
    QDateTime m_now{QDate(2026, 12, 25), QTime(14, 3, 59)};
    qint64 m_tick = 0;
};
