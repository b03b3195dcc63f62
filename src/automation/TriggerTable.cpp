/*
 * Keeps the compiled triggers of the file and of scripts in one numbering, and hands lines to a
 * matcher built from them. File triggers are entries 1 to fileCount_, and script triggers follow
 * from kFirstScriptEntry. A change to the set of patterns drops the matcher and the next Match
 * rebuilds it, so a run of changes costs one rebuild; switching an entry on or off updates the
 * standing matcher instead.
 */
#include "automation/TriggerTable.h"

#include <algorithm>

namespace kelda {

void TriggerTable::SetFileTriggers(const std::array<std::string, kTableSlots + 1>& patterns, int count,
                                   bool expressions) {
  fileCount_ = std::clamp(count, 0, kTableSlots);
  for (int slot = 0; slot <= kTableSlots; ++slot) {
    Entry& entry = file_[static_cast<std::size_t>(slot)];
    // Starting from a fresh Entry also clears the old switch and told marks, so slots that should
    // be off must be switched off again after this call.
    entry = Entry{};
    if (slot == 0 || slot > fileCount_) continue;
    PatternReading reading = ReadPattern(patterns[static_cast<std::size_t>(slot)], expressions);
    entry.pattern = std::move(reading.pattern);
    entry.refusal = std::move(reading.refusal);
  }
  matcher_.reset();
}

void TriggerTable::EnableSlot(int slot, bool on) {
  if (slot < 1 || slot > fileCount_) return;
  file_[static_cast<std::size_t>(slot)].enabled = on;
  if (matcher_) matcher_->Enable(static_cast<std::size_t>(slot), on);
}

std::optional<PatternRefusal> TriggerTable::AddScriptTrigger(HookId id, std::string_view pattern) {
  PatternReading reading = ReadPattern(pattern, true);
  if (reading.refusal) return reading.refusal;
  // Only now, with the new pattern compiled: a refused one leaves the script's earlier trigger
  // working.
  RemoveScriptTrigger(id);
  Entry entry;
  entry.pattern = std::move(reading.pattern);
  entry.script = id;
  scripts_.push_back(std::move(entry));
  // The matcher was given pointers to the patterns, and push_back may move the entries they point
  // into.
  matcher_.reset();
  return std::nullopt;
}

void TriggerTable::EnableScriptTrigger(HookId id, bool on) {
  Entry* entry = ScriptEntry(id);
  if (entry == nullptr) return;
  entry->enabled = on;
  if (matcher_) {
    // The position in scripts_ gives the entry number: the third script trigger is
    // kFirstScriptEntry + 2.
    matcher_->Enable(static_cast<std::size_t>(kFirstScriptEntry + (entry - scripts_.data())), on);
  }
}

void TriggerTable::RemoveScriptTrigger(HookId id) {
  auto gone = std::remove_if(scripts_.begin(), scripts_.end(), [id](const Entry& entry) { return entry.script == id; });
  if (gone == scripts_.end()) return;
  // Later script triggers move down, so entry numbers from earlier hits no longer fit after a
  // removal.
  scripts_.erase(gone, scripts_.end());
  matcher_.reset();
}

void TriggerTable::RemoveScriptTriggers() {
  if (scripts_.empty()) return;
  scripts_.clear();
  matcher_.reset();
}

HookId TriggerTable::ScriptOf(int entry) const {
  const Entry* found = EntryOf(entry);
  return found == nullptr ? 0 : found->script;
}

void TriggerTable::Match(std::string_view line, EncodingSetting encoding, std::vector<TriggerMatcher::Hit>& hits) {
  if (!matcher_) Rebuild();
  matcher_->Match(line, encoding, hits);
}

bool TriggerTable::Told(int entry, Notice notice) const {
  const Entry* found = EntryOf(entry);
  return found != nullptr && (notice == Notice::Stopped ? found->toldStopped : found->toldAction);
}

void TriggerTable::MarkTold(int entry, Notice notice) {
  if (Entry* found = EntryOf(entry)) (notice == Notice::Stopped ? found->toldStopped : found->toldAction) = true;
}

TriggerTable::Entry* TriggerTable::EntryOf(int entry) {
  return const_cast<Entry*>(static_cast<const TriggerTable*>(this)->EntryOf(entry));
}

// Numbers in neither range, such as 0 or the gap before kFirstScriptEntry, give nullptr, which
// callers must test for.
const TriggerTable::Entry* TriggerTable::EntryOf(int entry) const {
  if (entry >= 1 && entry <= fileCount_) return &file_[static_cast<std::size_t>(entry)];
  const int script = entry - kFirstScriptEntry;
  if (script >= 0 && script < static_cast<int>(scripts_.size())) return &scripts_[static_cast<std::size_t>(script)];
  return nullptr;
}

TriggerTable::Entry* TriggerTable::ScriptEntry(HookId id) {
  auto found = std::find_if(scripts_.begin(), scripts_.end(), [id](const Entry& entry) { return entry.script == id; });
  return found == scripts_.end() ? nullptr : &*found;
}

void TriggerTable::Rebuild() {
  const std::size_t size =
      scripts_.empty() ? static_cast<std::size_t>(fileCount_) + 1 : kFirstScriptEntry + scripts_.size();
  std::vector<const CompiledPattern*> patterns(size, nullptr);
  auto place = [&](std::size_t at, const Entry& entry) {
    // A refused pattern stays a null place, so the entries after it keep their numbers.
    if (!entry.refusal) patterns[at] = &entry.pattern;
  };
  for (int slot = 1; slot <= fileCount_; ++slot) place(static_cast<std::size_t>(slot), file_[static_cast<std::size_t>(slot)]);
  for (std::size_t i = 0; i < scripts_.size(); ++i) place(kFirstScriptEntry + i, scripts_[i]);
  matcher_ = std::make_unique<TriggerMatcher>(std::move(patterns));
  // A new matcher knows nothing of earlier switches, so they are carried over from the entries.
  for (std::size_t at = 0; at < size; ++at) {
    const Entry* entry = EntryOf(static_cast<int>(at));
    if (entry != nullptr && !entry->enabled) matcher_->Enable(at, false);
  }
}

}  // namespace kelda
