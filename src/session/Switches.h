#pragma once
// The on/off switches of the status bar and the Switches menu that the
// session keeps (TRIGGERS, ECHO SENDS, LOGGING, AWAY, Alternate CR
// Handling). Each has one setter that keeps its flag and what shows it in
// step; every caller (the picture's click, a menu, a hash command, the away
// mode, the log) goes through it.

namespace kelda {

class Session;

void SetTriggersSwitch(Session& session, bool on);
void SetEchoSwitch(Session& session, bool on);
void SetLoggingSwitch(Session& session, bool on);
void SetAwaySwitch(Session& session, bool on);
void SetAlternateCrSwitch(Session& session, bool on);

// "Alternate CR Handling": read at start, never saved.
bool AlternateCrHandling(const Session& session);

}  // namespace kelda
