#pragma once
// What the readable logs (Plain and Html) hold of a line, game line and sent
// command alike: the text the terminal shows of it, and no control character
// but tab. Escape sequences and C0 controls draw nothing in the terminal;
// C1 controls (U+0080 to U+009F) draw nothing either, and a program that
// reads the log (a pager, a browser) might act on one: "\x9b" is CSI.
// A line is read as the logs read it, in UTF-8 where it is valid UTF-8 and in
// Latin-1 otherwise, so that the bytes 0x80 to 0x9F inside a UTF-8 character
// ("€" is E2 82 AC) are never taken for controls.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/TextEncoding.h"

namespace kelda {

// How the logs read `text`: UTF-8 where it is valid UTF-8, Latin-1 otherwise.
TextCoding LogCoding(std::string_view text);

// The length in bytes of the C1 control that starts at byte `at` of `text`
// read in `coding`; 0 when none starts there.
std::size_t C1ControlAt(std::string_view text, std::size_t at, TextCoding coding);

// The text a readable log holds of `line`, into `out` (emptied first).
void LoggedText(std::string_view line, std::string& out);

}  // namespace kelda
