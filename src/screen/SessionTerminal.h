#pragma once
// The session's terminal: made once as the settings say, reporting to the
// session's view, and moved as the scroll bar and the keys move it.

#include <cstdint>

namespace kelda {

class Session;

// The terminal's own Load: the font and the line count from [Display] (the
// designed ones written there when it holds none), the keys for today's
// games, and the terminal they ask for.
void LoadTerminal(Session& session);

// While one lives, the scroll bar the terminal sets is shown once, when the
// last one goes: a receive's lines move it twice a line.
class HeldScrollBar {
 public:
  explicit HeldScrollBar(Session& session);
  ~HeldScrollBar();
  HeldScrollBar(const HeldScrollBar&) = delete;
  HeldScrollBar& operator=(const HeldScrollBar&) = delete;

 private:
  Session& session_;
};

// The view brought up to date once for a batch of receives: the scroll bar
// as the lines left it, and the terminal painted.
void ShowTerminalUpToDate(Session& session);
// The terminal fits itself to its window again (see Terminal::Fit).
void FitTerminal(Session& session);
// Draws the window that the scroll bar shows, afresh where it must.
void RedrawTerminal(Session& session);
// The player moved the scroll bar to `position`.
void ScrollBarMoved(Session& session, int position);
// Moves the scroll bar as the program does, with the redraw that a change of
// position brings.
void SetScrollValue(Session& session, int position);
// Scrolling as the keys do it: a screen back or forward, the newest line.
void PageBack(Session& session);
void PageForward(Session& session);
void ScrollToNewest(Session& session);
// The classic terminal's line count, and the page the scroll bar steps by.
void SetLinesPerScreen(Session& session, std::int16_t lines);

}  // namespace kelda
