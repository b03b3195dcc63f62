/*
 * Turns a typed record or a slot number into an edit of the file's text, and then brings the table
 * in line with that text. ReadTriggerRecord checks the record, ReadFile loads the text and cuts it
 * into records, WithRecords or an append builds the new text, and WriteFile saves it and reloads
 * the table. These steps rest on slot n being record n - 1, so slots are looked up or checked
 * after ReadFile, which may itself reload the table. Switches and groups take a shorter path: they
 * change session.state.triggers directly, and SaveGroups applies and saves them.
 */
#include "automation/TriggerStore.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "automation/TriggerGroups.h"
#include "automation/TriggerPattern.h"
#include "automation/TriggerTable.h"
#include "automation/Triggers.h"
#include "platform/FieldReader.h"
#include "platform/FileNames.h"
#include "platform/RegularFiles.h"
#include "platform/TextRules.h"
#include "screen/Scrollback.h"
#include "session/Session.h"

namespace kelda {

namespace {

// Gives a field as the file must hold it, or nothing when it cannot be written. Quotes are added
// only where the bare text would be cut or misread: hp,low becomes "hp,low", while say "hi" stays
// bare because its quote is not the first character. A field such as a,"b" needs the quotes and
// holds one itself, so it gives nullopt.
std::optional<std::string> Field(std::string_view text) {
  const bool quoted = text.find_first_of(",\r\n") != std::string_view::npos ||
                      (!text.empty() && (text.front() == ' ' || text.front() == '"'));
  if (!quoted) return std::string(text);
  if (text.find('"') != std::string_view::npos) return std::nullopt;
  return "\"" + std::string(text) + "\"";
}

// trigger.txt as it stands, cut into its records, each the span of its two
// fields in the text.
struct TriggerFile {
  std::string name;
  std::string text;
  struct Record {
    // Byte offsets into text, with end one past the action. In a file of a,b and c,d with CRLF
    // line ends, the second record runs from 5 to 8.
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  std::vector<Record> records;  // the table's, the first 255
};

// The file read for a change; a refusal when the change cannot be made in it
// without breaking what the player wrote. A file changed on disk since the
// table was read is read into the table first, so that the table's slots are
// the file's records.
std::optional<std::string> ReadFile(Session& session, TriggerFile& file) {
  if (StampOfTriggerFile() != session.state.triggers.loadedFile) {
    for (const std::string& problem : LoadTriggers(session)) PrintToScreen(session, problem, kKeldaError);
  }
  file.name = TriggerFileName();
  int error = 0;
  std::optional<std::string> text = ReadRegularFile(file.name, &error);
  // A file that does not exist counts as an empty one, so the first trigger can create it. Other
  // read errors must refuse, or the next write would replace a file whose content was never seen.
  if (!text && error != ENOENT) {
    return file.name + " cannot be read (" + FileErrorText(error) + ")";
  }
  file.text = text ? std::move(*text) : std::string();
  std::size_t unclosedQuoteLine = 0;
  const std::vector<FieldSpan> fields = ReadFieldSpans(file.text, unclosedQuoteLine);
  if (unclosedQuoteLine != 0) {
    return file.name + ": line " + Decimal(static_cast<long long>(unclosedQuoteLine)) +
           " opens a quote that never closes; mend it first";
  }
  // Fields are paired two by two across the whole file, so one left over would swallow the start
  // of an appended record: after a lone orc, the line elf,flee would make elf the action of orc.
  if (fields.size() % 2 != 0) {
    return file.name + " ends with a pattern that has no action; mend it first";
  }
  // Records past the table's limit get no span, but their text stays in file.text and is written
  // back with the rest.
  for (std::size_t field = 0; field + 1 < fields.size() && file.records.size() < kTableSlots; field += 2) {
    file.records.push_back({fields[field].begin, fields[field + 1].end});
  }
  return std::nullopt;
}

// The span a record takes out of the file: its line whole when it has the
// line to itself, the blanks before it and its line end included.
std::pair<std::size_t, std::size_t> WholeLines(const std::string& text, const TriggerFile::Record& record) {
  // Only the returned begin moves back over blanks. When the line turns out to be shared,
  // record.begin is used instead, so the neighbour's text is left alone.
  std::size_t begin = record.begin;
  while (begin > 0 && text[begin - 1] == ' ') --begin;
  const bool lineStart = begin == 0 || text[begin - 1] == '\r' || text[begin - 1] == '\n';
  std::size_t end = record.end;
  const bool lineEnd = end == text.size() || text[end] == '\r' || text[end] == '\n';
  // With a,b,c,d on one line, taking out the first record erases 0 to 4, its trailing comma
  // included, and leaves c,d.
  if (!lineStart || !lineEnd) {
    // Another record shares its line: only its own fields and one comma go.
    if (end < text.size() && text[end] == ',') ++end;
    return {record.begin, end};
  }
  // Taking CR and then LF covers all three line ends: CRLF, a lone LF and a lone CR.
  if (end < text.size() && text[end] == '\r') ++end;
  if (end < text.size() && text[end] == '\n') ++end;
  return {begin, end};
}

// Writes the file and reads the table again from it.
Outcome WriteFile(Session& session, const TriggerFile& file, const std::string& text, std::string done) {
  // The table is reloaded only after the file is in place, so a failed write leaves both as they
  // were. Problems found by the reload are printed, but the outcome is still Done, since the file
  // has changed by then.
  if (const int error = ReplaceRegularFile(file.name, text, session.settings.iniPath); error != 0) {
    return Refused("Nothing changed: " + file.name + " could not be written (" + FileErrorText(error) + ").");
  }
  for (const std::string& problem : LoadTriggers(session)) PrintToScreen(session, problem, kKeldaError);
  return Done(std::move(done));
}

// The line end to use for an added line: the first one found in the text, so that the file keeps
// its own style, or CRLF when it has none yet.
std::string LineEnd(const std::string& text) {
  const std::size_t end = text.find_first_of("\r\n");
  if (end == std::string::npos) return "\r\n";
  return text.compare(end, 2, "\r\n") == 0 ? "\r\n" : text.substr(end, 1);
}

// The slots whose pattern is `pattern`, as the table holds them.
std::vector<int> SlotsOf(const Session& session, std::string_view pattern) {
  // The comparison is exact, so the pattern must already be in the form PatternAsHeld gives. The
  // slots come out ascending, as WithRecords needs them.
  std::vector<int> found;
  const TriggersState& triggers = session.state.triggers;
  for (int slot = 1; slot <= triggers.triggerCount; ++slot) {
    if (triggers.triggerPatterns[static_cast<std::size_t>(slot)] == pattern) found.push_back(slot);
  }
  return found;
}

// The text with the records of the slots `taken` (ascending) taken out, and
// the first one given `replacement` instead when there is one.
std::string WithRecords(const TriggerFile& file, const std::vector<int>& taken, const std::string* replacement) {
  // Works on a copy, so file.text and its spans stay valid for the caller. Slots count from 1 and
  // records from 0: slot 3 is records[2].
  std::string text = file.text;
  // From the last, so that the spans before stay where they are.
  for (std::size_t i = taken.size(); i-- > 0;) {
    const TriggerFile::Record& record = file.records[static_cast<std::size_t>(taken[i] - 1)];
    // The loop runs downwards, so i == 0 is the lowest slot. Only the record's own span is
    // replaced there, which keeps its line end and its neighbours.
    if (i == 0 && replacement != nullptr) {
      text.replace(record.begin, record.end - record.begin, *replacement);
    } else {
      // The surroundings are looked up in the edited text, not in file.text, because the records
      // after this one may be gone already.
      const auto [begin, end] = WholeLines(text, record);
      text.erase(begin, end - begin);
    }
  }
  return text;
}

// Keeps an empty pattern visible in messages, where it would otherwise leave a gap.
std::string Named(const std::string& pattern) { return pattern.empty() ? "\"\"" : pattern; }

bool SlotInTable(const Session& session, int slot) { return slot >= 1 && slot <= session.state.triggers.triggerCount; }

Outcome SaveGroups(Session& session, std::string done) {
  // The switches are applied before the save, so the change holds in this session even when the
  // save fails. That is why a failed save still gives Done, with a note added to the message.
  ApplyTriggerSwitches(session);
  if (const int error = SaveTriggerGroups(session); error != 0) {
    return Done(done + " (" + std::string(kTriggerGroupsFile) + " could not be written (" + FileErrorText(error) +
                "): this holds until the program ends)");
  }
  return Done(std::move(done));
}

// The group and switch of each slot as they stand, so that they can follow
// their triggers through a reading of the file.
struct Switches {
  std::string group;
  bool off = false;
};

}  // namespace

// An empty result can only mean failure, since a written record has at least its comma. The
// pattern hp,low with the action drink gives "hp,low",drink.
std::string TriggerRecord(std::string_view pattern, std::string_view action) {
  const std::optional<std::string> first = Field(pattern);
  const std::optional<std::string> second = Field(action);
  if (!first || !second) return {};
  return *first + "," + *second;
}

// An expression keeps its case because lowering it would change its meaning: \S, anything but a
// blank, would become \s, a blank. When expressions are switched off, the same text is a phrase
// and is lowered like the others.
std::string PatternAsHeld(const Session& session, std::string_view written) {
  std::string pattern = Trim(written);
  if (session.state.rules.triggerExpressions && IsExpressionPattern(pattern)) return pattern;
  return ToLower(pattern);
}

// Callers must look at refusal first. A record that is malformed leaves pattern and action empty,
// but one whose expression does not compile has both filled in beside the refusal.
ReadRecord ReadTriggerRecord(const Session& session, std::string_view record) {
  ReadRecord read;
  std::size_t unclosedQuoteLine = 0;
  const std::vector<FieldSpan> spans = ReadFieldSpans(record, unclosedQuoteLine);
  std::vector<std::string> fields;
  // Every quote of the record either opens or closes a field, or stands in
  // an unquoted one: a quote inside a quoted field would end it early, and
  // what followed it up to the comma would be lost without a word.
  std::size_t quotesAccounted = 0;
  for (const FieldSpan& span : spans) {
    fields.push_back(span.text);
    quotesAccounted += static_cast<std::size_t>(std::count(span.text.begin(), span.text.end(), '"'));
    if (span.begin < record.size() && record[span.begin] == '"') quotesAccounted += 2;
  }
  const auto quotes = static_cast<std::size_t>(std::count(record.begin(), record.end(), '"'));
  // The first test that fails gives the message. The field count comes last, because a stray quote
  // or a line end can upset the count and would then be blamed on the wrong thing.
  if (record.find_first_of("\r\n") != std::string_view::npos) {
    read.refusal = "a trigger is one line";
  } else if (unclosedQuoteLine != 0) {
    read.refusal = "a quote never closes";
  } else if (quotes > quotesAccounted) {
    read.refusal = "a double quote cannot stand inside a quoted pattern or action of trigger.txt (in a /.../ "
                   "expression, \\x22 matches one)";
  } else if (fields.size() != 2) {
    read.refusal = "a trigger is a pattern and an action: \"pattern\",\"action\"";
  }
  if (!read.refusal.empty()) return read;
  read.pattern = PatternAsHeld(session, fields[0]);
  read.action = session.state.rules.keepCase ? Trim(fields[1]) : ToLower(Trim(fields[1]));
  // Compiled here only to learn whether it is refused; the compiled pattern itself is dropped.
  PatternReading reading = ReadPattern(read.pattern, session.state.rules.triggerExpressions);
  if (reading.refusal) read.refusal = reading.refusal->Text(read.pattern);
  return read;
}

// The record is checked before the file is read, so a bad one costs no reload. The file receives
// the record as typed, only trimmed, while the lowered form serves for the lookup and the message.
Outcome AddTrigger(Session& session, std::string_view record) {
  const ReadRecord read = ReadTriggerRecord(session, record);
  if (!read.refusal.empty()) return Refused("Trigger not defined: " + read.refusal + ".");
  TriggerFile file;
  if (const std::optional<std::string> refusal = ReadFile(session, file)) {
    return Refused("Trigger not defined: " + *refusal + ".");
  }
  // Must come after ReadFile, which may have reloaded the table and moved the slots. If slots 2
  // and 5 hold the pattern, record 2 becomes the new line and record 5 is taken out.
  const std::vector<int> same = SlotsOf(session, read.pattern);
  const std::string line = Trim(record);
  if (!same.empty()) {
    return WriteFile(session, file, WithRecords(file, same, &line),
                     "Trigger " + Named(read.pattern) + " changed: " + read.action);
  }
  // Tested only for a new pattern: a change in place needs no free slot and works with a full
  // table.
  if (file.records.size() >= static_cast<std::size_t>(kTableSlots)) {
    return Refused("Trigger not defined: the table holds " + Decimal(kTableSlots) + " triggers already.");
  }
  std::string text = file.text;
  const std::string end = LineEnd(text);
  // Without this, a last line a,b with no line end would run into the new one, and c,d would be
  // read as part of a,bc,d.
  if (!text.empty() && text.back() != '\r' && text.back() != '\n') text += end;
  text += line + end;
  return WriteFile(session, file, text, "Trigger " + Named(read.pattern) + " defined: " + read.action);
}

// Tests the range before the pattern is read, so any slot number may be passed. It is meaningful
// only after ReadFile, when the table matches the file on disk.
bool Stands(const Session& session, int slot, std::string_view expected) {
  return SlotInTable(session, slot) && session.state.triggers.triggerPatterns[static_cast<std::size_t>(slot)] == expected;
}

constexpr const char* kMoved = " was changed outside the program meanwhile; look again.";

Outcome ChangeTrigger(Session& session, int slot, std::string_view expected, std::string_view record) {
  const ReadRecord read = ReadTriggerRecord(session, record);
  if (!read.refusal.empty()) return Refused("Trigger not changed: " + read.refusal + ".");
  TriggerFile file;
  if (const std::optional<std::string> refusal = ReadFile(session, file)) {
    return Refused("Trigger not changed: " + *refusal + ".");
  }
  if (!Stands(session, slot, expected) || static_cast<std::size_t>(slot) > file.records.size()) {
    return Refused("Trigger not changed: " + file.name + kMoved);
  }
  TriggersState& triggers = session.state.triggers;
  // Copied after ReadFile, so that they belong to the slot just checked, and before WriteFile,
  // whose reload fills the table anew behind this same reference.
  const Switches kept{triggers.triggerGroups[static_cast<std::size_t>(slot)], triggers.triggerOff[static_cast<std::size_t>(slot)]};
  const std::string line = Trim(record);
  Outcome outcome = WriteFile(session, file, WithRecords(file, {slot}, &line),
                              "Trigger " + Named(read.pattern) + " changed: " + read.action);
  // One record replaced by one record keeps its number, so the kept values go back to the same
  // slot. The range is tested again because the reload may have changed the count.
  if (!outcome.done || !SlotInTable(session, slot)) return outcome;
  triggers.triggerGroups[static_cast<std::size_t>(slot)] = kept.group;
  triggers.triggerOff[static_cast<std::size_t>(slot)] = kept.off;
  return SaveGroups(session, outcome.message);
}

Outcome RemoveTriggers(Session& session, std::string_view pattern) {
  TriggerFile file;
  if (const std::optional<std::string> refusal = ReadFile(session, file)) {
    return Refused("Trigger not removed: " + *refusal + ".");
  }
  // Duplicates go together, since every slot holding the pattern is taken. A pattern not in its
  // held form finds nothing and is refused.
  const std::vector<int> taken = SlotsOf(session, pattern);
  if (taken.empty()) return Refused("No trigger " + Named(std::string(pattern)) + ".");
  const std::string name = Named(std::string(pattern));
  // Its line in trigger-groups.txt goes at the next save of that file.
  return WriteFile(session, file, WithRecords(file, taken, nullptr),
                   taken.size() == 1 ? "Trigger " + name + " removed."
                                     : Decimal(static_cast<long long>(taken.size())) + " triggers " + name + " removed.");
}

Outcome RemoveTriggerAt(Session& session, int slot, std::string_view expected) {
  TriggerFile file;
  if (const std::optional<std::string> refusal = ReadFile(session, file)) {
    return Refused("Trigger not removed: " + *refusal + ".");
  }
  if (!Stands(session, slot, expected) || static_cast<std::size_t>(slot) > file.records.size()) {
    return Refused("Trigger not removed: " + file.name + kMoved);
  }
  // The name is copied out before the write, because the reload replaces the table it comes from.
  const std::string name = Named(session.state.triggers.triggerPatterns[static_cast<std::size_t>(slot)]);
  return WriteFile(session, file, WithRecords(file, {slot}, nullptr), "Trigger " + name + " removed.");
}

Outcome SwitchTrigger(Session& session, int slot, bool on) {
  if (!SlotInTable(session, slot)) return Refused("There is no trigger " + Decimal(slot) + ".");
  TriggersState& triggers = session.state.triggers;
  // The table stores the switch inverted, as "off". trigger.txt is not touched, so no ReadFile is
  // needed here.
  triggers.triggerOff[static_cast<std::size_t>(slot)] = !on;
  return SaveGroups(session, "Trigger " + Named(triggers.triggerPatterns[static_cast<std::size_t>(slot)]) +
                                 (on ? " switched on." : " switched off."));
}

Outcome SetTriggerGroup(Session& session, int slot, std::string_view group) {
  if (!SlotInTable(session, slot)) return Refused("There is no trigger " + Decimal(slot) + ".");
  const std::string name = Trim(group);
  if (!name.empty() && !IsGroupName(name)) {
    return Refused("Group " + name + " refused: a group's name is one word without blanks.");
  }
  TriggersState& triggers = session.state.triggers;
  // A trigger has a line of its own in trigger-groups.txt, which a pattern with a line end in it
  // would break. The test comes before any change, so a refusal leaves the group as it was.
  if (triggers.triggerPatterns[static_cast<std::size_t>(slot)].find_first_of("\r\n") != std::string::npos) {
    return Refused("Trigger " + Decimal(slot) + " spans lines of trigger.txt and can be in no group.");
  }
  triggers.triggerGroups[static_cast<std::size_t>(slot)] = name;
  const std::string trigger = "Trigger " + Named(triggers.triggerPatterns[static_cast<std::size_t>(slot)]);
  return SaveGroups(session, name.empty() ? trigger + " is in no group." : trigger + " is in group " + name + ".");
}

Outcome SwitchGroup(Session& session, std::string_view group, bool on) {
  const std::string name = Trim(group);
  if (!IsGroupName(name)) return Refused("Group " + name + " refused: a group's name is one word without blanks.");
  TriggersState& triggers = session.state.triggers;
  // Erasing first keeps a name in the list at most once, in any letter case: switching off Orcs
  // and then orcs leaves only orcs. A group without members can be switched too, and is reported
  // with 0 triggers.
  std::erase_if(triggers.groupsOff, [&](const std::string& off) { return EqualsNoCase(off, name); });
  if (!on) triggers.groupsOff.push_back(name);
  int members = 0;
  for (int slot = 1; slot <= triggers.triggerCount; ++slot) {
    if (EqualsNoCase(triggers.triggerGroups[static_cast<std::size_t>(slot)], name)) ++members;
  }
  return SaveGroups(session, "Group " + name + (on ? " on: " : " off: ") + Decimal(members) +
                                 (members == 1 ? " trigger." : " triggers."));
}

}  // namespace kelda
