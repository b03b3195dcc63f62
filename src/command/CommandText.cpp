#include "command/CommandText.h"

#include <cmath>

#include "platform/TextRules.h"

namespace kelda {

std::vector<std::string> CutCommandLine(const std::string& line) {
  if (line.find(';') == std::string::npos) return {line};
  std::vector<std::string> commands;
  std::string_view rest = line;
  while (!TrimView(rest).empty()) {
    std::size_t semicolon = rest.find(';');
    if (semicolon == std::string_view::npos) {
      commands.emplace_back(rest);
      break;
    }
    commands.push_back(Trim(rest.substr(0, semicolon)));
    rest.remove_prefix(semicolon + 1);
  }
  return commands;
}

std::vector<std::string> CutCommandList(const std::string& list) {
  std::vector<std::string> commands;
  std::string rest = list;
  while (!rest.empty()) {
    std::size_t semicolon = rest.find(';');
    if (semicolon == std::string::npos) {
      commands.push_back(std::move(rest));
      break;
    }
    commands.push_back(rest.substr(0, semicolon));
    rest = Trim(std::string_view(rest).substr(semicolon + 1));
  }
  return commands;
}

std::vector<std::string> CutTriggerAction(const std::string& action) {
  if (action.find(';') == std::string::npos) return {action};
  std::vector<std::string> commands;
  std::string_view rest = action;
  while (commands.size() < static_cast<std::size_t>(kMaxTriggerCommands)) {
    std::size_t semicolon = rest.find(';');
    if (semicolon == std::string_view::npos) {
      if (!rest.empty()) commands.emplace_back(rest);
      break;
    }
    commands.emplace_back(rest.substr(0, semicolon));
    rest.remove_prefix(semicolon + 1);
  }
  return commands;
}

bool BeginsWith(std::string_view text, std::string_view marker) {
  return !marker.empty() && text.substr(0, marker.size()) == marker;
}

bool IsHandled(std::string_view result) { return result.starts_with(kHandled); }

std::optional<int> ReferenceSlot(std::string_view text) {
  double number = RoundHalfEven(LeadingNumber(text));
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
