#include "automation/Triggers.h"

#include "app/Session.h"

namespace kelda {

void LoadTriggers(Session&) {}
void CheckTriggers(Session&, const std::string&) {}
void EditTriggersCommand(Session&) {}

}  // namespace kelda
