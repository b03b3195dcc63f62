#include "terminal/ClassicTerminal.h"

#include <algorithm>

#include "session/Session.h"
#include "session/View.h"
#include "terminal/AnsiRenderer.h"
#include "terminal/Caption.h"
#include "terminal/Scrollback.h"

namespace kelda {

ClassicTerminal::ClassicTerminal(Session& session, const TerminalOptions& options) : Terminal(session, options) {}

void ClassicTerminal::DrawSlot(int slot) {
  SharedState& state = session_.state;
  SurfaceRuns& surface = *session_.surface;
  DrawnLines& drawn = drawnLines;
  DrawnSlot record;
  record.slot = slot;
  record.start = surface.CurrentStyle();
  std::size_t before = surface.RunCount();
  surface.BeginRow(static_cast<std::uint64_t>(slot));
  surface.SetCoding(CodingOfLine(options.encoding, state.display.screenText[slot]));
  record.resolvedAnsi = RenderLine(session_, state.display.screenText[slot], state.display.screenKind[slot]);
  // Each stored line ends its own row; an empty slot draws nothing at all.
  if (!state.display.screenKind[slot].empty()) surface.EndLine();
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
  drawn.ansiHandling = state.display.ansiHandling;
}

void ClassicTerminal::DrawSlots(int first, int last) {
  for (int slot = std::max(first, 1); slot <= std::min(last, kScreenSlots); ++slot) DrawSlot(slot);
}

void ClassicTerminal::ClearSurface() {
  session_.surface->Clear();
  drawnLines.shown.clear();
}

// When the surface already shows slots first, first+1, ... up to at most
// `last` (and nothing after them), drawn from the style the surface now has,
// a fresh drawing of them would give exactly the same runs and leave the same
// style: forget what stands before them and return the last slot kept.
// Otherwise return 0.
int ClassicTerminal::KeepDrawn(int first, int last) {
  SurfaceRuns& surface = *session_.surface;
  DrawnLines& drawn = drawnLines;
  if (!drawn.reuse || drawn.shown.empty() || drawn.generation != surface.Generation() ||
      drawn.ansiHandling != session_.state.display.ansiHandling) {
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
  if (resolvedAnsi) SetCaption(session_, kResolvingAnsi);
  drawn.generation = surface.Generation();
  return drawn.shown.back().slot;
}

// Moves the scroll bar as the program does, with the redraw that a change of
// position brings; the redraw is called directly rather than through the
// window. The bar ends at the newest line, so that its thumb is at the bottom
// there and no position of it shows the empty slots beyond.
void ClassicTerminal::SetScrollPosition(int position) {
  ScrollBarState& bar = session_.state.display.scrollBar;
  const int was = bar.value;
  bar.SetMaximum(session_.state.display.screenLast);
  bar.SetValue(position);
  session_.view->ShowScrollBar(bar);
  if (bar.value != was) ScrollTo(bar.value);
}

// Stores a line in the next slot and draws it; returns its slot, or 0 when
// the buffer emptied after it.
int ClassicTerminal::AddLine(const std::string& text, std::string_view kind) {
  SharedState& state = session_.state;
  ++state.display.screenLast;
  ++state.display.linesSinceRedraw;
  // Moving the scroll bar redraws the window ending at the new slot, which
  // still holds nothing; the new line is drawn below.
  SetScrollPosition(state.display.screenLast);
  state.display.screenKind[state.display.screenLast] = kind;
  state.display.screenText[state.display.screenLast] = text;

  if (state.display.linesSinceRedraw > state.display.linesPerScreen) {
    state.display.linesSinceRedraw = 1;
    ClearSurface();
    DrawSlots(state.display.screenLast - state.display.linesPerScreen, state.display.screenLast);
  } else {
    DrawSlot(state.display.screenLast);
  }

  bool emptied = state.display.screenLast >= kScreenResetAt;
  if (emptied) {
    session_.surface->DrawLine("Resetting array..");
    state.display.screenLast = 1;
    state.display.linesSinceRedraw = 1;
    // Emptied in place: the slots keep their storage for the next round.
    for (std::string& slot : state.display.screenKind) slot.clear();
    for (std::string& slot : state.display.screenText) slot.clear();
    session_.view->ForgetMarks();
    waitingSlot = 0;
  }

  SetScrollPosition(state.display.screenLast);
  return emptied ? 0 : state.display.screenLast;
}

// Stores the game's line in the slot that showed it waiting, and draws the
// window again when that slot is on it.
void ClassicTerminal::FillWaitingSlot(int slot, const std::string& text, std::string_view kind) {
  SharedState& state = session_.state;
  state.display.screenKind[slot] = kind;
  state.display.screenText[slot] = text;
  const std::deque<DrawnSlot>& shown = drawnLines.shown;
  if (std::none_of(shown.begin(), shown.end(), [slot](const DrawnSlot& drawn) { return drawn.slot == slot; })) {
    return;
  }
  ClearSurface();
  ScrollTo(state.display.scrollBar.value);
}

void ClassicTerminal::Print(const std::string& text, std::string_view kind) {
  const bool gameLine = kind == kRecv || kind == kRecvHighlighted;
  if (gameLine && waitingSlot != 0) {
    int slot = waitingSlot;
    waitingSlot = 0;
    FillWaitingSlot(slot, text, kind);
  } else {
    AddLine(text, kind);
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
  const SharedState& state = session_.state;
  int first = position > state.display.linesPerScreen ? position - state.display.linesPerScreen : 1;
  int last = position > state.display.linesPerScreen ? position : state.display.linesPerScreen;
  int kept = KeepDrawn(first, last);
  if (kept == 0) {
    ClearSurface();
    DrawSlots(first, last);
  } else {
    DrawSlots(kept + 1, last);
  }
}

void ClassicTerminal::ScrollToNewest() { SetScrollValue(session_, session_.state.display.screenLast); }

void ClassicTerminal::Reveal(LinePlace place) {
  const int slot = static_cast<int>(place.line);
  const int lines = session_.state.display.linesPerScreen;
  const int position = session_.state.display.scrollBar.value;
  const int first = position > lines ? position - lines : 1;
  const int last = position > lines ? position : lines;
  if (slot >= first && slot <= last) return;
  SetScrollValue(session_, std::min(slot + lines / 2, std::max<int>(session_.state.display.screenLast, slot)));
}

void ClassicTerminal::Fit() {
  if (!options.followWindow) return;
  SharedState& state = session_.state;
  auto lines = static_cast<std::int16_t>(
      std::clamp(LinesPerScreenOfRows(session_.view->TerminalFits().rows), 1, 1000));
  if (lines == state.display.linesPerScreen) return;
  SetLinesPerScreen(session_, lines);
  ScrollTo(state.display.scrollBar.value);
}

SearchedLines ClassicTerminal::Lines() const {
  const SharedState& state = session_.state;
  std::uint64_t end = state.display.screenLast > 0 ? static_cast<std::uint64_t>(state.display.screenLast) + 1 : 1;
  return {1, end, [&state](std::uint64_t slot) { return RowText(state.display.screenText[slot]); }};
}

}  // namespace kelda
