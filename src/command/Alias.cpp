#include "command/Alias.h"

#include "session/Session.h"
#include "command/CommandText.h"
#include "command/Definitions.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "screen/Scrollback.h"

namespace kelda {

namespace {

// A stored value beginning with this counts as no definition; it is also the
// default text of the look-up.
constexpr const char* kUndefined = "XXXX";

// Fills the parameter references of a definition from the parameter words.
std::string FillParameters(Session& session, const std::string& definition,
                           const std::string& parameterText) {
  const SharedState& state = session.state;
  std::string_view rest;  // words past the 255th stay as they are
  std::vector<std::string> words = CutWords(definition, &rest);
  const std::vector<std::string> parameters = CutWords(parameterText);
  for (std::string& word : words) {
    if (BeginsWith(word, state.commandLine.aliasSubCharPair)) {
      word.erase(0, 1);
    } else if (BeginsWith(word, state.commandLine.aliasSubChar)) {
      std::optional<int> slot = ReferenceSlot(std::string_view(word).substr(1));
      if (!slot) continue;  // out of range: the word stays as written
      // Parameter 1 is the first word after the name; 0 is always empty.
      std::size_t index = static_cast<std::size_t>(*slot);
      word = (index >= 1 && index <= parameters.size()) ? parameters[index - 1] : std::string();
    }
  }
  return JoinWords(words, rest);
}

}  // namespace

std::string ExpandAlias(Session& session, const std::string& command) {
  const std::string body = Trim(std::string_view(command).substr(command.empty() ? 0 : 1));
  const std::size_t blank = body.find(' ');
  const std::string name = body.substr(0, blank);
  const std::string parameterText = blank == std::string::npos ? "" : Trim(body.substr(blank + 1));

  // Every use reads the definition afresh, so an alias added by hand to
  // kelda.ini works at once.
  SelectIniTarget(session.settings, section::kAliases, session.settings.iniPath);
  const std::string definition = ReadIniKey(session.settings, name, kUndefined);
  if (Left(definition, 4) != kUndefined) return FillParameters(session, definition, parameterText);

  if (parameterText.empty()) {
    PrintToScreen(session, "No Alias defined for " + ToUpper(name), kKeldaError);
    return kHandledError;
  }
  if (WriteIniKey(session.settings, name, parameterText) == 0) {
    // Either way the alias does not exist.
    PrintToScreen(session, NotStoredNotice("Alias", name), kKeldaError);
    return kHandledError;
  }
  if (session.state.rules.sayAliasDefined) PrintToScreen(session, AliasDefinedNotice(name, parameterText), kKelda);
  return kHandledNew;
}

}  // namespace kelda
