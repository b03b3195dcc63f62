/*
 * Keeps which group each trigger belongs to and which triggers and groups are switched off, in a
 * text file apart from the triggers themselves. Entries are tied to triggers by pattern, not by
 * slot number, so the patterns must be in place before LoadTriggerGroups runs. Loading fills the
 * session state only; ApplyTriggerSwitches carries that state over to the trigger table.
 */
#include "automation/TriggerGroups.h"

#include <algorithm>

#include "automation/TriggerTable.h"
#include "platform/RegularFiles.h"
#include "platform/TextRules.h"
#include "session/Session.h"

namespace kelda {

namespace {

// Stands in the file for "no group", so that the state is still the third word of the line.
// IsGroupName refuses it as a real name.
constexpr std::string_view kNoGroup = "-";

// The next word of `rest`, taken off it with the blank after it.
std::string_view TakeWord(std::string_view& rest) {
  // Only one blank is taken off, so two in a row give an empty word next time.
  const std::size_t blank = rest.find(' ');
  std::string_view word = rest.substr(0, blank);
  rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  return word;
}

}  // namespace

bool IsGroupName(std::string_view name) {
  if (name.empty() || name == kNoGroup) return false;
  // The cast matters: where char is signed, bytes from 0x80 up would be negative and accented
  // letters would be refused.
  return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) > ' ' && c != 0x7F; });
}

bool GroupIsOff(const TriggersState& triggers, std::string_view group) {
  if (group.empty()) return false;
  return std::any_of(triggers.groupsOff.begin(), triggers.groupsOff.end(),
                     [group](const std::string& off) { return EqualsNoCase(off, group); });
}

GroupsFile ParseGroupsFile(std::string_view text) {
  GroupsFile groups;
  while (!text.empty()) {
    // Cutting at either character turns CR LF into a line and an empty one, which is skipped, so
    // both styles of line ending are read.
    const std::size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == ';') continue;
    std::string_view rest = line;
    const std::string_view kind = TakeWord(rest);
    if (kind == "group") {
      const std::string_view state = TakeWord(rest);
      const std::string name = Trim(rest);
      if (state == "off" && IsGroupName(name)) groups.groupsOff.push_back(name);
    } else if (kind == "trigger") {
      // The pattern comes last because it may hold blanks: "trigger pk off You are hit" gives
      // group "pk", off, and the pattern "You are hit". A line with a bad group or state is passed
      // over and the rest is still read.
      const std::string_view group = TakeWord(rest);
      const std::string_view state = TakeWord(rest);
      const std::string pattern = Trim(rest);
      if ((state != "on" && state != "off") || (group != kNoGroup && !IsGroupName(group))) continue;
      groups.members.push_back({group == kNoGroup ? std::string() : std::string(group), state == "off", pattern});
    }
  }
  return groups;
}

std::string FormatGroupsFile(const GroupsFile& groups) {
  std::string text =
      "; The groups of the triggers in trigger.txt, and the triggers and groups\r\n"
      "; switched off. Written by KELDA Master; trigger.txt never holds them.\r\n";
  for (const std::string& group : groups.groupsOff) text += "group off " + group + "\r\n";
  for (const GroupsFile::Member& member : groups.members) {
    text += "trigger " + (member.group.empty() ? std::string(kNoGroup) : member.group) + (member.off ? " off " : " on ") +
            member.pattern + "\r\n";
  }
  return text;
}

void LoadTriggerGroups(Session& session) {
  TriggersState& triggers = session.state.triggers;
  // Cleared before reading, so without a file every trigger is in no group and switched on.
  for (std::string& group : triggers.triggerGroups) group.clear();
  triggers.triggerOff.fill(false);
  triggers.groupsOff.clear();
  const std::optional<std::string> text = ReadRegularFile(kTriggerGroupsFile);
  if (!text) return;
  const GroupsFile groups = ParseGroupsFile(*text);
  triggers.groupsOff = groups.groupsOff;
  // Slots count from 1. The first entry with the slot's exact pattern wins, and slots that share a
  // pattern all receive it.
  for (int slot = 1; slot <= triggers.triggerCount; ++slot) {
    const std::string& pattern = triggers.triggerPatterns[static_cast<std::size_t>(slot)];
    for (const GroupsFile::Member& member : groups.members) {
      if (member.pattern != pattern) continue;
      triggers.triggerGroups[static_cast<std::size_t>(slot)] = member.group;
      triggers.triggerOff[static_cast<std::size_t>(slot)] = member.off;
      break;
    }
  }
}

int SaveTriggerGroups(Session& session) {
  const TriggersState& triggers = session.state.triggers;
  GroupsFile groups;
  groups.groupsOff = triggers.groupsOff;
  for (int slot = 1; slot <= triggers.triggerCount; ++slot) {
    const auto at = static_cast<std::size_t>(slot);
    const std::string& pattern = triggers.triggerPatterns[at];
    // In no group and switched on is what loading gives a trigger without an entry, so none is
    // written.
    if (triggers.triggerGroups[at].empty() && !triggers.triggerOff[at]) continue;
    // A pattern that spans lines has no line of its own here: it stays in no
    // group, switched on.
    if (pattern.find_first_of("\r\n") != std::string::npos) continue;
    const bool said = std::any_of(groups.members.begin(), groups.members.end(),
                                  [&](const GroupsFile::Member& member) { return member.pattern == pattern; });
    // One entry per pattern is enough, as loading stops at the first match.
    if (!said) groups.members.push_back({triggers.triggerGroups[at], triggers.triggerOff[at], pattern});
  }
  return ReplaceRegularFile(kTriggerGroupsFile, FormatGroupsFile(groups), session.settings.iniPath);
}

void ApplyTriggerSwitches(Session& session) {
  if (!session.triggerTable) return;
  const TriggersState& triggers = session.state.triggers;
  for (int slot = 1; slot <= triggers.triggerCount; ++slot) {
    const auto at = static_cast<std::size_t>(slot);
    // Both switches must be on: a trigger that is on stays disabled while its group is off, and
    // its own flag is kept for when the group returns.
    session.triggerTable->EnableSlot(slot, !triggers.triggerOff[at] && !GroupIsOff(triggers, triggers.triggerGroups[at]));
  }
}

}  // namespace kelda
