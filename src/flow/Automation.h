#pragma once
// What the automation fired, run as commands: the triggers' actions, the
// rescue, the timed action, and what follows a connection made. The stages
// only say what they found; the runs start here.

#include <cstdint>

#include "automation/TriggerMatcher.h"

namespace kelda {

class Session;

// The actions of the fired triggers, each a run of its own, in table order.
void RunFiredActions(Session& session, const TriggerMatcher::Fired& fired);
// The armed rescue fires: its action as one command, then the notice, and
// the rescue is disarmed.
void RunRescue(Session& session);
// The rescue step of a hit-point reading: the rescue fires once the reading
// is at or below the critical level.
void RescueStep(Session& session, std::int16_t hitPoints);
// Once a minute while the timed action is on: its function key's commands.
void MinuteTimerTick(Session& session);
// A connection was made: a world's login, the startup sequence (when it
// plays on connecting) and the first receive.
void ConnectionMade(Session& session);

}  // namespace kelda
