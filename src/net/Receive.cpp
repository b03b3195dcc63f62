#include "net/Receive.h"

#include <QRadioButton>

#include "app/MDIForm1.h"
#include "app/MainWindowCommands.h"
#include "app/Session.h"
#include "automation/Health.h"
#include "automation/Targets.h"
#include "automation/Triggers.h"
#include "files/GameLog.h"
#include "files/Replay.h"
#include "net/Send.h"
#include "net/TelnetFilter.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "platform/Winsock.h"
#include "terminal/Scrollback.h"
#include "terminal/Statform.h"
#include "terminal/TerminalSurface.h"

namespace kelda {

namespace {

constexpr int kReceiveBufferSize = 1024;
constexpr int kMaxPieces = 255;
constexpr int kIdleTicksBeforeReceive = 5;

// Each CR becomes the line end and each LF is dropped, for servers whose
// line ends are the wrong way round; no more than a receive buffer is kept.
std::string RewriteLineEnds(const std::string& text, const std::string& lineEnd) {
  std::string rewritten;
  rewritten.reserve(text.size() + 16);
  for (char c : text) {
    if (c == CR) {
      rewritten += lineEnd;
    } else if (c != LF) {
      rewritten += c;
    }
  }
  if (rewritten.size() > static_cast<std::size_t>(kReceiveBufferSize)) rewritten.resize(kReceiveBufferSize);
  return rewritten;
}

// Cuts received text at CR into at most 255 pieces; the CR belongs to no
// piece, an LF after it starts the next one, and what follows the 255th CR
// is dropped.
std::vector<std::string_view> CutAtCr(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::string_view rest = text;
  while (pieces.size() < static_cast<std::size_t>(kMaxPieces)) {
    std::size_t cr = rest.find(CR);
    if (cr == std::string_view::npos) {
      if (!rest.empty()) pieces.push_back(rest);
      break;
    }
    pieces.push_back(rest.substr(0, cr));
    rest.remove_prefix(cr + 1);
  }
  return pieces;
}

void AnswerPasswordPrompt(Session& session) {
  ReplayPaused ownLineEnd(session);  // a file playing meanwhile must not swallow it
  std::string password =
      session.desktop.InputBox("Enter Your Password", "Password requested", "", true);
  session.statform->SetCaption("Sending Password");
  SendToMud(session, password, true);
  session.statform->SetCaption("Password sent.");
  if (session.state.startupMode == 2) PlayStartupSequence(session);
}

}  // namespace

void ReaderTick(Session& session) {
  SharedState& state = session.state;
  int message = 0;
  bool taken = session.mdiForm1->TakeNotification(&message);
  session.desktop.ProcessEvents();
  if (taken) {
    ReceiveData(session);
    state.readerIdleTicks = 0;
    return;
  }
  unsigned long waiting = 0;
  session.winsock->ioctlsocket(static_cast<std::int16_t>(state.mudSocket), wsa::kFIONREAD, &waiting);
  if (waiting > 0) {
    ReceiveData(session);
    ++state.readerIdleTicks;
  }
  ++state.readerIdleTicks;
  if (state.readerIdleTicks > kIdleTicksBeforeReceive) {
    state.readerIdleTicks = 0;
    ReceiveData(session);
  }
}

void ReceiveData(Session& session) {
  SharedState& state = session.state;
  if (state.receiving) return;
  session.statform->SetCaption("Receiving....");
  state.receiving = true;

  Winsock& sockets = *session.winsock;
  auto socket16 = static_cast<std::int16_t>(state.mudSocket);
  unsigned long blocking = 0;
  sockets.ioctlsocket(socket16, wsa::kFIONBIO, &blocking);
  char buffer[kReceiveBufferSize];
  int received = sockets.recv(state.mudSocket, buffer, kReceiveBufferSize, 0);

  std::string text;
  if (received > 0) {
    std::string replies;
    text = session.telnet->Filter(std::string_view(buffer, static_cast<std::size_t>(received)), replies);
    if (!replies.empty()) {
      std::string_view rest = replies;
      SendWhole(session, rest);
    }
    if (AlternateCrHandling(session)) text = RewriteLineEnds(text, state.lineEnd);
    text = Trim(text);
    // A receive that held nothing but telnet commands brought no game text.
    bool onlyTelnet = text.empty() && !replies.empty();
    if (state.loggingEnabled && !onlyTelnet) AppendToLog(session, text);
  }
  ProcessIncoming(session, text);

  state.receiving = false;
  session.desktop.SetMousePointer(MousePointer::Default);
  session.statform->SetCaption("End Receive.");
}

void ProcessIncoming(Session& session, const std::string& text) {
  SharedState& state = session.state;
  std::vector<std::string_view> pieces = CutAtCr(text);
  for (std::string& word : state.lineWords) word.clear();

  std::string line;  // one buffer for every line of the block
  for (std::string_view piece : pieces) {
    if (TrimView(piece).empty()) continue;
    line.assign(piece);
    SplitWords(session, line);
    if (FindNoCase(line, "PASSWORD:") != std::string::npos) AnswerPasswordPrompt(session);
    ParseHealth(session, line);
    if (!session.mdiForm1->AutoTarget->isChecked()) WatchForTargets(session, line);
    if (state.triggersEnabled) CheckTriggers(session, line);
    if (state.highlightLine) {
      PrintToScreen(session, line, kRecvHighlighted);
      state.highlightLine = false;
    } else {
      PrintToScreen(session, line, kRecv);
    }
  }
  session.statform->statdata->Refresh();
}

long SplitWords(Session& session, const std::string& line) {
  auto& words = session.state.lineWords;
  for (std::string& word : words) word.clear();
  // Assigned in place, so the slots keep their storage from line to line.
  std::size_t count = ForEachWord(line, [&](std::size_t slot, std::string_view word) { words[slot].assign(word); });
  return static_cast<long>(count);
}

}  // namespace kelda
