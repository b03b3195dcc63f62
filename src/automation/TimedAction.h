#pragma once
// The timed action: one function key run once a minute.

namespace kelda {

class Session;

// Switches the timed action on or off with the key already chosen: flag,
// switch picture, check mark and MinuteTimer together. The first run comes
// one full minute after switching on.
void SetTimedAction(Session& session, bool on);

void MinuteTimerTick(Session& session);
// "Timed Action".
void TimedActionCommand(Session& session);
// The TIMER switch picture.
void SwitchTimerClick(Session& session);

}  // namespace kelda
