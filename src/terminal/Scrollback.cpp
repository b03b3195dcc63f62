/*
 * Hands lines and scroll positions to the session's terminal, if there is one, with printed and
 * waiting lines sharing one path that changes the window caption before and after.
 */
#include "terminal/Scrollback.h"

#include "app/Session.h"
#include "terminal/Caption.h"
#include "terminal/Terminal.h"

namespace kelda {

namespace {

// Shows a line, or the game's line still waiting for its end.
void Show(Session& session, const std::string& text, std::string_view kind, bool stillWaiting) {
  SetCaption(session, "Printing to screen...");
  if (stillWaiting) {
    session.terminal->ShowWaiting(text);
  } else {
    session.terminal->Print(text, kind);
  }
  ShowServerCaption(session);
}

}  // namespace

void PrintToScreen(Session& session, const std::string& text, std::string_view kind) {
  // The non-const copy selects the overload that edits its text; passing the const one would
  // recurse without end.
  std::string copy = text;
  PrintToScreen(session, copy, kind);
}

void PrintToScreen(Session& session, std::string& text, std::string_view kind) {
  // Done ahead of the terminal check, so the caller's text gains its prefix even when nothing can
  // be shown.
  if (kind == kKelda) text = "\rKELDA:-" + text;
  // Nothing is shown before the terminal is made at start-up.
  if (!session.terminal) return;
  if (kind == kRecv || kind == kRecvHighlighted) session.terminal->gameEncoding.NoteGameLine(text);
  Show(session, text, kind, false);
}

void ShowWaitingLine(Session& session, const std::string& text) {
  if (!session.terminal) return;
  Show(session, text, kRecv, true);
}

void ForgetWaitingLine(Session& session) {
  if (session.terminal) session.terminal->ForgetWaiting();
}

void ScrollRedraw(Session& session, int position) {
  if (session.terminal) session.terminal->ScrollTo(position);
}

}  // namespace kelda
