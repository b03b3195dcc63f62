#include "command/HashCommands.h"

#include "app/Session.h"

namespace kelda {

std::string RunHashCommand(Session&, const std::string&) { return "XXXX"; }

}  // namespace kelda
