#include "terminal/TerminalColours.h"

#include "platform/TextRules.h"
#include "terminal/AnsiRenderer.h"

namespace kelda {

Colour Colour256(std::uint8_t n) {
  if (n < 16) return kTerminalColours[n];
  if (n < 232) {
    // The cube's six levels: the first step is larger, so that the darkest
    // non-black level is still told apart from black.
    constexpr Colour kLevels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
    int cube = n - 16;
    return kLevels[cube / 36] << 16 | kLevels[cube / 6 % 6] << 8 | kLevels[cube % 6];
  }
  Colour grey = 8 + 10 * static_cast<Colour>(n - 232);
  return grey << 16 | grey << 8 | grey;
}

Colour DarkKindColour(std::string_view kind) {
  // The kinds are told apart by the palette entry the classic colours give
  // them, so the rule of which kind is which stays in one place.
  switch (KindPaletteEntry(kind)) {
    case 0:  // received: black on white becomes the surface's own text colour
      return kDarkText;
    case 9:  // highlighted by a trigger: light blue
      return 0x78B8FF;
    case 2:  // echoed command: green
      return 0x74D474;
    case 4:  // the program's message, or its error: red
      return 0xFF7A7A;
    case 3:  // the program's notice: teal
      return 0x4CC8B4;
    case 6:  // the player's echo: warm yellow
      return 0xE8CC6A;
    case 5:  // the program's listing: magenta
      return 0xE48CE4;
    default:
      return 0xA0A0A0;
  }
}

std::optional<Colour> ReadColourName(std::string_view name) {
  const std::string text = ToLower(Trim(name));
  if (text.size() == 7 && text[0] == '#') {
    Colour colour = 0;
    for (char c : std::string_view(text).substr(1)) {
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return std::nullopt;
      colour = colour << 4 | static_cast<Colour>(digit);
    }
    return colour;
  }
  std::string_view word = text;
  bool bright = false;
  for (std::string_view prefix : {"bright ", "bright-", "bright_", "bright", "light ", "light-", "light"}) {
    if (word.substr(0, prefix.size()) == prefix && word.size() > prefix.size()) {
      word.remove_prefix(prefix.size());
      bright = true;
      break;
    }
  }
  if (!bright && (word == "grey" || word == "gray")) return kTerminalColours[8];
  constexpr std::string_view kNames[8] = {"black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"};
  for (std::size_t n = 0; n < 8; ++n) {
    if (word == kNames[n]) return kTerminalColours[n + (bright ? 8 : 0)];
  }
  return std::nullopt;
}

}  // namespace kelda
