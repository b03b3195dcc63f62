#pragma once
// The hash-command interpreter: the client's own commands.

#include <string>

namespace kelda {

class Session;

// Carries out a hash command (the whole command, its command character
// included). A result beginning with "XXXX" means handled, nothing to send.
std::string RunHashCommand(Session& session, const std::string& command);

}  // namespace kelda
