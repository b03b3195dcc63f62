/*
 * Finds command boundaries at each unescaped ";" and, as a separate step, takes the escape
 * characters out of a single command. The three cuts share one search and differ in what they trim
 * and when they stop. They leave the escapes in, so ResolveEscapes must run after a cut, on each
 * piece: resolved first, an escaped ";" would cut. The remaining functions are tests and
 * conversions that keep no state.
 */
#include "command/CommandText.h"

#include <cmath>

#include "platform/TextRules.h"

namespace kelda {

namespace {

// The next ";" of `text` that no escape character stands before; an escape
// character makes the character after it plain, itself included.
std::size_t NextSemicolon(std::string_view text, std::string_view escape) {
  if (escape.empty()) return text.find(';');
  const char mark = escape.front();
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == mark) {
      ++at;
    } else if (text[at] == ';') {
      return at;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::vector<std::string> CutCommandLine(const std::string& line, std::string_view escape) {
  // An empty line also comes back as one command, an empty one, where CutCommandList gives none.
  if (line.find(';') == std::string::npos) return {line};
  std::vector<std::string> commands;
  std::string_view rest = line;
  // "a ; b " gives "a" and " b ", while "a; " gives only "a".
  while (!TrimView(rest).empty()) {
    std::size_t semicolon = NextSemicolon(rest, escape);
    if (semicolon == std::string_view::npos) {
      commands.emplace_back(rest);
      break;
    }
    commands.push_back(Trim(rest.substr(0, semicolon)));
    rest.remove_prefix(semicolon + 1);
  }
  return commands;
}

std::vector<std::string> CutCommandList(const std::string& list, std::string_view escape) {
  std::vector<std::string> commands;
  std::string rest = list;
  while (!rest.empty()) {
    std::size_t semicolon = NextSemicolon(rest, escape);
    if (semicolon == std::string::npos) {
      commands.push_back(std::move(rest));
      break;
    }
    commands.push_back(rest.substr(0, semicolon));
    // Trim makes its own string before rest is overwritten, so the view into rest is still good
    // when it is read.
    rest = Trim(std::string_view(rest).substr(semicolon + 1));
  }
  return commands;
}

std::vector<std::string> CutTriggerAction(const std::string& action, std::string_view escape) {
  if (action.find(';') == std::string::npos) return {action};
  std::vector<std::string> commands;
  std::string_view rest = action;
  while (commands.size() < static_cast<std::size_t>(kMaxTriggerCommands)) {
    std::size_t semicolon = NextSemicolon(rest, escape);
    if (semicolon == std::string_view::npos) {
      // "a;" gives "a" alone, but "a;;" gives "a" and one empty command.
      if (!rest.empty()) commands.emplace_back(rest);
      break;
    }
    commands.emplace_back(rest.substr(0, semicolon));
    rest.remove_prefix(semicolon + 1);
  }
  return commands;
}

std::string ResolveEscapes(std::string_view command, std::string_view escape) {
  if (escape.empty() || command.find(escape.front()) == std::string_view::npos) return std::string(command);
  const char mark = escape.front();
  std::string resolved;
  resolved.reserve(command.size());
  for (std::size_t at = 0; at < command.size(); ++at) {
    const bool escapes = command[at] == mark && at + 1 < command.size() &&
                         (command[at + 1] == ';' || command[at + 1] == mark);
    if (escapes) ++at;
    resolved += command[at];
  }
  return resolved;
}

bool BeginsWith(std::string_view text, std::string_view marker) {
  return !marker.empty() && text.substr(0, marker.size()) == marker;
}

bool IsLuaCommand(std::string_view command, std::string_view commandChar) {
  if (!BeginsWith(command, commandChar)) return false;
  const std::string_view rest = command.substr(commandChar.size());
  constexpr std::string_view kKeyword = "LUA";
  if (rest.size() < kKeyword.size() || !EqualsNoCase(rest.substr(0, kKeyword.size()), kKeyword)) return false;
  // The keyword must end here: with # as the command character, "#lua" and "#LUA x" pass, "#luax"
  // does not. The size test comes first to keep the index in range.
  return rest.size() == kKeyword.size() || rest[kKeyword.size()] == ' ' || rest[kKeyword.size()] == '\t';
}

bool IsHandled(std::string_view result) { return result.starts_with(kHandled); }

std::optional<int> ReferenceSlot(std::string_view text) {
  double number = RoundHalfEven(LeadingNumber(text));
  // The range is tested after rounding: 255.4 gives slot 255, 255.5 gives none. NaN would pass
  // both comparisons, so the finite test has to guard the cast.
  if (!std::isfinite(number) || number < 0.0 || number > 255.0) return std::nullopt;
  return static_cast<int>(number);
}

std::string NotStoredNotice(std::string_view what, std::string_view name) {
  // The settings store refuses names that could break kelda.ini apart, and a
  // file it cannot write.
  return std::string(what) + " " + std::string(name) +
         " not stored: kelda.ini could not be written, or the name holds = [ or ] or begins with ;";
}

}  // namespace kelda
