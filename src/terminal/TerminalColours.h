#pragma once
// The colours of the full-colour terminal: a dark surface with light grey
// text, the sixteen terminal colours that games name with 30-37 and 90-97,
// the 256-colour table, and the line kinds' colours lightened so that each
// stays readable on the dark surface.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/Colour.h"

namespace kelda {

inline constexpr Colour kDarkBackground = 0x12161C;
inline constexpr Colour kDarkText = 0xC8C8C8;

// Entries 0-7 are the colours of 30-37 (and 40-47), 8-15 their bright
// forms (90-97, 100-107, and what bold makes of 30-37).
inline constexpr std::array<Colour, 16> kTerminalColours = {
    0x000000, 0xCC3A3A, 0x3DB83D, 0xC8A828, 0x4F80E0, 0xB854C0, 0x2CAAB8, 0xC8C8C8,
    0x707070, 0xFF6060, 0x60F060, 0xFFF060, 0x80A8FF, 0xF080F8, 0x60F0F8, 0xFFFFFF,
};

// Entry n of the 256-colour table: the sixteen above, a 6x6x6 cube, then 24
// greys from dark to light.
Colour Colour256(std::uint8_t n);

// The colour of a line kind on the dark surface: each kind keeps the hue it
// has on the white surface (received text plain, highlighted blue, echoes
// green, the program's messages and errors red, its notices teal, the
// player's own echo yellow, its listings magenta) in a form that reads on
// dark grey.
Colour DarkKindColour(std::string_view kind);

// The program's one reading of a colour a player names: the sixteen colours
// of the terminal by name (black, red, green, yellow, blue, magenta, cyan,
// white, each also "bright", and grey as bright black), in any case, or
// #rrggbb. Nothing when the text names no colour.
std::optional<Colour> ReadColourName(std::string_view name);
// The names ReadColourName knows, for a message that lists them.
inline constexpr std::string_view kColourNames =
    "black, red, green, yellow, blue, magenta, cyan, white, bright red (and the other bright ones), grey, or #rrggbb";

}  // namespace kelda
