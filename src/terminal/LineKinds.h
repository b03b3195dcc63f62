#pragma once
// The kinds of the lines the terminal stores: what each line is decides its
// prefix and its colour.

#include <string_view>

namespace kelda {

// Line kinds.
inline constexpr std::string_view kRecv = "RECV";
inline constexpr std::string_view kRecvHighlighted = "RECVH";
inline constexpr std::string_view kSend = "SEND";
// The program's own lines, each shown after "KELDA:-", are of three kinds:
// - an error says what went wrong: a command or a file refused, a file not
//   read or written, a connection not made or not usable, a reference to
//   nothing;
// - the player's echo is what the player asked to be shown (#echo, also in
//   a trigger's action or a function key);
// - a notice (kKelda) is everything else the program did or noticed:
//   switches, pauses, a trigger file read again, the game closing the
//   connection.
// With [Display] MessageColours=1 each has a colour of its own; otherwise
// all three are the one "KELDA" kind of old, stored and coloured as such.
inline constexpr std::string_view kKelda = "KELDA";
inline constexpr std::string_view kKeldaError = "KELDAERR";
inline constexpr std::string_view kKeldaEcho = "KELDAECHO";
// A notice as stored where the three have colours of their own.
inline constexpr std::string_view kKeldaNotice = "KELDANOTE";
inline constexpr std::string_view kKeldaNoPrefix = "KELDANR";

// Whether a line of this kind, as given or as stored, is one of the
// program's own lines with the "KELDA:-" prefix.
constexpr bool IsProgramMessage(std::string_view kind) {
  return kind == kKelda || kind == kKeldaError || kind == kKeldaEcho || kind == kKeldaNotice;
}

}  // namespace kelda
