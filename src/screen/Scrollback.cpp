#include "screen/Scrollback.h"

#include <optional>

#include "session/LoginLines.h"
#include "session/Session.h"
#include "screen/Caption.h"
#include "speech/Speech.h"
#include "terminal/Terminal.h"

namespace kelda {

namespace {

// Shows a line, or the game's line still waiting for its end.
void Show(Session& session, const std::string& text, std::string_view kind, bool stillWaiting,
          std::span<const Highlight> highlights = {}) {
  SetCaption(session, "Printing to screen...");
  if (stillWaiting) {
    session.terminal->ShowWaiting(text);
  } else {
    session.terminal->Print(text, kind, highlights);
  }
  ShowServerCaption(session);
}

// Every game line passes here: it is shown as it is, not copied.
void ShowLine(Session& session, const std::string& text, std::string_view kind,
              std::span<const Highlight> highlights = {}) {
  // Nothing is shown before the terminal is made at start-up.
  if (!session.terminal) return;
  if (kind == kRecv || kind == kRecvHighlighted) session.terminal->gameEncoding.NoteGameLine(text);
  Show(session, text, kind, false, highlights);
  // The program's own lines are heard as they are shown; the game's once
  // their triggers' actions have run, and what the player sent never.
  if (IsProgramMessage(kind) || kind == kKeldaNoPrefix) HearMessage(session, text);
}

// The kind a program's line is stored under: its own where the settings give
// each kind its colour, the one kind of old otherwise.
std::string_view StoredKind(const Session& session, std::string_view kind) {
  const bool ownColours = session.terminal && session.terminal->options.messageColours;
  if (!ownColours) return IsProgramMessage(kind) ? kKelda : kind;
  return kind == kKelda ? kKeldaNotice : kind;
}

}  // namespace

void PrintToScreen(Session& session, const std::string& text, std::string_view kind) {
  // An echoed login keeps its password out of the terminal.
  if (kind == kSend) {
    if (std::optional<std::string> masked = MaskedLogin(session, text)) return ShowLine(session, *masked, kind);
  }
  if (IsProgramMessage(kind)) {
    std::string copy = text;
    PrintToScreen(session, copy, kind);
    return;
  }
  ShowLine(session, text, kind);
}

void PrintToScreen(Session& session, std::string& text, std::string_view kind) {
  if (kind == kSend) {
    if (std::optional<std::string> masked = MaskedLogin(session, text)) return ShowLine(session, *masked, kind);
  }
  if (IsProgramMessage(kind)) text = "\rKELDA:-" + text;
  ShowLine(session, text, StoredKind(session, kind));
}

void PrintToScreen(Session& session, const std::string& text, std::string_view kind, Colour colour) {
  const Highlight whole{colour, 0, std::string::npos};
  std::string shown = kind == kSend ? MaskedLogin(session, text).value_or(text) : text;
  if (IsProgramMessage(kind)) shown = "\rKELDA:-" + shown;
  ShowLine(session, shown, StoredKind(session, kind), {&whole, 1});
}

void PrintGameLine(Session& session, const std::string& text, const LineFate& fate) {
  if (!session.terminal) return;
  const std::string_view kind = fate.fired ? kRecvHighlighted : kRecv;
  if (fate.gag) {
    // The game's coding is read from what it sent, shown or not.
    session.terminal->gameEncoding.NoteGameLine(text);
    if (session.terminal->HasWaitingLine()) Show(session, std::string(), kind, false);
    return;
  }
  if (!fate.shownAs) {
    ShowLine(session, text, kind, fate.highlights);
    return;
  }
  session.terminal->gameEncoding.NoteGameLine(text);
  std::vector<Highlight> whole;
  for (const Highlight& highlight : fate.highlights) whole.push_back({highlight.colour, 0, std::string::npos});
  Show(session, *fate.shownAs, kind, false, whole);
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
