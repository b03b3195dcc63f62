#pragma once
// The game log as one web page: the head with the terminal's surface and
// text colours, then one element per line in the colours the full-colour
// terminal shows. Every record is whole elements, so the page a browser
// opens while the game goes on is valid HTML (the body and the page close
// themselves at the end of the file).

#include <string>
#include <string_view>

#include "terminal/ControlSequences.h"

namespace kelda {

// What an empty log file starts with.
std::string HtmlHead();

// One line of the program's own, as a line of the page.
std::string HtmlNote(std::string_view note);

// Appends a game line drawn from the attributes `start`, after the time
// mark `time` (empty for none); returns the attributes in force at its end,
// which the next game line starts from. Bytes that are no UTF-8 are read as
// Latin-1, as the terminal's Auto coding reads them.
TextAttributes AppendHtmlLine(std::string& record, std::string_view time, std::string_view line,
                              const TextAttributes& start);

// Appends a command the player sent, marked as such. A page holds no
// control character: a command's sequences and controls draw nothing, as a
// game line's do.
void AppendHtmlCommand(std::string& record, std::string_view time, std::string_view command);

}  // namespace kelda
