#pragma once
// The full-colour reading of a game line: escape sequences are taken the way
// a VT-style terminal takes them (ESC "[", parameter bytes, intermediate
// bytes, one final byte), the colour and attribute ones (SGR, final "m")
// change how the following text looks, every other sequence is consumed
// whole and draws nothing. A control character inside a sequence does
// nothing and the sequence goes on; CAN and SUB cancel it. What is left is the text the player sees, cut
// into runs of one look each.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Colour.h"
#include "platform/TextAttributes.h"

namespace kelda {

// What the defaults stand for on this line: the colour of its kind and the
// surface's own background.
struct LineDefaults {
  Colour fore = 0;
  Colour back = 0;
  // Blinking text is drawn as bold text (true) or as ordinary text (false).
  bool blinkAsBold = true;
};

// A piece of visible text in one look. Reverse and blink are already applied
// to the colours and to bold; the text points into the line.
struct StyledRun {
  std::string_view text;
  Colour fore = 0;
  Colour back = 0;
  bool bold = false;
  bool faint = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  bool operator==(const StyledRun&) const = default;
};

// The runs of `line` drawn from the attributes `start`, into `runs` (emptied
// first; its storage is reused). Returns the attributes in force at the end
// of the line. No run is empty; control characters other than TAB draw
// nothing; a sequence the line ends in the middle of is dropped.
TextAttributes StyleLine(std::string_view line, const TextAttributes& start, const LineDefaults& defaults,
                         std::vector<StyledRun>& runs);

// The visible text of `line` (the runs' texts one after the other), into
// `out` (emptied first).
void VisibleText(std::string_view line, std::string& out);
// Whether the line holds a control character other than TAB (an escape
// sequence among them); without one its visible text is the line itself.
bool HoldsControls(std::string_view line);

}  // namespace kelda
