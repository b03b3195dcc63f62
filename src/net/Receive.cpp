#include "net/Receive.h"

#include <chrono>
#include <utility>

#include "session/Session.h"
#include "session/View.h"
#include "automation/Health.h"
#include "automation/Targets.h"
#include "automation/Triggers.h"
#include "command/WordCompletion.h"
#include "files/GameLog.h"
#include "command/Replay.h"
#include "net/LineAssembler.h"
#include "net/ReceiveTimers.h"
#include "net/Send.h"
#include "net/TelnetEngine.h"
#include "net/TelnetSession.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "platform/Winsock.h"
#include "settings/Settings.h"
#include "screen/Caption.h"
#include "screen/Scrollback.h"
#include "terminal/SurfaceRuns.h"
#include "terminal/Terminal.h"

namespace kelda {

namespace {

constexpr int kReceiveBufferSize = 1024;
constexpr int kIdleTicksBeforeReceive = 5;

void AnswerPasswordPrompt(Session& session) {
  std::string password =
      session.desktop.InputBox("Enter Your Password", "Password requested", "", true);
  SetCaption(session, "Sending Password");
  SendToMud(session, std::move(password), LineEnd::Add, true);
  SetCaption(session, "Password sent.");
  if (session.state.replay.startupMode == 2) PlayStartupSequence(session);
}

unsigned long SocketBytesWaiting(Session& session) {
  unsigned long waiting = 0;
  session.winsock->ioctlsocket(static_cast<std::int16_t>(session.state.connection.mudSocket), wsa::kFIONREAD, &waiting);
  return waiting;
}

// Compressed input the telnet engine has still to inflate waits as well.
bool InflatePending(Session& session) { return session.telnet && session.telnet->HasPending(); }

unsigned long BytesWaiting(Session& session) { return InflatePending(session) ? 1 : SocketBytesWaiting(session); }

// Where the line assembler puts the text the lines came in as, when the log
// wants it; nowhere otherwise.
std::string* TextAsSentFor(Session& session, std::string& text) {
  return LogWantsTextAsSent(session) ? &text : nullptr;
}

// Both waits start again with every receive that leaves a line waiting.
void WaitForQuietBeforePrompt(Session& session) {
  if (session.lineAssembler->Waiting().empty()) return;
  session.receiveTimers->PromptWait.start(kPromptQuietMs);
  session.receiveTimers->UnmarkedPromptWait.start(kUnmarkedPromptQuietMs);
}

// A receive under way, or more already arrived: the next receive decides.
bool StillReceiving(Session& session) {
  SharedState& state = session.state;
  return state.receive.receiving || (state.connection.connected && BytesWaiting(session) > 0);
}

// Receives while data waits, within the tick's budget. The terminal paints
// once for the whole batch.
void ReceiveWhileWaiting(Session& session) {
  SharedState& state = session.state;
  if (state.receive.receiving) {
    ReceiveData(session);  // returns at once: a receive further up is not done yet
    return;
  }
  SurfaceRuns::BatchedPaint batch(*session.surface);
  HeldSettings settings(session.settings);  // written once for the batch
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kReceiveBudgetMs);
  do {
    ReceiveData(session);
  } while (state.connection.connected && !state.receive.receiving && BytesWaiting(session) > 0 &&
           Clock::now() < deadline);
  // More is waiting: let the window handle its events, then go on at once.
  if (state.connection.connected && !state.receive.receiving && BytesWaiting(session) > 0) {
    session.receiveTimers->ReadNow.start();
  }
}

// The game text of one receive, into whole lines, the log and the stages.
void HandOnText(Session& session, std::string_view text, const std::vector<std::size_t>& promptEnds,
                bool moreWaiting) {
  LineAssembler& assembler = *session.lineAssembler;
  assembler.SetAlternateCr(session.state.receive.alternateCr);
  std::vector<std::string> lines;
  std::string asSent;
  std::string* keep = TextAsSentFor(session, asSent);
  std::string_view rest = text;
  std::size_t done = 0;
  for (std::size_t end : promptEnds) {
    assembler.Feed(rest.substr(0, end - done), lines, keep);
    rest.remove_prefix(end - done);
    done = end;
    assembler.MarkPrompt(lines, keep);
  }
  assembler.Feed(rest, lines, keep);
  if (!moreWaiting) WaitForQuietBeforePrompt(session);

  LogGameLines(session, lines, asSent);
  ProcessIncoming(session, lines);
}

}  // namespace

void ReaderTick(Session& session) {
  SharedState& state = session.state;
  int message = 0;
  bool taken = session.receiveTimers->TakeNotification(&message);
  session.desktop.ProcessEvents();
  if (!state.connection.connected) return;
  if (taken) {
    ReceiveWhileWaiting(session);
    state.receive.readerIdleTicks = 0;
    return;
  }
  if (BytesWaiting(session) > 0) {
    ReceiveWhileWaiting(session);
    ++state.receive.readerIdleTicks;
  }
  ++state.receive.readerIdleTicks;
  if (state.receive.readerIdleTicks > kIdleTicksBeforeReceive) {
    state.receive.readerIdleTicks = 0;
    ReceiveData(session);
  }
}

void ReceiveData(Session& session) {
  SharedState& state = session.state;
  if (state.receive.receiving) return;
  SetCaption(session, "Receiving....");
  state.receive.receiving = true;

  Winsock& sockets = *session.winsock;
  auto socket16 = static_cast<std::int16_t>(state.connection.mudSocket);
  unsigned long blocking = 0;
  sockets.ioctlsocket(socket16, wsa::kFIONBIO, &blocking);
  char buffer[kReceiveBufferSize];
  // What the last receive inflated to goes on a step at a time before the
  // socket is read again, so that a small receive that inflates to a flood
  // cannot hold the window, nor make the compressed input pile up.
  const bool inflating = InflatePending(session);
  int received = inflating ? 0 : sockets.recv(state.connection.mudSocket, buffer, kReceiveBufferSize, 0);
  bool gone = !inflating && state.connection.connected &&
              (received == 0 || wsa::MeansConnectionGone(sockets.WSAGetLastError()));

  if (inflating) {
    HandleReceived(session, {}, SocketBytesWaiting(session) > 0);
  } else if (received > 0) {
    HandleReceived(session, std::string_view(buffer, static_cast<std::size_t>(received)),
                   SocketBytesWaiting(session) > 0);
  } else {
    std::vector<std::string> lines;
    std::string asSent;
    // What the game sent last is shown before the notice that it has gone.
    if (gone) session.lineAssembler->TakeRest(lines, TextAsSentFor(session, asSent));
    LogGameLines(session, lines, asSent);
    ProcessIncoming(session, lines);
  }

  state.receive.receiving = false;
  session.desktop.SetMousePointer(MousePointer::Default);
  SetCaption(session, "End Receive.");
  // An encrypted stream that broke says why (the game refused the player's
  // lack of a certificate, a record did not decrypt); a plain one was closed.
  if (gone && received < 0 && state.connection.encrypted && !sockets.LastFailure().empty()) {
    ConnectionFailed(session);
  } else if (gone) {
    ConnectionClosedByGame(session);
  }
  if (state.connection.connected && InflatePending(session)) session.receiveTimers->ReadNow.start();
}

void HandleReceived(Session& session, std::string_view received, bool moreWaiting) {
  // One step of what compressed input inflates to; the rest waits in the
  // engine for the next receive.
  TelnetEngine* engine = session.telnet.get();
  TelnetOutput out = engine->Receive(received);
  SendTelnetReplies(session, out.replies);
  HandOnText(session, out.text, out.promptEnds, moreWaiting || engine->HasPending());
  // A trigger's action may have ended the connection, or made a new one.
  if (session.telnet.get() != engine || !session.state.connection.connected) return;
  HandleTelnetEvents(session, out.events);
}

void PromptQuiet(Session& session) {
  if (StillReceiving(session)) {
    WaitForQuietBeforePrompt(session);
    return;
  }
  std::string_view waiting = session.lineAssembler->Waiting();
  if (TrimView(waiting).empty()) return;
  ShowWaitingLine(session, std::string(waiting));
  session.view->RefreshTerminal();
}

void UnmarkedPromptQuiet(Session& session) {
  SharedState& state = session.state;
  if (StillReceiving(session)) {
    WaitForQuietBeforePrompt(session);
    return;
  }
  std::vector<std::string> lines;
  std::string asSent;
  session.lineAssembler->Quiet(lines, TextAsSentFor(session, asSent));
  if (lines.empty()) return;
  // The prompt goes through the stages as a receive would hand it on.
  SetCaption(session, "Receiving....");
  state.receive.receiving = true;
  LogGameLines(session, lines, asSent);
  ProcessIncoming(session, lines);
  state.receive.receiving = false;
  session.desktop.SetMousePointer(MousePointer::Default);
  SetCaption(session, "End Receive.");
}

namespace {

// Empties lineWords, touching only the slots that may hold a word.
void ClearLineWords(SharedState& state) {
  for (std::size_t slot = 0; slot < state.words.lineWordsFilled; ++slot) state.words.lineWords[slot].clear();
  state.words.lineWordsFilled = 0;
}

}  // namespace

void ProcessIncoming(Session& session, const std::vector<std::string>& lines) {
  SharedState& state = session.state;
  HeldSettings settings(session.settings);  // what the lines' triggers write, once
  ClearLineWords(state);

  std::string scratch;
  for (const std::string& received : lines) {
    // The stages work on what the player sees; the scrollback keeps the line as it came.
    const std::string& line = session.terminal->SeenText(received, scratch);
    SplitWords(session, line);
    session.completer->words.Heard(line);
    // A game that has taken over the echo hides the password itself, and
    // the command line masks it; a prompt it took no echo for is asked in
    // the password box, so the password is never typed in the clear.
    if (!GameHidesTheEcho(session) && AsksForPassword(line)) AnswerPasswordPrompt(session);
    ParseHealth(session, line);
    if (state.targets.selected != TargetOption::Auto) WatchForTargets(session, line);
    TriggerMatcher::Fired fired;
    if (state.triggers.triggersEnabled) fired = MatchTriggers(session, line);
    // Either way the actions send at the same point of the stages; only
    // where their lines are shown differs.
    if (!state.rules.actionsAfterLine) RunFiredActions(session, fired);
    if (state.triggers.highlightLine) {
      PrintToScreen(session, received, kRecvHighlighted);
      state.triggers.highlightLine = false;
    } else {
      PrintToScreen(session, received, kRecv);
    }
    if (state.rules.actionsAfterLine) RunFiredActions(session, fired);
  }
  session.view->RefreshTerminal();
}

long SplitWords(Session& session, const std::string& line) {
  SharedState& state = session.state;
  ClearLineWords(state);
  // Assigned in place, so the slots keep their storage from line to line.
  std::size_t count =
      ForEachWord(line, [&](std::size_t slot, std::string_view word) { state.words.lineWords[slot].assign(word); });
  state.words.lineWordsFilled = count;
  return static_cast<long>(count);
}

bool AsksForPassword(std::string_view line) {
  constexpr std::string_view kPrompt = "PASSWORD:";
  std::size_t end = line.find_last_not_of(' ');
  if (end == std::string_view::npos || end + 1 < kPrompt.size()) return false;
  return EqualsNoCase(line.substr(end + 1 - kPrompt.size(), kPrompt.size()), kPrompt);
}

}  // namespace kelda
