#pragma once

class Clock;
class UserDialogs;
struct SessionState;

// The program-wide objects: the session record and the two seams. Start-up installs the
// real dialogs and clock; tests install doubles.
namespace Global {
SessionState &state();
UserDialogs &dialogs();
void setDialogs(UserDialogs *dialogs);
Clock &clock();
void setClock(Clock *clock);
} // namespace Global
