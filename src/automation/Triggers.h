#pragma once
// Triggers: trigger.txt, its loader and the per-line matcher.

#include <string>
#include <vector>

#include "automation/TriggerMatcher.h"
#include "session/SharedState.h"

namespace kelda {

class Session;

// Replaces the whole trigger table from trigger.txt in the current folder,
// with the groups of trigger-groups.txt. Returns what the player must be
// told about the file before a trigger of it fires (a quote that never
// closes and so takes in the rest of the file, a file too large or no plain
// file, which leaves the table empty, a pattern that does not compile), a
// line each; the caller shows them once the terminal can.
std::vector<std::string> LoadTriggers(Session& session);
// "R&efresh Triggers": loads the table again and says what is wrong with the file.
void RefreshTriggersCommand(Session& session);
// Which triggers the line fires, settled before any action runs (a line
// that fires one is shown highlighted), in table order, with what their
// expressions matched; and tells of a sound. An expression that the match
// limit stopped is among them, as stopped.
std::vector<TriggerMatcher::Hit> MatchTriggers(Session& session, const std::string& line);
// The compiled table made again from the state's table and its switches.
void CompileTriggers(Session& session);
// "Edit T&riggers". With [Triggers] WatchFile the main window stays as it
// is: the file is read again once it is saved.
void EditTriggersCommand(Session& session);

// trigger.txt as it now stands on disk.
FileStamp StampOfTriggerFile();
// The trigger file's name as it is spelt on disk; "trigger.txt" while there is none.
std::string TriggerFileName();
// Reads trigger.txt again when it is no longer as the table was read from it,
// and says in a local line how many triggers it now holds. A file that cannot
// be opened is said once and leaves the table as it was: the game goes on.
void ReadTriggersIfChanged(Session& session);

}  // namespace kelda
