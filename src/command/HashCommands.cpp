#include "command/HashCommands.h"

#include "app/Session.h"
#include "platform/TextRules.h"
#include "terminal/Scrollback.h"

namespace kelda {

std::string RunHashCommand(Session& session, const std::string& command) {
  const std::string body = Trim(std::string_view(command).substr(command.empty() ? 0 : 1));
  const std::size_t blank = body.find(' ');
  // The keyword field keeps the blank that ends it.
  const std::string keywordField = blank == std::string::npos ? body : body.substr(0, blank + 1);
  const std::string argument = blank == std::string::npos ? "" : Trim(body.substr(blank));
  PrintToScreen(session, "Command " + keywordField + " " + argument + " not supported.", kKelda);
  return "XXXX";
}

}  // namespace kelda
