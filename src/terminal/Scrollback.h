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
inline constexpr std::string_view kKelda = "KELDA";
inline constexpr std::string_view kKeldaNoPrefix = "KELDANR";

// Stores the line with its kind in the scrollback and draws it. For the kind
// KELDA the caller's text is left holding the prefixed line.
void PrintToScreen(Session& session, std::string& text, std::string_view kind);
void PrintToScreen(Session& session, const std::string& text, std::string_view kind);
inline void PrintToScreen(Session& session, const char* text, std::string_view kind) {
  PrintToScreen(session, std::string(text), kind);
}

// Clears the surface and draws the window of the buffer that ends at
// scroll position `position`. Runs whenever the scroll bar's position changes.
void ScrollRedraw(Session& session, int position);

}  // namespace kelda
