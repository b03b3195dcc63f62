#pragma once
// The classic terminal: the 5000 scrollback slots of the shared state, each
// drawn through the ANSI renderer, and the window of them that the scroll
// bar shows, linesPerScreen + 1 slots ending at its position.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/SurfaceRuns.h"
#include "terminal/Terminal.h"

namespace kelda {

// What the terminal surface shows, slot by slot, in drawing order. Every new
// line moves the window on by one slot; when the lines still shown would be
// drawn exactly as they already are (same slots in order, starting from the
// same style), the redraw keeps them instead of drawing them again.
struct DrawnSlot {
  int slot = 0;
  std::size_t runs = 0;
  SurfaceRuns::Style start;
  bool resolvedAnsi = false;
};
struct DrawnLines {
  std::deque<DrawnSlot> shown;
  std::uint64_t generation = 0;  // the surface's generation after our last drawing
  std::int16_t ansiHandling = 0;
  // Off: every redraw draws everything afresh.
  bool reuse = true;
};

class ClassicTerminal : public Terminal {
 public:
  ClassicTerminal(const TerminalParts& parts, const TerminalOptions& options);

  bool FullColour() const override { return false; }
  using Terminal::Print;
  void Print(const std::string& text, std::string_view kind, std::span<const Highlight> highlights) override;
  void ShowWaiting(const std::string& text) override;
  void ForgetWaiting() override { waitingSlot = 0; }
  bool HasWaitingLine() const override { return waitingSlot != 0; }
  void ScrollTo(int position) override;
  void ScrollToNewest() override;
  void Reveal(LinePlace place) override;
  void Fit() override;
  SearchedLines Lines() const override;
  const std::string& SeenText(const std::string& line, std::string&) const override { return line; }
  std::function<bool(std::string& line)> GameLinesNewestFirst() const override;

  // What the surface shows, kept by the drawing.
  DrawnLines drawnLines;
  // The slot showing the game's line still waiting for its end; 0 for none.
  int waitingSlot = 0;

 private:
  void DrawSlot(int slot);
  void DrawSlots(int first, int last);
  void ClearSurface();
  int KeepDrawn(int first, int last);
  void SetScrollPosition(int position);
  int AddLine(const std::string& text, std::string_view kind, std::optional<Colour> highlight = std::nullopt);
  void FillWaitingSlot(int slot, const std::string& text, std::string_view kind,
                       std::optional<Colour> highlight = std::nullopt);

  // The slots as they stood when they were last emptied, so that Tab still
  // finds the words of the lines before: texts, kinds, and the last slot.
  std::vector<std::string> lastRoundText_;
  std::vector<std::string> lastRoundKind_;
  int lastRoundLast_ = 0;
};

}  // namespace kelda
