// Alias expansion against its rule, word by word: the definition and the
// parameters are cut at single blanks into at most 255 words; a word that
// begins with the doubled sub character loses one of them; a word that
// begins with one names parameter N (the number after it, rounded halves to
// even) when N lies in 0..255 and is replaced whole by it (empty for 0 and
// past the last parameter), and stays as written otherwise; the words are
// joined by single blanks and the leading blanks dropped. A name without a
// definition gives "XXXXERROR" without parameter text, and "XXXXNEW" with
// it exactly when the definition could be stored.
//
// Input: the alias sub character, the definition, then the command after
// the alias character (name and parameters).

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "session/Session.h"
#include "command/Alias.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "support/FuzzInput.h"
#include "support/FuzzProgram.h"
#include "support/WordRule.h"

using kelda::fuzz::Require;

namespace {

std::string Expanded(const std::string& definition, const std::string& parameterText, char sub) {
  const std::vector<std::string> parameters = kelda::fuzz::WordsByTheRule(parameterText);
  std::vector<std::string> words = kelda::fuzz::WordsByTheRule(definition);
  for (std::string& word : words) {
    if (word.size() >= 2 && word[0] == sub && word[1] == sub) {
      word.erase(0, 1);
    } else if (!word.empty() && word[0] == sub) {
      double slot = kelda::RoundHalfEven(kelda::LeadingNumber(std::string_view(word).substr(1)));
      if (!std::isfinite(slot) || slot < 0 || slot > 255) continue;
      auto index = static_cast<std::size_t>(slot);
      word = index >= 1 && index <= parameters.size() ? parameters[index - 1] : std::string();
    }
  }
  return kelda::fuzz::JoinedByTheRule(words);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelda::fuzz::FuzzProgram& program = kelda::fuzz::StartedProgram();
  program.Reset();
  kelda::Session& session = *program.session;
  kelda::fuzz::FuzzInput input(data, size);

  const char sub = static_cast<char>(input.Byte());
  session.state.commandLine.aliasSubChar = std::string(1, sub);
  session.state.commandLine.aliasSubCharPair = std::string(2, sub);
  const std::string definition = input.Text();
  const std::string tail = input.Rest();

  const std::string body = kelda::Trim(tail);
  const std::size_t blank = body.find(' ');
  const std::string name = body.substr(0, blank);
  const std::string parameterText = blank == std::string::npos ? "" : kelda::Trim(body.substr(blank + 1));
  if (!name.empty()) kelda::WriteSetting(session.settings, kelda::section::kAliases, name, definition);

  // What the store holds under the name, and whether it holds anything. No
  // stored value can hold a line end (the file's lines end there, and a
  // write turns one into a blank), so the store gives this text back only
  // as the default of a key it does not have.
  constexpr const char* kNothing = "\nnothing";
  auto stored = [&] {
    kelda::SelectIniTarget(session.settings, kelda::section::kAliases, session.settings.iniPath);
    return kelda::ReadIniKey(session.settings, name, kNothing);
  };
  const std::string held = stored();

  const std::string result = kelda::ExpandAlias(session, session.state.commandLine.aliasChar + tail);
  if (held != kNothing && kelda::Left(held, 4) != "XXXX") {
    Require(result == Expanded(held, parameterText, sub), "a defined alias expands by its rule",
            {{"definition", held}, {"command", tail}, {"result", result}});
  } else if (parameterText.empty()) {
    Require(result == "XXXXERROR", "an undefined alias without text is an error", {{"command", tail}});
  } else {
    const bool definedNow = stored() != kNothing;
    Require(result == (definedNow ? "XXXXNEW" : "XXXXERROR"),
            "an undefined alias with text is defined, or an error when it cannot be stored",
            {{"command", tail}, {"result", result}});
  }
  return 0;
}
