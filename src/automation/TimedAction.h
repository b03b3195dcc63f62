#pragma once
// The timed action: one function key run once a minute.

namespace kelda {

class Session;

// Switches the timed action on or off with the key already chosen: the
// flag, what shows it and MinuteTimer together. The first run comes
// one full minute after switching on.
void SetTimedAction(Session& session, bool on);

// "Timed Action": `on` is the check mark the player has just given the menu
// item.
void TimedActionCommand(Session& session, bool on);
// The TIMER switch picture.
void SwitchTimerClick(Session& session);

}  // namespace kelda
