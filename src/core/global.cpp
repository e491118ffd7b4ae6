/*
 * Holds the program-wide objects: the session state as a function-local static, and plain pointers
 * to the installed dialogs and clock, which Global does not own. clock() falls back to a built-in
 * SystemClock while no clock is set.
 */
#include "global.h"

#include "clock.h"
#include "sessionstate.h"
#include "userdialogs.h"

#include <QtGlobal>

namespace {
UserDialogs *g_dialogs = nullptr;
Clock *g_clock = nullptr;
} // namespace

namespace Global {
SessionState &state()
{
    static SessionState s;
    return s;
}

UserDialogs &dialogs()
{
    Q_ASSERT_X(g_dialogs, "Global::dialogs", "no dialogs installed");
    return *g_dialogs;
}

void setDialogs(UserDialogs *dialogs)
{
    g_dialogs = dialogs;
}

Clock &clock()
{
    static SystemClock systemClock;
    return g_clock ? *g_clock : systemClock;
}

void setClock(Clock *clock)
{
    g_clock = clock;
}
} // namespace Global
