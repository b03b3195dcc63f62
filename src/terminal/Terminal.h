#pragma once
// The terminal: what stores the lines shown in the terminal window and draws
// them into the surface's runs, with the scroll bar in step. There are two:
// the classic one (the 5000 scrollback slots, drawn through the ANSI
// renderer) and the full-colour one ([Display] ColourMode=Full: a ring of
// lines cut into rows). LoadTerminal makes one of them, once; everything
// else goes through this interface and never asks which it is.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/Colour.h"
#include "platform/TextEncoding.h"
#include "session/SharedState.h"
#include "terminal/Find.h"
#include "terminal/Highlight.h"
#include "terminal/TerminalOptions.h"

namespace kelda {

class SurfaceRuns;

// What a terminal tells the window that shows it, and the one thing it asks.
class TerminalOutlet {
 public:
  virtual ~TerminalOutlet() = default;
  virtual void ShowScrollBar(const ScrollBarState& bar) = 0;
  // A short progress text for the window's caption.
  virtual void ShowCaption(std::string_view caption) = 0;
  // The lines the selection and the find match stood on are gone.
  virtual void ForgetMarks() = 0;
  // How many rows and characters of the font fit the window's surface.
  virtual TerminalSize Fits() = 0;
};

// What a terminal works on: its part of the state (the classic slots, the
// line count, ANSI handling and the scroll bar), the runs it draws into, the
// palette of the line kinds and the outlet it reports to.
struct TerminalParts {
  DisplayState& display;
  SurfaceRuns& surface;
  const std::array<Colour, 15>& palette;
  TerminalOutlet& outlet;
};

class Terminal {
 public:
  Terminal(const TerminalParts& parts, const TerminalOptions& options);
  virtual ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // The full-colour terminal, rather than the classic one.
  virtual bool FullColour() const = 0;

  // Stores a line of its kind and draws it, in the colours a trigger gave
  // it (the classic terminal colours the whole line in the last one). A game
  // line completes the line shown waiting, if there is one.
  virtual void Print(const std::string& text, std::string_view kind, std::span<const Highlight> highlights) = 0;
  void Print(const std::string& text, std::string_view kind) { Print(text, kind, {}); }
  // Shows the game's line still waiting for its end, or brings the line
  // showing it up to date.
  virtual void ShowWaiting(const std::string& text) = 0;
  // The line shown waiting will not be completed; it stays as it is.
  virtual void ForgetWaiting() = 0;
  // Whether a line is shown waiting for its end.
  virtual bool HasWaitingLine() const = 0;

  // The scroll bar is at `position`: the window that ends there is drawn.
  virtual void ScrollTo(int position) = 0;
  virtual void ScrollToNewest() = 0;
  // The scroll bar as the lines stored so far set it, before a key moves it.
  virtual void BringScrollBarUpToDate() {}
  // Draws what the lines of a batch left undrawn: the rows on screen.
  virtual void DrawPending() {}
  // Shows character `column` of a line if it is off screen.
  virtual void Reveal(LinePlace place) = 0;
  // The size of the surface, the font, the line count or ANSI handling may
  // have changed: the terminal fits itself to them again.
  virtual void Fit() = 0;

  // The lines stored, as the player sees them, for finding and copying.
  virtual SearchedLines Lines() const = 0;
  FindOptions ShownAs() const;
  // The text the per-line stages work on: with full colour, what the player
  // sees of the line (its escape sequences left out); otherwise the line.
  virtual const std::string& SeenText(const std::string& line, std::string& scratch) const = 0;
  // The game's lines as the stages saw them, newest first, for Tab's words:
  // each call of what it returns puts the next older one in `line`, and is
  // false past the oldest. It walks the lines held now; a line stored
  // meanwhile ends the walk.
  virtual std::function<bool(std::string& line)> GameLinesNewestFirst() const = 0;

  // Moves the scroll bar as the program does, with the redraw that a change
  // of position brings.
  void SetScrollValue(int position);
  // The classic terminal's line count, and the page the scroll bar steps by.
  void SetLinesPerScreen(std::int16_t lines);

  // The [Display] keys of the terminal for today's games, as loaded.
  const TerminalOptions options;
  // Which coding the game writes in, so that typed text goes out in it.
  GameEncoding gameEncoding;

 protected:
  DisplayState& display_;
  SurfaceRuns& runs_;
  const std::array<Colour, 15>& palette_;
  TerminalOutlet& outlet_;
};

// The terminal the options ask for.
std::unique_ptr<Terminal> MakeTerminal(const TerminalParts& parts, const TerminalOptions& options);

}  // namespace kelda
