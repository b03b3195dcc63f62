#include "automation/TimedAction.h"

#include "app/Session.h"

namespace kelda {

void MinuteTimerTick(Session&) {}
void TimedActionCommand(Session&) {}
void SwitchTimerClick(Session&) {}

}  // namespace kelda
