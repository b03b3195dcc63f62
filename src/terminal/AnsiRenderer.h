#pragma once
// Draws one stored scrollback line in the colour of its kind, applying the
// ANSI colour and attribute sequences the program knows when ANSI handling
// is on.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Colour.h"

namespace kelda {

class SurfaceRuns;
class TerminalOutlet;

inline constexpr std::string_view kResolvingAnsi = "Printing to screen - Resolving ANSI";

// `text` is the scrollback slot itself: the two KELDA kinds get their
// trailing CR written back the first time they are drawn. Returns whether
// any sequence was resolved (and the caption says so).
// `palette` gives the colours of the kinds and of the sequences; `ansi`
// says whether sequences are interpreted.
// With a highlight the whole line is drawn in that colour, its sequences
// left out.
bool RenderLine(SurfaceRuns& surface, const std::array<Colour, 15>& palette, bool ansi, TerminalOutlet& outlet,
                std::string& text, std::string_view kind, std::optional<Colour> highlight = std::nullopt);

// What of a stored line is drawn on its row: every line stands on a row of
// its own, so a line end at its very start or its very end is not drawn
// (the program's messages carry one on each side); one inside still is.
std::string_view RowText(std::string_view text);

// The palette entry of a line kind's colour.
int KindPaletteEntry(std::string_view kind);

}  // namespace kelda
