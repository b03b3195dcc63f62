#include "command/WordRefs.h"

#include <cstdio>
#include <optional>

#include "session/Session.h"
#include "automation/Targets.h"
#include "command/CommandText.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "screen/Scrollback.h"

namespace kelda {

void ForgetLineWords(Session& session) { session.state.words.lineWords.Forget(); }

void SplitWords(Session& session, std::string_view line) { session.state.words.lineWords.Keep(line); }

namespace {

bool IsLineEnd(char c) { return c == CR || c == LF; }

// Lines from the game are cut at CR, so a quoted word may carry the LF of the
// line end before it, or a line end of its own.
void StripOneLineEndEachSide(std::string& word) {
  if (!word.empty() && IsLineEnd(word.front())) word.erase(0, 1);
  if (!word.empty() && IsLineEnd(word.back())) word.pop_back();
}

// The value a reference stands for; nothing when it names a word the line
// does not hold or a variable or function key without a value, which the
// old rules replace (an empty word, "No default") and the kept ones leave as
// typed.
std::optional<std::string> Referred(Session& session, const std::string& reference) {
  const LineWords& words = session.state.words.lineWords;
  std::optional<int> slot = ReferenceSlot(reference);
  if (!slot) return std::nullopt;
  const bool number = *slot != 0 || reference == "0";
  if (number) {
    if (static_cast<std::size_t>(*slot) >= words.Count()) return std::nullopt;
    return std::string(words.Word(static_cast<std::size_t>(*slot)));
  }
  // Not a number (or a zero written otherwise, such as "00"): a name.
  return FindVariable(session, reference);
}

std::string Reference(Session& session, const std::string& word) {
  const std::string reference = word.substr(1);
  if (session.state.rules.keepUndefined) return Referred(session, reference).value_or(word);
  std::optional<int> slot = ReferenceSlot(reference);
  if (!slot) return word;
  const LineWords& words = session.state.words.lineWords;
  if (*slot != 0) return std::string(words.Word(static_cast<std::size_t>(*slot)));
  if (reference == "0") return std::string(words.Word(0));
  return LookupVariable(session, reference);
}

// Every doubled sub character of a word gives one.
void UndoublePairs(std::string& word, const std::string& pair) {
  if (pair.empty()) return;
  for (std::size_t at = word.find(pair); at != std::string::npos; at = word.find(pair, at + 1)) word.erase(at, 1);
}

std::string Digits(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

bool IsFunctionKeyName(const std::string& upperName) {
  for (int number = 1; number <= 16; ++number) {
    if (upperName == "F" + Decimal(number)) return true;
  }
  return false;
}

}  // namespace

std::string ExpandWordRefs(Session& session, const std::string& command) {
  const SharedState& state = session.state;
  std::string_view rest;  // words past the 255th stay as they are
  std::vector<std::string> words = CutWords(command, &rest);
  for (std::string& word : words) {
    const std::string& pair = state.commandLine.incomingSubCharPair;
    if (BeginsWith(word, state.commandLine.incomingSubChar) && !BeginsWith(word, pair)) {
      word = Reference(session, word);
      StripOneLineEndEachSide(word);
    } else if (state.rules.keepUndefined) {
      UndoublePairs(word, pair);
    } else if (BeginsWith(word, pair)) {
      word.erase(0, 1);
    }
  }
  return JoinWords(words, rest);
}

std::string LookupVariable(Session& session, const std::string& name) {
  const std::string upper = ToUpper(name);
  if (IsFunctionKeyName(upper)) return ReadSetting(session.settings, section::kFunctionKeys, upper);
  if (std::optional<std::string> value = FindVariable(session, name)) return *value;
  PrintToScreen(session, "Undefined variable or 'F' Key: " + name, kKeldaError);
  return {};
}

std::optional<std::string> FindVariable(Session& session, const std::string& name) {
  const std::string upper = ToUpper(name);
  if (IsFunctionKeyName(upper)) {
    std::string value = ReadSetting(session.settings, section::kFunctionKeys, upper);
    if (IsNoDefault(Trim(value))) return std::nullopt;
    return value;
  }
  if (upper == "TIME" || upper == "DATE") {
    const std::tm now = session.desktop.LocalTime();
    if (upper == "TIME") {
      return Digits(now.tm_hour, 2) + ":" + Digits(now.tm_min, 2) + ":" + Digits(now.tm_sec, 2);
    }
    return Digits(now.tm_mon + 1, 2) + "-" + Digits(now.tm_mday, 2) + "-" +
           Digits(now.tm_year + 1900, 4);
  }
  if (upper == "TARGET") {
    // With neither option chosen the variable names what the watch list
    // picked last: the game's own name for what the player faces.
    return ToLower(Trim(TargetInForce(session.state.targets, TargetOption::Auto)));
  }
  std::string value = ReadSetting(session.settings, section::kVariables, name);
  if (IsNoDefault(Trim(value))) return std::nullopt;
  return value;
}

}  // namespace kelda
