#pragma once
// The timed action: one function key run once a minute.

namespace kelda {

class Session;

void MinuteTimerTick(Session& session);
// "Timed Action".
void TimedActionCommand(Session& session);
// The TIMER switch picture.
void SwitchTimerClick(Session& session);

}  // namespace kelda
