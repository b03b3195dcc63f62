#pragma once
// The critical-hits rescue: a one-shot command fired when hit points fall to
// the critical level.

#include <cstdint>

namespace kelda {

class Session;

// Arms the rescue with the level and action stored in [Critical]: the flag
// and what shows it together. No question is asked.
void ArmRescue(Session& session);
// Disarms it: the flag and what shows it together.
void DisarmRescue(Session& session);

// Whether a hit-point reading fires the armed rescue: it is at or below the
// critical level. The flow then runs the action (flow/Automation).
bool RescueFires(const Session& session, std::int16_t hitPoints);

// "Action when Critical (Rescue)": `arming` is the check mark the player
// has just given the menu item.
void ActionWhenCriticalCommand(Session& session, bool arming);
// The RESCUE switch picture.
void SwitchCriticalClick(Session& session);

}  // namespace kelda
