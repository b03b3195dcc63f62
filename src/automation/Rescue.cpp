#include "automation/Rescue.h"

#include "app/Session.h"

namespace kelda {

void ActionWhenCriticalCommand(Session&) {}
void SwitchCriticalClick(Session&) {}

}  // namespace kelda
