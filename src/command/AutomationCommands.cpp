/*
 * Turns the argument text of a hash command into a change to, or a listing of, the triggers,
 * groups, aliases, variables and tickers the session holds. FirstWord or OnePattern cuts an
 * argument into its parts, a function declared elsewhere makes the change, and Tell prints the
 * Outcome it gives back. A command that only lists goes through SayList instead. DefineTrigger and
 * RedefineTrigger print nothing and return their Outcome, so that another caller can show it in
 * its own way. Nothing is kept here between calls: each listing is built afresh from the session.
 */
#include "command/AutomationCommands.h"

#include <algorithm>
#include <set>

#include "automation/Tickers.h"
#include "automation/TriggerGroups.h"
#include "automation/TriggerStore.h"
#include "automation/TriggerTable.h"
#include "command/CommandText.h"
#include "command/Definitions.h"
#include "command/TriggerActions.h"
#include "platform/FieldReader.h"
#include "platform/TextRules.h"
#include "screen/Scrollback.h"
#include "session/Session.h"

namespace kelda {

namespace {

// A refusal differs from a success only in the colour setting it is printed with. Both give
// kHandled, so the caller cannot tell from the result whether anything was changed.
std::string Tell(Session& session, const Outcome& outcome) {
  PrintToScreen(session, outcome.message, outcome.done ? kKelda : kKeldaError);
  return kHandled;
}

std::string SayError(Session& session, const std::string& message) { return Tell(session, Refused(message)); }

// The first word of a text and the rest after it, trimmed.
std::pair<std::string, std::string> FirstWord(const std::string& text) {
  // Trimming comes first, so a leading space cannot yield an empty name: "  combat   off" gives
  // "combat" and "off". An empty first word therefore means that the whole argument was blank,
  // which the commands rely on to choose a listing or a usage line.
  const std::string trimmed = Trim(text);
  const std::size_t blank = trimmed.find(' ');
  if (blank == std::string::npos) return {trimmed, {}};
  return {trimmed.substr(0, blank), Trim(std::string_view(trimmed).substr(blank))};
}

// A pattern given alone, in quotes or not, as trigger.txt would read it.
std::optional<std::string> OnePattern(const std::string& text) {
  std::size_t unclosed = 0;
  const std::vector<std::string> fields = ReadFields(text, unclosed);
  // Exactly one closed field is accepted. A whole trigger line such as "pattern","action" makes
  // two fields and is refused, rather than having its action silently dropped.
  if (fields.size() != 1 || unclosed != 0) return std::nullopt;
  return fields.front();
}

void SayList(Session& session, const std::string& heading, const std::vector<std::string>& lines) {
  PrintToScreen(session, heading, kKelda);
  for (const std::string& line : lines) PrintToScreen(session, line, kKeldaNoPrefix);
  PrintToScreen(session, "End of List.", kKelda);
}

// Each group the table names or switches off, as first written, in order.
std::vector<std::string> GroupNames(const TriggersState& triggers) {
  std::vector<std::string> names;
  auto add = [&](const std::string& name) {
    if (name.empty()) return;
    // Names are compared without regard to case, so "Combat" on slot 2 and "combat" on slot 5 make
    // one entry, spelt "Combat".
    if (std::none_of(names.begin(), names.end(), [&](const std::string& known) { return EqualsNoCase(known, name); })) {
      names.push_back(name);
    }
  };
  for (int slot = 1; slot <= triggers.triggerCount; ++slot) add(triggers.triggerGroups[static_cast<std::size_t>(slot)]);
  // The switched-off names come after those of the table, so a group that has no trigger left but
  // is still off is listed too, with 0 triggers.
  for (const std::string& name : triggers.groupsOff) add(name);
  return names;
}

// Counts by name without regard to case, as GroupNames merges them. The group must not be empty:
// an empty name would match each slot that is in no group.
int Members(const TriggersState& triggers, const std::string& group) {
  int members = 0;
  for (int slot = 1; slot <= triggers.triggerCount; ++slot) {
    if (EqualsNoCase(triggers.triggerGroups[static_cast<std::size_t>(slot)], group)) ++members;
  }
  return members;
}

std::string GroupText(const TriggersState& triggers, const std::string& group) {
  const int members = Members(triggers, group);
  return std::string(GroupIsOff(triggers, group) ? "off" : "on") + ", " + Decimal(members) +
         (members == 1 ? " trigger" : " triggers");
}

std::string TickerText(const Ticker& ticker) {
  return "[" + ticker.name + "] = every " + SecondsText(ticker.milliseconds) + " s: " + ticker.commands +
         (ticker.on ? "" : "  (off)");
}

}  // namespace

std::string ActionProblem(const Session& session, const std::string& action) {
  return ParseTriggerAction(session, action).problem;
}

// The record is read here only to check its action before anything is added. One that cannot be
// read skips that check and goes on to AddTrigger unchanged, whose Outcome is then the answer.
Outcome DefineTrigger(Session& session, const std::string& record) {
  const ReadRecord read = ReadTriggerRecord(session, record);
  if (read.refusal.empty()) {
    if (const std::string problem = ActionProblem(session, read.action); !problem.empty()) {
      return Refused("Trigger not defined: " + problem + ".");
    }
  }
  return AddTrigger(session, record);
}

Outcome RedefineTrigger(Session& session, int slot, const std::string& expected, const std::string& record) {
  const ReadRecord read = ReadTriggerRecord(session, record);
  if (read.refusal.empty()) {
    if (const std::string problem = ActionProblem(session, read.action); !problem.empty()) {
      return Refused("Trigger not changed: " + problem + ".");
    }
  }
  // The slot and the expected text are passed on untouched; nothing here compares them with the
  // table.
  return ChangeTrigger(session, slot, expected, record);
}

// The slot indexes the arrays unchecked, so it must be a valid one. A trigger is "on" only when
// neither its own switch nor its group is off: one switched off by itself in an active group reads
// "off, group combat", one stopped by its group "off, group combat is off".
std::string TriggerStateText(const Session& session, int slot) {
  const TriggersState& triggers = session.state.triggers;
  const auto at = static_cast<std::size_t>(slot);
  const std::string& group = triggers.triggerGroups[at];
  std::string state = triggers.triggerOff[at] || GroupIsOff(triggers, group) ? "off" : "on";
  if (!group.empty()) state += GroupIsOff(triggers, group) ? ", group " + group + " is off" : ", group " + group;
  if (session.triggerTable) {
    // A pattern that does not compile replaces the whole text, since the switches make no
    // difference to a trigger that cannot fire. The table is tested first because it does not
    // exist until CompileTriggers has made it.
    if (const std::optional<PatternRefusal>& refusal = session.triggerTable->Refusal(slot)) {
      state = "never fires: " + refusal->Text(triggers.triggerPatterns[at]);
    }
  }
  return state;
}

std::string TriggerCommand(Session& session, const std::string& argument) {
  if (Trim(argument).empty()) return ListTriggersCommand(session);
  return Tell(session, DefineTrigger(session, argument));
}

std::string UntriggerCommand(Session& session, const std::string& argument) {
  const std::optional<std::string> pattern = OnePattern(argument);
  if (!pattern) return SayError(session, "Usage: #untrigger \"pattern\"");
  // The typed pattern is first brought to the form the table holds, as the loader stores a plain
  // pattern in lower case.
  return Tell(session, RemoveTriggers(session, PatternAsHeld(session, *pattern)));
}

std::string ListTriggersCommand(Session& session) {
  const TriggersState& triggers = session.state.triggers;
  std::vector<std::string> lines;
  for (int slot = 1; slot <= triggers.triggerCount; ++slot) {
    const auto at = static_cast<std::size_t>(slot);
    lines.push_back("[" + triggers.triggerPatterns[at] + "] = " + triggers.triggerActions[at] + "  (" +
                    TriggerStateText(session, slot) + ")");
  }
  // The state on each line leaves the overall Triggers switch out of account, so the heading has
  // to say when it is off; otherwise triggers marked "on" would seem to be working.
  SayList(session, triggers.triggersEnabled ? "Current Triggers:" : "Current Triggers (the Triggers switch is off):",
          lines);
  return kHandled;
}

std::string GroupCommand(Session& session, const std::string& argument) {
  TriggersState& triggers = session.state.triggers;
  const auto [name, rest] = FirstWord(argument);
  if (name.empty()) {
    std::vector<std::string> lines;
    for (const std::string& group : GroupNames(triggers)) lines.push_back("[" + group + "] " + GroupText(triggers, group));
    SayList(session, "Trigger groups:", lines);
    return kHandled;
  }
  const std::string state = ToLower(rest);
  // The switch words are tested before the text is read as a pattern. A pattern that is itself the
  // word on must be given in quotes: the quotes are still part of the text here, so it does not
  // equal the switch word.
  if (state == "on" || state == "off") return Tell(session, SwitchGroup(session, name, state == "on"));
  if (rest.empty()) {
    if (!IsGroupName(name)) return SayError(session, "Usage: #group NAME on|off, or #group NAME \"pattern\"");
    return Tell(session, Done("Group " + name + ": " + GroupText(triggers, name) + "."));
  }
  const std::optional<std::string> pattern = OnePattern(rest);
  if (!pattern) return SayError(session, "Usage: #group NAME on|off, or #group NAME \"pattern\"");
  const std::string held = PatternAsHeld(session, *pattern);
  bool found = false;
  for (int slot = 1; slot <= triggers.triggerCount; ++slot) {
    // The loop does not stop at the first match, so slots that share a pattern all move to the
    // group together. The first refusal ends it and is what the player is told.
    if (triggers.triggerPatterns[static_cast<std::size_t>(slot)] != held) continue;
    found = true;
    // The name "-" stands for no group and is stored as an empty name.
    const Outcome outcome = SetTriggerGroup(session, slot, name == "-" ? std::string() : name);
    if (!outcome.done) return Tell(session, outcome);
  }
  if (!found) return SayError(session, "No trigger " + held + ".");
  return Tell(session, Done(name == "-" ? "Trigger " + held + " is in no group."
                                        : "Trigger " + held + " is in group " + name + "."));
}

// Expects the keyword in upper case; whatever is neither GAG nor HIGHLIGHT gets the text for #sub.
// The answer is always an error, because a command that is typed has no fired line to act on.
std::string LineEffectCommand(Session& session, const std::string& keyword) {
  const std::string what = keyword == "GAG"         ? "hides the line that fired the trigger"
                           : keyword == "HIGHLIGHT" ? "colours the line that fired the trigger, or what its /.../ matched"
                                                    : "shows its text, with %1..%9, in place of the line that fired the trigger";
  return SayError(session, "#" + ToLower(keyword) + " acts in a trigger's action, where it " + what +
                               " (#trigger \"pattern\",\"#" + ToLower(keyword) + (keyword == "GAG" ? "" : " ...") + "\").");
}

std::string AliasCommand(Session& session, const std::string& argument) {
  const auto [name, definition] = FirstWord(argument);
  if (name.empty()) {
    std::vector<std::string> lines;
    for (const auto& [alias, text] : Aliases(session)) lines.push_back("[" + alias + "] = " + text);
    SayList(session, "Current Aliases:", lines);
    return kHandled;
  }
  // A name alone asks for the definition and changes nothing. With more text, all that follows the
  // name is the definition, spaces included.
  if (definition.empty()) {
    const std::optional<std::string> stored = AliasDefinition(session, name);
    if (!stored) return SayError(session, "No alias " + name + ". Usage: #alias name definition");
    return Tell(session, Done("Alias " + name + ": " + *stored));
  }
  return Tell(session, DefineAlias(session, name, definition));
}

std::string UnaliasCommand(Session& session, const std::string& argument) {
  const auto [name, rest] = FirstWord(argument);
  // A second word is refused rather than ignored, so "#unalias a b" does not remove a.
  if (name.empty() || !rest.empty()) return SayError(session, "Usage: #unalias name");
  return Tell(session, RemoveAlias(session, name));
}

std::string UnvarCommand(Session& session, const std::string& argument) {
  const auto [name, rest] = FirstWord(argument);
  if (name.empty() || !rest.empty()) return SayError(session, "Usage: #unvar name");
  return Tell(session, RemoveVariable(session, name));
}

std::string TickerCommand(Session& session, const std::string& argument) {
  Tickers& tickers = *session.tickers;
  const auto [name, rest] = FirstWord(argument);
  if (name.empty()) {
    std::vector<std::string> lines;
    for (const Ticker& ticker : tickers.All()) lines.push_back(TickerText(ticker));
    SayList(session, "Tickers:", lines);
    return kHandled;
  }
  const auto [seconds, commands] = FirstWord(rest);
  if (seconds.empty()) {
    for (const Ticker& ticker : tickers.All()) {
      if (EqualsNoCase(ticker.name, name)) return Tell(session, Done(TickerText(ticker)));
    }
    return SayError(session, "No ticker " + name + ". Usage: #ticker name seconds commands");
  }
  // The words on and off switch a ticker only when nothing follows them. "#ticker heal on"
  // switches heal, while "#ticker heal on drink" goes to Define with "on" as its seconds.
  if (commands.empty() && (EqualsNoCase(seconds, "on") || EqualsNoCase(seconds, "off"))) {
    return Tell(session, tickers.Switch(name, EqualsNoCase(seconds, "on")));
  }
  return Tell(session, tickers.Define(name, seconds, commands));
}

std::string UntickerCommand(Session& session, const std::string& argument) {
  const auto [name, rest] = FirstWord(argument);
  if (name.empty() || !rest.empty()) return SayError(session, "Usage: #unticker name");
  return Tell(session, session.tickers->Remove(name));
}

}  // namespace kelda
