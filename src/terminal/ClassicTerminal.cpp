#include "terminal/ClassicTerminal.h"

#include <algorithm>

#include "terminal/AnsiRenderer.h"
#include "terminal/LineKinds.h"
#include "terminal/SurfaceRuns.h"

namespace kelda {

ClassicTerminal::ClassicTerminal(const TerminalParts& parts, const TerminalOptions& options) : Terminal(parts, options) {}

void ClassicTerminal::DrawSlot(int slot) {
  SurfaceRuns& surface = runs_;
  DrawnLines& drawn = drawnLines;
  DrawnSlot record;
  record.slot = slot;
  record.start = surface.CurrentStyle();
  std::size_t before = surface.RunCount();
  surface.BeginRow(static_cast<std::uint64_t>(slot));
  surface.SetCoding(CodingOfLine(options.encoding, display_.screenText[slot]));
  record.resolvedAnsi = RenderLine(runs_, palette_, display_.ansiHandling != 0, outlet_, display_.screenText[slot],
                                   display_.screenKind[slot], display_.screenHighlight[slot]);
  // Each stored line ends its own row; an empty slot draws nothing at all.
  if (!display_.screenKind[slot].empty()) surface.EndLine();
  record.runs = surface.RunCount() - before;
  // A slot drawn while still empty and then drawn again as it is filled is
  // one slot on the surface.
  if (!drawn.shown.empty() && drawn.shown.back().slot == slot && drawn.shown.back().runs == 0) {
    record.start = drawn.shown.back().start;
    drawn.shown.back() = record;
  } else {
    drawn.shown.push_back(record);
  }
  drawn.generation = surface.Generation();
  drawn.ansiHandling = display_.ansiHandling;
}

void ClassicTerminal::DrawSlots(int first, int last) {
  for (int slot = std::max(first, 1); slot <= std::min(last, kScreenSlots); ++slot) DrawSlot(slot);
}

void ClassicTerminal::ClearSurface() {
  runs_.Clear();
  drawnLines.shown.clear();
}

// When the surface already shows slots first, first+1, ... up to at most
// `last` (and nothing after them), drawn from the style the surface now has,
// a fresh drawing of them would give exactly the same runs and leave the same
// style: forget what stands before them and return the last slot kept.
// Otherwise return 0.
int ClassicTerminal::KeepDrawn(int first, int last) {
  SurfaceRuns& surface = runs_;
  DrawnLines& drawn = drawnLines;
  if (!drawn.reuse || drawn.shown.empty() || drawn.generation != surface.Generation() ||
      drawn.ansiHandling != display_.ansiHandling) {
    return 0;
  }
  std::size_t keepFrom = 0;
  while (keepFrom < drawn.shown.size() && drawn.shown[keepFrom].slot != first) ++keepFrom;
  if (keepFrom == drawn.shown.size()) return 0;
  // A slot past the window's end would stay on screen: draw afresh instead.
  if (drawn.shown.back().slot > last) return 0;
  for (std::size_t i = keepFrom; i < drawn.shown.size(); ++i) {
    if (drawn.shown[i].slot != first + static_cast<int>(i - keepFrom)) return 0;
  }
  if (!(drawn.shown[keepFrom].start == surface.CurrentStyle())) return 0;

  std::size_t droppedRuns = 0;
  for (std::size_t i = 0; i < keepFrom; ++i) droppedRuns += drawn.shown[i].runs;
  drawn.shown.erase(drawn.shown.begin(), drawn.shown.begin() + static_cast<std::ptrdiff_t>(keepFrom));
  surface.DropFront(droppedRuns);
  bool resolvedAnsi = false;
  for (const DrawnSlot& kept : drawn.shown) resolvedAnsi = resolvedAnsi || kept.resolvedAnsi;
  if (resolvedAnsi) outlet_.ShowCaption(kResolvingAnsi);
  drawn.generation = surface.Generation();
  return drawn.shown.back().slot;
}

// Moves the scroll bar as the program does, with the redraw that a change of
// position brings; the redraw is called directly rather than through the
// window. The bar ends at the newest line, so that its thumb is at the bottom
// there and no position of it shows the empty slots beyond.
void ClassicTerminal::SetScrollPosition(int position) {
  ScrollBarState& bar = display_.scrollBar;
  const int was = bar.value;
  bar.SetMaximum(display_.screenLast);
  bar.SetValue(position);
  outlet_.ShowScrollBar(bar);
  if (bar.value != was) ScrollTo(bar.value);
}

// Stores a line in the next slot and draws it; returns its slot, or 0 when
// the buffer emptied after it.
int ClassicTerminal::AddLine(const std::string& text, std::string_view kind, std::optional<Colour> highlight) {
  ++display_.screenLast;
  ++display_.linesSinceRedraw;
  // Moving the scroll bar redraws the window ending at the new slot, which
  // still holds nothing; the new line is drawn below.
  SetScrollPosition(display_.screenLast);
  display_.screenKind[display_.screenLast] = kind;
  display_.screenText[display_.screenLast] = text;
  display_.screenHighlight[display_.screenLast] = highlight;

  if (display_.linesSinceRedraw > display_.linesPerScreen) {
    display_.linesSinceRedraw = 1;
    ClearSurface();
    DrawSlots(display_.screenLast - display_.linesPerScreen, display_.screenLast);
  } else {
    DrawSlot(display_.screenLast);
  }

  bool emptied = display_.screenLast >= kScreenResetAt;
  if (emptied) {
    runs_.DrawLine("Resetting array..");
    // The round's lines stay for Tab's words; the slots of the round before
    // are emptied in place and keep their storage for the next round.
    lastRoundText_.swap(display_.screenText);
    lastRoundKind_.swap(display_.screenKind);
    lastRoundLast_ = display_.screenLast;
    display_.screenLast = 1;
    display_.linesSinceRedraw = 1;
    display_.screenText.resize(kScreenSlots + 1);
    display_.screenKind.resize(kScreenSlots + 1);
    for (std::string& slot : display_.screenKind) slot.clear();
    for (std::string& slot : display_.screenText) slot.clear();
    for (std::optional<Colour>& slot : display_.screenHighlight) slot.reset();
    outlet_.ForgetMarks();
    waitingSlot = 0;
  }

  SetScrollPosition(display_.screenLast);
  return emptied ? 0 : display_.screenLast;
}

// Stores the game's line in the slot that showed it waiting, and draws the
// window again when that slot is on it.
void ClassicTerminal::FillWaitingSlot(int slot, const std::string& text, std::string_view kind,
                                      std::optional<Colour> highlight) {
  display_.screenKind[slot] = kind;
  display_.screenText[slot] = text;
  display_.screenHighlight[slot] = highlight;
  const std::deque<DrawnSlot>& shown = drawnLines.shown;
  if (std::none_of(shown.begin(), shown.end(), [slot](const DrawnSlot& drawn) { return drawn.slot == slot; })) {
    return;
  }
  ClearSurface();
  ScrollTo(display_.scrollBar.value);
}

void ClassicTerminal::Print(const std::string& text, std::string_view kind, std::span<const Highlight> highlights) {
  const bool gameLine = kind == kRecv || kind == kRecvHighlighted;
  // This terminal colours a line as a whole: in the last colour given.
  const std::optional<Colour> highlight =
      highlights.empty() ? std::nullopt : std::optional<Colour>(highlights.back().colour);
  if (gameLine && waitingSlot != 0) {
    int slot = waitingSlot;
    waitingSlot = 0;
    FillWaitingSlot(slot, text, kind, highlight);
  } else {
    AddLine(text, kind, highlight);
  }
}

void ClassicTerminal::ShowWaiting(const std::string& text) {
  if (waitingSlot != 0) {
    FillWaitingSlot(waitingSlot, text, kRecv);
  } else {
    waitingSlot = AddLine(text, kRecv);
  }
}

void ClassicTerminal::ScrollTo(int position) {
  int first = position > display_.linesPerScreen ? position - display_.linesPerScreen : 1;
  int last = position > display_.linesPerScreen ? position : display_.linesPerScreen;
  int kept = KeepDrawn(first, last);
  if (kept == 0) {
    ClearSurface();
    DrawSlots(first, last);
  } else {
    DrawSlots(kept + 1, last);
  }
}

void ClassicTerminal::ScrollToNewest() { SetScrollValue(display_.screenLast); }

void ClassicTerminal::Reveal(LinePlace place) {
  const int slot = static_cast<int>(place.line);
  const int lines = display_.linesPerScreen;
  const int position = display_.scrollBar.value;
  const int first = position > lines ? position - lines : 1;
  const int last = position > lines ? position : lines;
  if (slot >= first && slot <= last) return;
  SetScrollValue(std::min(slot + lines / 2, std::max<int>(display_.screenLast, slot)));
}

void ClassicTerminal::Fit() {
  if (!options.followWindow) return;
  auto lines = static_cast<std::int16_t>(
      std::clamp(LinesPerScreenOfRows(outlet_.Fits().rows), 1, 1000));
  if (lines == display_.linesPerScreen) return;
  SetLinesPerScreen(lines);
  ScrollTo(display_.scrollBar.value);
}

SearchedLines ClassicTerminal::Lines() const {
  std::uint64_t end = display_.screenLast > 0 ? static_cast<std::uint64_t>(display_.screenLast) + 1 : 1;
  return {1, end, [this](std::uint64_t slot) { return RowText(display_.screenText[slot]); }};
}

std::function<bool(std::string& line)> ClassicTerminal::GameLinesNewestFirst() const {
  // The slots of this round from the newest, then those of the round before.
  return [this, slot = static_cast<int>(display_.screenLast), lastRound = false](std::string& line) mutable {
    for (;;) {
      if (slot < 1) {
        if (lastRound) return false;
        lastRound = true;
        slot = lastRoundLast_;
        continue;
      }
      const std::vector<std::string>& texts = lastRound ? lastRoundText_ : display_.screenText;
      const std::vector<std::string>& kinds = lastRound ? lastRoundKind_ : display_.screenKind;
      const int at = slot--;
      if (kinds[at] == kRecv || kinds[at] == kRecvHighlighted) {
        line = texts[at];
        return true;
      }
    }
  };
}

}  // namespace kelda
