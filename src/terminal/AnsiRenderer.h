#pragma once
// Draws one stored scrollback line in the colour of its kind, applying the
// ANSI colour and attribute sequences the program knows when ANSI handling
// is on.

#include <string>
#include <string_view>


namespace kelda {

class Session;

inline constexpr std::string_view kResolvingAnsi = "Printing to screen - Resolving ANSI";

// `text` is the scrollback slot itself: the two KELDA kinds get their
// trailing CR written back the first time they are drawn. Returns whether
// any sequence was resolved (and the caption says so).
bool RenderLine(Session& session, std::string& text, std::string_view kind);

// What of a stored line is drawn on its row: every line stands on a row of
// its own, so a line end at its very start or its very end is not drawn
// (the program's messages carry one on each side); one inside still is.
std::string_view RowText(std::string_view text);

// The palette entry of a line kind's colour.
int KindPaletteEntry(std::string_view kind);

}  // namespace kelda
