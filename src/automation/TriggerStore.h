#pragma once
// Triggers changed from inside the program (#trigger, #untrigger, #group and
// the Automation window): each change is made in trigger.txt itself, as the
// player would make it in an editor, the rest of the file left byte for byte
// as it was, and the table is then read again from the file. The file is
// written whole, by a temporary file and a rename: when that fails, the file
// and the table stay as they were and the player is told why.
//
// Groups and switched-off triggers go to trigger-groups.txt the same way; a
// switch that file cannot take still holds until the program ends.

#include <string>
#include <string_view>

#include "automation/Outcome.h"

namespace kelda {

class Session;

// A trigger as one line of trigger.txt: each field as it stands, in double
// quotes where it holds a comma or a line end or begins with a blank or a
// quote; empty when it cannot be written (a field that needs the quotes holds
// one itself, which the file has no way to write).
std::string TriggerRecord(std::string_view pattern, std::string_view action);

// The pattern and action a record stands for, as the table would hold them;
// a refusal when the record is not one trigger, its pattern does not compile
// or its action is wrong. `record` is a line of trigger.txt as typed.
struct ReadRecord {
  std::string pattern;  // as the table holds it
  std::string action;
  std::string refusal;  // empty when the record is good
};
ReadRecord ReadTriggerRecord(const Session& session, std::string_view record);

// Adds the trigger of a record; one whose pattern the table holds already is
// changed in its place instead (every other trigger with that pattern goes).
Outcome AddTrigger(Session& session, std::string_view record);
// The trigger at a slot, which the caller saw holding the pattern
// `expected`, given the record; its group and switch go with it. Refused
// when the slot no longer holds that pattern (the file was changed outside).
Outcome ChangeTrigger(Session& session, int slot, std::string_view expected, std::string_view record);
// Every trigger whose pattern, as the table holds it, is `pattern`.
Outcome RemoveTriggers(Session& session, std::string_view pattern);
Outcome RemoveTriggerAt(Session& session, int slot, std::string_view expected);

// A trigger's own switch and its group (a word; empty for none), and a
// group's switch, saved in trigger-groups.txt.
Outcome SwitchTrigger(Session& session, int slot, bool on);
Outcome SetTriggerGroup(Session& session, int slot, std::string_view group);
Outcome SwitchGroup(Session& session, std::string_view group, bool on);

// A pattern as the table holds it: a phrase in lower case, an expression as
// written (with [Triggers] Regex).
std::string PatternAsHeld(const Session& session, std::string_view written);

}  // namespace kelda
