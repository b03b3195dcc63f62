#pragma once
// The critical-hits rescue: a one-shot command fired when hit points fall to
// the critical level.

#include <cstdint>

namespace kelda {

class Session;

// Arms the rescue with the level and action stored in [Critical]: flag,
// check mark and switch picture together. No question is asked.
void ArmRescue(Session& session);
// Disarms it: flag, check mark and switch picture together.
void DisarmRescue(Session& session);

// The rescue step of a hit-point reading: fires the armed rescue once the
// reading is at or below the critical level.
void RescueStep(Session& session, std::int16_t hitPoints);

// "Action when Critical (Rescue)".
void ActionWhenCriticalCommand(Session& session);
// The RESCUE switch picture.
void SwitchCriticalClick(Session& session);

}  // namespace kelda
