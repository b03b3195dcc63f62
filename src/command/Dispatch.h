#pragma once
// The one dispatcher for a single command, whatever its source, and the
// cutting of a trigger action into its commands.

#include <memory>
#include <string>
#include <vector>

#include "command/Runs.h"
#include "command/TriggerActions.h"

#include "net/Send.h"

namespace kelda {

class Session;

// Runs one command: alias, speedwalk, word references and target, hash
// command, or a send to the game, with the line end as asked. The caller's
// text is rewritten on the way. A command of a trigger's action has the
// expression's captures for its %0..%9, put in last of all, so that what
// they bring in is never cut, unescaped or read as a command.
void ProcessCommand(Session& session, std::string& command, LineEnd lineEnd = LineEnd::Add,
                    const Captures* captures = nullptr);
// Commands as the steps of a run, each dispatched with its line end.
Frame CommandsFrame(Session& session, std::vector<std::string> commands, LineEnd lineEnd = LineEnd::Add,
                    std::shared_ptr<const Captures> captures = nullptr);
// A run of its own of these commands.
void RunCommands(Session& session, std::vector<std::string> commands);
// The same for the commands of a typed line: a script's alias may take each
// before it is read as an alias or a hash command.
void RunTypedCommands(Session& session, std::vector<std::string> commands);
// Cuts a trigger action at ";" (at most 255 commands) and runs each.
void RunTriggerAction(Session& session, const std::string& action);
// The commands of a trigger's action, already cut, as a run of their own.
void RunTriggerCommands(Session& session, std::vector<std::string> commands, std::shared_ptr<const Captures> captures);

}  // namespace kelda
