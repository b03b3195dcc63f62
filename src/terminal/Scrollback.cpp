#include "terminal/Scrollback.h"

#include <QScrollBar>
#include <algorithm>

#include "app/Session.h"
#include "terminal/AnsiRenderer.h"
#include "terminal/Statform.h"
#include "terminal/TerminalSurface.h"

namespace kelda {

namespace {

void DrawSlots(Session& session, int first, int last) {
  SharedState& state = session.state;
  for (int slot = std::max(first, 1); slot <= std::min(last, kScreenSlots); ++slot) {
    RenderLine(session, state.screenText[slot], state.screenKind[slot]);
  }
}

}  // namespace

void PrintToScreen(Session& session, const std::string& text, std::string_view kind) {
  std::string copy = text;
  PrintToScreen(session, copy, kind);
}

void PrintToScreen(Session& session, std::string& text, std::string_view kind) {
  SharedState& state = session.state;
  Statform* window = session.statform;
  if (kind == kKelda) text = "\rKELDA:-" + text;
  if (window == nullptr) return;

  window->SetCaption("Printing to screen...");
  ++state.screenLast;
  ++state.linesSinceRedraw;
  // Moving the scroll bar redraws the window ending at the new slot, which
  // still holds nothing; the new line is drawn below.
  window->VScroll1->setValue(state.screenLast);
  state.screenKind[state.screenLast] = kind;
  state.screenText[state.screenLast] = text;

  if (state.linesSinceRedraw > state.linesPerScreen) {
    state.linesSinceRedraw = 1;
    window->statdata->Clear();
    DrawSlots(session, state.screenLast - state.linesPerScreen, state.screenLast);
  } else {
    RenderLine(session, state.screenText[state.screenLast], state.screenKind[state.screenLast]);
  }

  if (state.screenLast >= kScreenResetAt) {
    window->statdata->DrawLine("Resetting array..");
    state.screenLast = 1;
    state.linesSinceRedraw = 1;
    // Emptied in place: the slots keep their storage for the next round.
    for (std::string& slot : state.screenKind) slot.clear();
    for (std::string& slot : state.screenText) slot.clear();
  }

  window->VScroll1->setValue(state.screenLast);
  window->SetCaption(state.mudAddress + ":" + state.mudPort);
}

void ScrollRedraw(Session& session, int position) {
  const SharedState& state = session.state;
  session.statform->statdata->Clear();
  if (position > state.linesPerScreen) {
    DrawSlots(session, position - state.linesPerScreen, position);
  } else {
    DrawSlots(session, 1, state.linesPerScreen);
  }
}

}  // namespace kelda
