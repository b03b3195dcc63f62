#pragma once
// Trigger groups, and triggers switched off, kept beside trigger.txt in a
// file of their own, trigger-groups.txt, so that trigger.txt stays as every
// reader of it has always read it. A line of the file is one of
//
//   group off NAME             the group NAME is switched off
//   trigger GROUP STATE PATTERN
//                              the trigger with that pattern (as the table
//                              holds it: a phrase in lower case, an
//                              expression as written) is in GROUP ("-" for
//                              none) and switched on or off
//
// Lines starting with ";" and lines of any other form are left out. A group
// is a word without blanks, compared without regard to case. The file is
// written whole, by a temporary file and a rename.

#include <string>
#include <string_view>
#include <vector>

namespace kelda {

class Session;
struct TriggersState;

inline constexpr const char* kTriggerGroupsFile = "trigger-groups.txt";

struct GroupsFile {
  struct Member {
    std::string group;  // empty for none
    bool off = false;
    std::string pattern;
    bool operator==(const Member&) const = default;
  };
  std::vector<Member> members;
  std::vector<std::string> groupsOff;
  bool operator==(const GroupsFile&) const = default;
};
GroupsFile ParseGroupsFile(std::string_view text);
std::string FormatGroupsFile(const GroupsFile& groups);

// Whether a name can be a group: a word of printable characters, not "-".
bool IsGroupName(std::string_view name);
bool GroupIsOff(const TriggersState& triggers, std::string_view group);

// Reads the file into the slots of the table as it stands; a pattern that no
// slot holds any more is forgotten at the next save.
void LoadTriggerGroups(Session& session);
// Writes the file from the table; 0 when written, otherwise why not
// (FileErrorText tells it).
int SaveTriggerGroups(Session& session);
// Switches each slot of the compiled table: on unless the player switched it
// off or its group is off. The triggers switch stays above them all.
void ApplyTriggerSwitches(Session& session);

}  // namespace kelda
