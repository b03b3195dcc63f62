#pragma once
// The rules of play that kelda.ini chooses beside the ones of old: trigger
// actions in their own case, command files of this system, references and
// escapes that let MUSH commands through, a readable log, and the line that
// fires a trigger shown before what its actions show.

namespace kelda {

class Session;

// Reads them into state.rules; a kelda.ini without them keeps the old rules.
void LoadPlayRules(Session& session);

}  // namespace kelda
