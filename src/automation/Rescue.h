#pragma once
// The critical-hits rescue: a one-shot command fired when hit points fall to
// the critical level.

namespace kelda {

class Session;

// "Action when Critical (Rescue)".
void ActionWhenCriticalCommand(Session& session);
// The RESCUE switch picture.
void SwitchCriticalClick(Session& session);

}  // namespace kelda
