/*
 * Reads and writes aliases and variables as keys of two kelda.ini sections, holding no copy in
 * memory, so each call works on the settings store. Defining checks the name and the text before
 * it writes; removing looks the entry up first, so a missing entry and a failed write are told
 * apart. Changes return Done or Refused with a sentence for the player. ReadIniKey and WriteIniKey
 * take no section: SelectIniTarget must come before them.
 */
#include "command/Definitions.h"

#include "command/CommandText.h"
#include "platform/TextRules.h"
#include "session/Session.h"
#include "settings/Settings.h"
#include "settings/StoredText.h"

namespace kelda {

namespace {

// A value beginning with this reads as no alias (see ExpandAlias).
constexpr std::string_view kUndefined = "XXXX";

// Pairs each key name of the section with its value, in the order the names are read.
std::vector<NamedText> Section(Session& session, const char* section) {
  std::vector<NamedText> entries;
  SelectIniTarget(session.settings, section, session.settings.iniPath);
  const std::string names = ReadIniSection(session.settings, section);
  for (std::size_t start = 0; start < names.size();) {
    const std::size_t end = names.find('\0', start);
    // Each name ends with a NUL and an empty name ends the list: "a", NUL, "b", NUL, NUL gives a
    // and b. A last piece without its NUL is left out.
    if (end == std::string::npos || end == start) break;
    std::string name = names.substr(start, end - start);
    start = end + 1;
    std::string value = ReadSetting(session.settings, section, name);
    entries.emplace_back(std::move(name), std::move(value));
  }
  return entries;
}

// A name an alias command can reach: one word, and one kelda.ini can hold.
std::string NameProblem(std::string_view what, std::string_view name) {
  if (name.empty()) return std::string(what) + " not defined: it needs a name.";
  if (name.find(' ') != std::string_view::npos) return std::string(what) + " not defined: its name is one word.";
  // Empty text means the name passed. Only emptiness and spaces are tested here; a name the store
  // itself refuses shows up when the write returns 0.
  return {};
}

}  // namespace

std::string AliasDefinedNotice(std::string_view name, std::string_view definition, bool changed) {
  return "Alias " + std::string(name) + (changed ? " changed: " : " defined: ") + std::string(definition);
}

std::optional<std::string> AliasDefinition(Session& session, std::string_view name) {
  SelectIniTarget(session.settings, section::kAliases, session.settings.iniPath);
  // The marker is handed over as the fallback, so one prefix test covers both a key that is not
  // there and a stored value that begins with XXXX.
  std::string definition = ReadIniKey(session.settings, std::string(name), std::string(kUndefined));
  if (Left(definition, kUndefined.size()) == kUndefined) return std::nullopt;
  return definition;
}

Outcome DefineAlias(Session& session, std::string_view name, std::string_view definition) {
  if (std::string problem = NameProblem("Alias", name); !problem.empty()) return Refused(problem);
  if (definition.empty()) return Refused("Alias " + std::string(name) + " not defined: it needs a definition.");
  // This is the same test AliasDefinition makes. Without it, a definition such as "XXXX go" could
  // be written and then be neither found by the lookup nor removed by RemoveAlias.
  if (Left(definition, kUndefined.size()) == kUndefined) {
    return Refused("Alias " + std::string(name) + " not defined: a definition that begins with XXXX reads as none.");
  }
  // Looked up before the write: afterwards the new definition would be found and every alias would
  // be reported as changed.
  const bool changed = AliasDefinition(session, name).has_value();
  SelectIniTarget(session.settings, section::kAliases, session.settings.iniPath);
  // The file gets the stored form, while the notice below repeats the definition as it was given.
  if (WriteIniKey(session.settings, std::string(name), StoredForm(definition)) == 0) {
    return Refused(NotStoredNotice("Alias", name));
  }
  return Done(AliasDefinedNotice(name, definition, changed));
}

Outcome RemoveAlias(Session& session, std::string_view name) {
  // The lookup decides what exists, so an entry whose value begins with XXXX is answered with "No
  // alias" and is not deleted.
  if (!AliasDefinition(session, name)) return Refused("No alias " + std::string(name) + ".");
  if (!DeleteSetting(session.settings, section::kAliases, std::string(name))) {
    return Refused("Alias " + std::string(name) + " not removed: kelda.ini could not be written.");
  }
  return Done("Alias " + std::string(name) + " removed.");
}

std::vector<NamedText> Aliases(Session& session) { return Section(session, section::kAliases); }

std::optional<std::string> VariableValue(Session& session, std::string_view name) {
  std::string value = ReadSetting(session.settings, section::kVariables, std::string(name));
  // Trimming serves only this test for the missing-value text; the value returned keeps its
  // blanks.
  if (IsNoDefault(Trim(value))) return std::nullopt;
  return value;
}

Outcome SetVariable(Session& session, std::string_view name, std::string_view value) {
  if (std::string problem = NameProblem("Variable", name); !problem.empty()) return Refused(problem);
  if (value.empty()) return Refused("Variable " + std::string(name) + " not set: it needs a value.");
  SelectIniTarget(session.settings, section::kVariables, session.settings.iniPath);
  // An earlier value is replaced without a lookup, so the notice says "set" for a new variable and
  // a changed one alike.
  if (WriteIniKey(session.settings, std::string(name), StoredForm(value)) == 0) {
    return Refused(NotStoredNotice("Variable", name));
  }
  return Done("Variable " + std::string(name) + " set: " + std::string(value));
}

Outcome RemoveVariable(Session& session, std::string_view name) {
  // ReadSetting and DeleteSetting are given the section by name, so no SelectIniTarget call is
  // needed on this path.
  if (!VariableValue(session, name)) return Refused("No variable " + std::string(name) + ".");
  if (!DeleteSetting(session.settings, section::kVariables, std::string(name))) {
    return Refused("Variable " + std::string(name) + " not removed: kelda.ini could not be written.");
  }
  return Done("Variable " + std::string(name) + " removed.");
}

std::vector<NamedText> Variables(Session& session) { return Section(session, section::kVariables); }

}  // namespace kelda
