#pragma once
// The one dispatcher for a single command, whatever its source, and the
// cutting of a trigger action into its commands.

#include <string>

#include "net/Send.h"

namespace kelda {

class Session;

// Runs one command: alias, speedwalk, word references and target, hash
// command, or a send to the game, with the line end as asked. The caller's
// text is rewritten on the way.
void ProcessCommand(Session& session, std::string& command, LineEnd lineEnd = LineEnd::Add);
// Cuts a trigger action at ";" (at most 255 commands) and runs each.
void RunTriggerAction(Session& session, const std::string& action);

}  // namespace kelda
