#pragma once
// The [Display] keys of the terminal for today's games, read once when the
// terminal window loads. An older kelda.ini lacks them and keeps the
// terminal it always had.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/TextEncoding.h"
#include "settings/SettingsKeys.h"

namespace kelda {

class SettingsStore;

struct TerminalOptions {
  bool fullColour = false;   // ColourMode=Full
  bool wrap = false;         // Wrap=1, with full colour
  bool followWindow = false; // FollowWindow=1
  std::size_t scrollback = 0;  // lines kept with full colour
  EncodingSetting encoding = EncodingSetting::SingleBytes;
  bool messageColours = false;  // MessageColours=1
};

// The classic terminal's line count, [Display] LinesPerScreen: a count from
// 10 to 40, or the designed 23 where the settings hold none that fits. The
// window shows one row more than its count: the lines before the newest and
// the newest itself.
inline constexpr int kFewestLinesPerScreen = 10;
inline constexpr int kMostLinesPerScreen = 40;
inline constexpr std::int16_t kDesignedLinesPerScreen = 23;
inline constexpr const char* kDesignedLinesPerScreenText = "23";
constexpr bool FitsLinesPerScreen(double lines) {
  return lines >= kFewestLinesPerScreen && lines <= kMostLinesPerScreen;
}
constexpr int RowsOfLinesPerScreen(int lines) { return lines + 1; }
constexpr int LinesPerScreenOfRows(int rows) { return rows - 1; }

// The full-colour scrollback keeps this many lines when Scrollback is missing.
inline constexpr std::size_t kDefaultScrollback = 5000;

// Every key of the terminal for today's games.
inline constexpr KeyWithDefault kTerminalKeys[] = {key::kColourMode, key::kWrap,     key::kFollowWindow,
                                                   key::kScrollback, key::kEncoding, key::kMessageColours};

TerminalOptions ReadTerminalOptions(SettingsStore& settings);


}  // namespace kelda
