/*
 * Turns the terminal's settings text into typed options, with a fallback for each value that is
 * missing or unreadable.
 */
#include "terminal/TerminalOptions.h"

#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "terminal/LineRing.h"

namespace kelda {

TerminalOptions ReadTerminalOptions(SettingsStore& settings) {
  TerminalOptions options;
  options.fullColour = EqualsNoCase(Trim(ReadSetting(settings, key::kColourMode)), "Full");
  // Wrapping counts only with full colour, whatever its own key says.
  options.wrap = options.fullColour && ReadTruth(ReadSetting(settings, key::kWrap), false);
  options.followWindow = ReadTruth(ReadSetting(settings, key::kFollowWindow), false);
  std::size_t lines = ScrollbackLines(ReadSetting(settings, key::kScrollback));
  // A count of zero lines gives the default of 5000.
  options.scrollback = lines > 0 ? lines : kDefaultScrollback;
  options.encoding = ParseEncoding(ReadSetting(settings, key::kEncoding));
  options.messageColours = ReadTruth(ReadSetting(settings, key::kMessageColours), false);
  return options;
}

}  // namespace kelda
