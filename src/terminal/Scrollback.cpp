#include "terminal/Caption.h"
#include "terminal/Scrollback.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "app/Session.h"
#include "net/Send.h"
#include "terminal/AnsiRenderer.h"
#include "terminal/Statform.h"
#include "terminal/TerminalSurface.h"
#include "terminal/TerminalView.h"

namespace kelda {

namespace {

// Draws one slot and records what it drew.
void DrawSlot(Session& session, int slot) {
  SharedState& state = session.state;
  TerminalSurface& surface = *session.statform->statdata;
  DrawnLines& drawn = session.statform->drawnLines;
  DrawnSlot record;
  record.slot = slot;
  record.start = surface.CurrentStyle();
  std::size_t before = surface.RunCount();
  surface.BeginRow(static_cast<std::uint64_t>(slot));
  surface.SetCoding(CodingOfLine(session.statform->options.encoding, state.display.screenText[slot]));
  record.resolvedAnsi = RenderLine(session, state.display.screenText[slot], state.display.screenKind[slot]);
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

void DrawSlots(Session& session, int first, int last) {
  for (int slot = std::max(first, 1); slot <= std::min(last, kScreenSlots); ++slot) DrawSlot(session, slot);
}

void ClearSurface(Session& session) {
  session.statform->statdata->Clear();
  session.statform->drawnLines.shown.clear();
}

// When the surface already shows slots first, first+1, ... up to at most
// `last` (and nothing after them), drawn from the style the surface now has,
// a fresh drawing of them would give exactly the same runs and leave the same
// style: forget what stands before them and return the last slot kept.
// Otherwise return 0.
int KeepDrawn(Session& session, int first, int last) {
  TerminalSurface& surface = *session.statform->statdata;
  DrawnLines& drawn = session.statform->drawnLines;
  if (!drawn.reuse || drawn.shown.empty() || drawn.generation != surface.Generation() ||
      drawn.ansiHandling != session.state.display.ansiHandling) {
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
  if (resolvedAnsi) SetCaption(session, kResolvingAnsi);
  drawn.generation = surface.Generation();
  return drawn.shown.back().slot;
}

// Moves the scroll bar as the program does, with the redraw that a change of
// position brings; the redraw is called directly rather than through the
// scroll bar's signal, which costs more than the redraw itself. The bar ends
// at the newest line, so that its thumb is at the bottom there and no
// position of it shows the empty slots beyond.
void SetScrollPosition(Session& session, int position) {
  QScrollBar& bar = *session.statform->VScroll1;
  const int was = bar.value();
  {
    QSignalBlocker quiet(bar);
    bar.setMaximum(session.state.display.screenLast);
    bar.setValue(position);
  }
  if (bar.value() != was) ScrollRedraw(session, bar.value());
}

// Stores a line in the next slot and draws it; returns its slot, or 0 when
// the buffer emptied after it.
int AddLine(Session& session, const std::string& text, std::string_view kind) {
  SharedState& state = session.state;
  Statform* window = session.statform;
  ++state.display.screenLast;
  ++state.display.linesSinceRedraw;
  // Moving the scroll bar redraws the window ending at the new slot, which
  // still holds nothing; the new line is drawn below.
  SetScrollPosition(session, state.display.screenLast);
  state.display.screenKind[state.display.screenLast] = kind;
  state.display.screenText[state.display.screenLast] = text;

  if (state.display.linesSinceRedraw > state.display.linesPerScreen) {
    state.display.linesSinceRedraw = 1;
    ClearSurface(session);
    DrawSlots(session, state.display.screenLast - state.display.linesPerScreen, state.display.screenLast);
  } else {
    DrawSlot(session, state.display.screenLast);
  }

  bool emptied = state.display.screenLast >= kScreenResetAt;
  if (emptied) {
    window->statdata->DrawLine("Resetting array..");
    state.display.screenLast = 1;
    state.display.linesSinceRedraw = 1;
    // Emptied in place: the slots keep their storage for the next round.
    for (std::string& slot : state.display.screenKind) slot.clear();
    for (std::string& slot : state.display.screenText) slot.clear();
    window->ForgetMarks();
    window->waitingSlot = 0;
  }

  SetScrollPosition(session, state.display.screenLast);
  return emptied ? 0 : state.display.screenLast;
}

// Stores the game's line in the slot that showed it waiting, and draws the
// window again when that slot is on it.
void FillWaitingSlot(Session& session, int slot, const std::string& text, std::string_view kind) {
  SharedState& state = session.state;
  state.display.screenKind[slot] = kind;
  state.display.screenText[slot] = text;
  const std::deque<DrawnSlot>& shown = session.statform->drawnLines.shown;
  if (std::none_of(shown.begin(), shown.end(), [slot](const DrawnSlot& drawn) { return drawn.slot == slot; })) {
    return;
  }
  ClearSurface(session);
  ScrollRedraw(session, session.statform->VScroll1->value());
}

// Shows a line, or the game's line still waiting for its end.
void Show(Session& session, const std::string& text, std::string_view kind, bool stillWaiting) {
  Statform* window = session.statform;
  SetCaption(session, "Printing to screen...");
  const bool gameLine = kind == kRecv || kind == kRecvHighlighted;
  if (window->view) {
    // ANSI handling or the line count may have changed since the last line.
    window->Fit();
    if (stillWaiting) {
      window->view->ShowWaiting(text);
    } else {
      window->view->Print(text, kind);
    }
  } else if (gameLine && window->waitingSlot != 0) {
    int slot = window->waitingSlot;
    window->waitingSlot = stillWaiting ? slot : 0;
    FillWaitingSlot(session, slot, text, kind);
  } else {
    int slot = AddLine(session, text, kind);
    if (stillWaiting) window->waitingSlot = slot;
  }
  ShowServerCaption(session);
}

}  // namespace

void PrintToScreen(Session& session, const std::string& text, std::string_view kind) {
  std::string copy = text;
  PrintToScreen(session, copy, kind);
}

void PrintToScreen(Session& session, std::string& text, std::string_view kind) {
  if (kind == kKelda) text = "\rKELDA:-" + text;
  if (session.statform == nullptr) return;
  if (kind == kRecv || kind == kRecvHighlighted) session.statform->gameEncoding.NoteGameLine(text);
  Show(session, text, kind, false);
}

void ShowWaitingLine(Session& session, const std::string& text) {
  if (session.statform == nullptr) return;
  Show(session, text, kRecv, true);
}

void ForgetWaitingLine(Session& session) {
  Statform* window = session.statform;
  if (window == nullptr) return;
  window->waitingSlot = 0;
  if (window->view) window->view->ForgetWaiting();
}

void ScrollRedraw(Session& session, int position) {
  if (session.statform->view) {
    session.statform->Fit();
    session.statform->view->ScrollTo(position);
    return;
  }
  const SharedState& state = session.state;
  int first = position > state.display.linesPerScreen ? position - state.display.linesPerScreen : 1;
  int last = position > state.display.linesPerScreen ? position : state.display.linesPerScreen;
  int kept = KeepDrawn(session, first, last);
  if (kept == 0) {
    ClearSurface(session);
    DrawSlots(session, first, last);
  } else {
    DrawSlots(session, kept + 1, last);
  }
}

}  // namespace kelda
