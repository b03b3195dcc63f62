#include "terminal/TerminalOptions.h"

#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "terminal/LineRing.h"

namespace kelda {

std::string ReadSetting(Session& session, const KeyWithDefault& key) {
  std::string value = ReadSetting(session, key.key);
  return IsNoDefault(value) ? key.missing : value;
}

bool ReadTruth(const std::string& value, bool otherwise) {
  std::string text = ToUpper(Trim(value));
  if (text == "TRUE") return true;
  if (text == "FALSE") return false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == '.' || (text[0] >= '0' && text[0] <= '9'))) {
    return LeadingNumber(text) != 0.0;
  }
  return otherwise;
}

TerminalOptions ReadTerminalOptions(Session& session) {
  TerminalOptions options;
  options.fullColour = EqualsNoCase(Trim(ReadSetting(session, key::kColourMode)), "Full");
  options.wrap = options.fullColour && ReadTruth(ReadSetting(session, key::kWrap), false);
  options.followWindow = ReadTruth(ReadSetting(session, key::kFollowWindow), false);
  std::size_t lines = ScrollbackLines(ReadSetting(session, key::kScrollback));
  options.scrollback = lines > 0 ? lines : kDefaultScrollback;
  options.encoding = ParseEncoding(ReadSetting(session, key::kEncoding));
  options.messageColours = ReadTruth(ReadSetting(session, key::kMessageColours), false);
  return options;
}

}  // namespace kelda
