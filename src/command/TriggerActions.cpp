/*
 * Splits a trigger's action into effects on the line and commands left to run, and fills captured
 * groups into text. ParseTriggerAction only records what it finds and runs nothing; the substitute
 * it returns still holds its % marks, which FillCaptures replaces.
 */
#include "command/TriggerActions.h"

#include "command/CommandText.h"
#include "platform/TextRules.h"
#include "session/Session.h"
#include "terminal/TerminalColours.h"

namespace kelda {

bool IsLineEffectKeyword(std::string_view upperKeyword) {
  return upperKeyword == "GAG" || upperKeyword == "HIGHLIGHT" || upperKeyword == "SUB";
}

ParsedAction ParseTriggerAction(const Session& session, std::string_view action) {
  const SharedState& state = session.state;
  ParsedAction parsed;
  for (std::string& command : CutTriggerAction(std::string(action), state.rules.escapeChar)) {
    // A hash command as the dispatcher tells one: its first character, exactly.
    if (!BeginsWith(command, state.commandLine.commandChar)) {
      parsed.commands.push_back(std::move(command));
      continue;
    }
    // With "#" as the command characters, "#highlight red" gives the body "highlight red", the
    // keyword HIGHLIGHT and the argument "red". Without a blank, find gives npos and the whole
    // body is the keyword.
    const std::string body = Trim(std::string_view(command).substr(state.commandLine.commandChar.size()));
    const std::size_t blank = body.find(' ');
    const std::string keyword = ToUpper(body.substr(0, blank));
    if (!IsLineEffectKeyword(keyword)) {
      parsed.commands.push_back(std::move(command));
      continue;
    }
    const std::string argument = blank == std::string::npos ? std::string() : Trim(body.substr(blank));
    if (keyword == "GAG") {
      parsed.gag = true;
    } else if (keyword == "HIGHLIGHT") {
      // A later effect of the same kind replaces an earlier one, so an unknown colour also clears
      // a colour set before it.
      parsed.highlight = ReadColourName(argument);
      if (!parsed.highlight) {
        parsed.problem = "#highlight " + argument + " names no colour (" + std::string(kColourNames) + ")";
      }
    } else {
      // The player's own text: its escapes count, as a command's do.
      parsed.substitute = ResolveEscapes(argument, state.rules.escapeChar);
    }
  }
  return parsed;
}

std::string FillCaptures(std::string_view text, const Captures& captures) {
  if (text.find('%') == std::string_view::npos) return std::string(text);
  std::string filled;
  filled.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const auto digitAt = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    // "%%1" becomes "%1": one % is written, the second skipped, and the digit copied as plain text
    // next time round. Without a digit after it, "%%" stays as it is.
    if (c == '%' && at + 1 < text.size() && text[at + 1] == '%' && digitAt(at + 2)) {
      filled += '%';
      ++at;
    } else if (c == '%' && digitAt(at + 1)) {
      // One digit only: "%12" is group 1 followed by a "2".
      const auto group = static_cast<std::size_t>(text[at + 1] - '0');
      if (group < captures.size()) filled += captures[group];
      ++at;
    } else {
      filled += c;
    }
  }
  return filled;
}

}  // namespace kelda
