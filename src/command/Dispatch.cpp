#include "command/Dispatch.h"

#include "app/Session.h"

namespace kelda {

void ProcessCommand(Session&, std::string&) {}
void RunTriggerAction(Session&, const std::string&) {}

}  // namespace kelda
