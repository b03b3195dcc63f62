#pragma once
// The scrollback buffer and the one way to show anything in the terminal.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "session/LineFate.h"
#include "terminal/LineKinds.h"

namespace kelda {

class Session;

// Stores the line with its kind in the scrollback and draws it. For the kind
// KELDA the caller's text is left holding the prefixed line.
void PrintToScreen(Session& session, std::string& text, std::string_view kind);
void PrintToScreen(Session& session, const std::string& text, std::string_view kind);
inline void PrintToScreen(Session& session, const char* text, std::string_view kind) {
  PrintToScreen(session, std::string(text), kind);
}
// The same, the whole line in `colour` in place of its kind's (a script's
// coloured echo).
void PrintToScreen(Session& session, const std::string& text, std::string_view kind, Colour colour);

// Shows a game line as its fate says. A gagged line is not stored; one the
// terminal shows waiting already is emptied. A line shown as another text is
// coloured whole by its highlights, whose parts stood on the line it replaces.
void PrintGameLine(Session& session, const std::string& text, const LineFate& fate);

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
