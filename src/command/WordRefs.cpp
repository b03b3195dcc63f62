#include "command/WordRefs.h"

#include <cstdio>

#include "app/Session.h"
#include "automation/Targets.h"
#include "command/CommandText.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "terminal/Scrollback.h"

namespace kelda {

namespace {

bool IsLineEnd(char c) { return c == CR || c == LF; }

// Lines from the game are cut at CR, so a quoted word may carry the LF of the
// line end before it, or a line end of its own.
void StripOneLineEndEachSide(std::string& word) {
  if (!word.empty() && IsLineEnd(word.front())) word.erase(0, 1);
  if (!word.empty() && IsLineEnd(word.back())) word.pop_back();
}

std::string Reference(Session& session, const std::string& word) {
  const std::string reference = word.substr(1);
  std::optional<int> slot = ReferenceSlot(reference);
  if (!slot) return word;
  if (*slot != 0) return session.state.words.lineWords[static_cast<std::size_t>(*slot)];
  if (reference == "0") return session.state.words.lineWords[0];
  // Not a number (or a zero written otherwise, such as "00"): a name.
  return LookupVariable(session, reference);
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
    if (BeginsWith(word, state.commandLine.incomingSubCharPair)) {
      word.erase(0, 1);
    } else if (BeginsWith(word, state.commandLine.incomingSubChar)) {
      word = Reference(session, word);
      StripOneLineEndEachSide(word);
    }
  }
  return JoinWords(words, rest);
}

std::string LookupVariable(Session& session, const std::string& name) {
  const std::string upper = ToUpper(name);
  if (IsFunctionKeyName(upper)) return ReadSetting(session, section::kFunctionKeys, upper);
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
  std::string value = ReadSetting(session, section::kVariables, name);
  if (IsNoDefault(Trim(value))) {
    PrintToScreen(session, "Undefined variable or 'F' Key: " + name, kKelda);
    return {};
  }
  return value;
}

}  // namespace kelda
