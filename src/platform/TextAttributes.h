#pragma once
// How a stretch of game text looks: its colours as an escape sequence named
// them and its font attributes. The terminal reads them out of the text; the
// log keeps the ones a line leaves in force, so they live below both.

#include <cstdint>

#include "platform/Colour.h"

namespace kelda {

// A colour as a sequence named it: the line's own default, one of the
// sixteen terminal colours (so that bold can brighten 30-37), or an exact one.
struct SgrColour {
  enum class Source : std::uint8_t { Default, Basic, Direct };
  Source source = Source::Default;
  std::uint8_t basic = 0;  // Basic: entry of kTerminalColours, 0-15
  Colour rgb = 0;          // Direct
  bool operator==(const SgrColour&) const = default;
};

// The attributes in force at a point of the text. They hold no colour of a
// line kind, so the attributes a game line leaves can start the next one
// whatever kind it is.
struct TextAttributes {
  SgrColour fore;
  SgrColour back;
  bool bold = false;
  bool faint = false;
  bool italic = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;
  bool strikethrough = false;
  bool operator==(const TextAttributes&) const = default;
};

}  // namespace kelda
