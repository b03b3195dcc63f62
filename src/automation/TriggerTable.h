#pragma once
// The trigger table as it is matched: the triggers of trigger.txt, each at
// its slot (entries 1..255), and after them the scripts' triggers, each
// pattern compiled once. Which of them are switched on (by the player, by
// their group) is set here too, so that a switched-off expression never runs.
//
// A script's trigger goes through the same reading of patterns and the same
// pre-filter as one of trigger.txt; what it fires is its hook, not commands.

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/TriggerMatcher.h"
#include "automation/TriggerPattern.h"
#include "scripting/ScriptHost.h"
#include "scripting/ScriptServices.h"
#include "session/SharedState.h"

namespace kelda {

class TriggerTable {
 public:
  // The first entry after the slots of trigger.txt.
  static constexpr int kFirstScriptEntry = kTableSlots + 1;

  // Compiles slots 1..count; with `expressions` ([Triggers] Regex) a pattern
  // written /.../ is a regular expression. Every slot starts switched on.
  void SetFileTriggers(const std::array<std::string, kTableSlots + 1>& patterns, int count, bool expressions);
  int FileCount() const { return fileCount_; }
  // Why a slot's pattern did not compile (it then never fires); nothing
  // when it compiled.
  const std::optional<PatternRefusal>& Refusal(int slot) const { return file_[static_cast<std::size_t>(slot)].refusal; }
  const CompiledPattern& Pattern(int slot) const { return file_[static_cast<std::size_t>(slot)].pattern; }
  void EnableSlot(int slot, bool on);
  bool SlotEnabled(int slot) const { return file_[static_cast<std::size_t>(slot)].enabled; }

  // A script's trigger; the refusal when its pattern does not compile, and
  // then it is not added.
  std::optional<PatternRefusal> AddScriptTrigger(HookId id, std::string_view pattern);
  void EnableScriptTrigger(HookId id, bool on);
  void RemoveScriptTrigger(HookId id);
  // Every script's trigger goes (the scripts are going).
  void RemoveScriptTriggers();
  std::size_t ScriptTriggerCount() const { return scripts_.size(); }
  // The hook an entry stands for; 0 for a slot of trigger.txt.
  HookId ScriptOf(int entry) const;

  // Where a script's trigger that a line fired is called, before the line
  // is shown: the scripts' wiring sets it to ScriptHost::FireTrigger, and its
  // verdict (gag, highlight) is the line's as a #gag or #highlight is.
  std::function<LineVerdict(HookId, std::string_view line, std::span<const std::string_view> captures)> fireScript;

  // What the line fires (see TriggerMatcher::Match).
  void Match(std::string_view line, EncodingSetting encoding, std::vector<TriggerMatcher::Hit>& hits);

  // What the player is told once of a trigger, until the table is read again:
  // its expression was stopped by the match limit, or its action is wrong.
  enum class Notice { Stopped, Action };
  bool Told(int entry, Notice notice) const;
  void MarkTold(int entry, Notice notice);

 private:
  struct Entry {
    CompiledPattern pattern;
    std::optional<PatternRefusal> refusal;
    bool enabled = true;
    bool toldStopped = false;
    bool toldAction = false;
    HookId script = 0;
  };
  Entry* EntryOf(int entry);
  const Entry* EntryOf(int entry) const;
  Entry* ScriptEntry(HookId id);
  void Rebuild();

  std::array<Entry, kTableSlots + 1> file_;
  int fileCount_ = 0;
  std::vector<Entry> scripts_;
  std::unique_ptr<TriggerMatcher> matcher_;  // made again when the table changes
};

}  // namespace kelda
