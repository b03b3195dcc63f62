#pragma once
// Triggers: trigger.txt, its loader and the per-line matcher.

#include <string>

namespace kelda {

class Session;

// Replaces the whole trigger table from trigger.txt in the current folder.
void LoadTriggers(Session& session);
// Runs the action of every trigger whose pattern the line holds.
void CheckTriggers(Session& session, const std::string& line);
// "Edit T&riggers".
void EditTriggersCommand(Session& session);

}  // namespace kelda
