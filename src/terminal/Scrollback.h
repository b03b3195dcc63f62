#pragma once
// The scrollback buffer and the one way to show anything in the terminal.

#include <string>
#include <string_view>

namespace kelda {

class Session;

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

// Stores the line with its kind in the scrollback and draws it. For the kind
// KELDA the caller's text is left holding the prefixed line.
void PrintToScreen(Session& session, std::string& text, std::string_view kind);
void PrintToScreen(Session& session, const std::string& text, std::string_view kind);
inline void PrintToScreen(Session& session, const char* text, std::string_view kind) {
  PrintToScreen(session, std::string(text), kind);
}

// Shows the game's line still waiting for its end (no line end and no
// prompt mark yet) in a row of its own, or brings the row already showing it
// up to date. The game's next line completes that row rather than taking one
// of its own, so a line shown early stands once, whole, where it was shown;
// only the program's own lines may come between.
void ShowWaitingLine(Session& session, const std::string& text);
// The line shown waiting will not be completed (a new connection): its row
// stays as it is, and the game's next line takes a row of its own.
void ForgetWaitingLine(Session& session);

// Draws the window of the terminal that ends at scroll position `position`.
// Runs whenever the scroll bar's position changes.
void ScrollRedraw(Session& session, int position);

}  // namespace kelda
