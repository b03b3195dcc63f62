#include "net/Receive.h"

#include <chrono>
#include <utility>

#include "files/GameLog.h"
#include "net/LineAssembler.h"
#include "net/ReceiveTimers.h"
#include "net/Send.h"
#include "net/TelnetEngine.h"
#include "net/TelnetSession.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "platform/Sockets.h"
#include "screen/Caption.h"
#include "session/Session.h"

namespace kelda {

namespace {

constexpr int kReceiveBufferSize = 1024;
constexpr int kIdleTicksBeforeReceive = 5;

unsigned long SocketBytesWaiting(Session& session) {
  unsigned long waiting = 0;
  session.sockets->ioctlsocket(static_cast<std::int16_t>(session.state.connection.mudSocket), wsa::kFIONREAD, &waiting);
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

// The game text of one receive, into whole lines.
void AssembleLines(Session& session, std::string_view text, const std::vector<std::size_t>& promptEnds,
                   bool moreWaiting, Received& into) {
  LineAssembler& assembler = *session.lineAssembler;
  assembler.SetAlternateCr(session.state.receive.alternateCr);
  std::string* keep = TextAsSentFor(session, into.asSent);
  std::string_view rest = text;
  std::size_t done = 0;
  for (std::size_t end : promptEnds) {
    assembler.Feed(rest.substr(0, end - done), into.lines, keep);
    rest.remove_prefix(end - done);
    done = end;
    const std::size_t before = into.lines.size();
    assembler.MarkPrompt(into.lines, keep);
    if (into.lines.size() > before) into.prompts.push_back(into.lines.size() - 1);
  }
  assembler.Feed(rest, into.lines, keep);
  if (!moreWaiting) WaitForQuietBeforePrompt(session);
}

}  // namespace

bool DataWaiting(Session& session) { return BytesWaiting(session) > 0; }

bool StillReceiving(Session& session) {
  SharedState& state = session.state;
  return state.receive.receiving || (state.connection.connected && BytesWaiting(session) > 0);
}

void WaitForQuietBeforePrompt(Session& session) {
  // Both waits start again with every receive that leaves a line waiting.
  if (session.lineAssembler->Waiting().empty()) return;
  session.receiveTimers->PromptWait.start(kPromptQuietMs);
  session.receiveTimers->UnmarkedPromptWait.start(kUnmarkedPromptQuietMs);
}

void BeginReceive(Session& session) {
  SetCaption(session, "Receiving....");
  session.state.receive.receiving = true;
}

Received ReadGame(Session& session) {
  SharedState& state = session.state;
  Sockets& sockets = *session.sockets;
  auto socket16 = static_cast<std::int16_t>(state.connection.mudSocket);
  unsigned long blocking = 0;
  sockets.ioctlsocket(socket16, wsa::kFIONBIO, &blocking);
  char buffer[kReceiveBufferSize];
  // What the last receive inflated to goes on a step at a time before the
  // socket is read again, so that a small receive that inflates to a flood
  // cannot hold the window, nor make the compressed input pile up.
  const bool inflating = InflatePending(session);
  int received = inflating ? 0 : sockets.recv(state.connection.mudSocket, buffer, kReceiveBufferSize, 0);
  const bool gone = !inflating && state.connection.connected &&
                    (received == 0 || wsa::MeansConnectionGone(sockets.WSAGetLastError()));

  Received got;
  if (inflating) {
    got = ReadReceived(session, {}, SocketBytesWaiting(session) > 0);
  } else if (received > 0) {
    got = ReadReceived(session, std::string_view(buffer, static_cast<std::size_t>(received)),
                       SocketBytesWaiting(session) > 0);
  } else if (gone) {
    // What the game sent last is shown before the notice that it has gone.
    session.lineAssembler->TakeRest(got.lines, TextAsSentFor(session, got.asSent));
  }
  got.gone = gone;
  // An encrypted stream that broke says why (the game refused the player's
  // lack of a certificate, a record did not decrypt); a plain one was closed.
  got.broken = gone && received < 0 && state.connection.encrypted && !sockets.LastFailure().empty();
  return got;
}

Received ReadReceived(Session& session, std::string_view received, bool moreWaiting) {
  // One step of what compressed input inflates to; the rest waits in the
  // engine for the next receive.
  Received got;
  got.engine = session.telnet.get();
  TelnetOutput out = got.engine->Receive(received);
  SendTelnetReplies(session, out.replies);
  AssembleLines(session, out.text, out.promptEnds, moreWaiting || got.engine->HasPending(), got);
  got.events = std::move(out.events);
  return got;
}

void EndReceive(Session& session, const Received& received) {
  SharedState& state = session.state;
  state.receive.receiving = false;
  session.desktop.SetMousePointer(MousePointer::Default);
  SetCaption(session, "End Receive.");
  if (received.broken) {
    ConnectionFailed(session);
  } else if (received.gone) {
    ConnectionClosedByGame(session);
  }
  if (state.connection.connected && InflatePending(session)) session.receiveTimers->ReadNow.start();
}

Received TakeQuietPrompt(Session& session) {
  Received got;
  session.lineAssembler->Quiet(got.lines, TextAsSentFor(session, got.asSent));
  for (std::size_t line = 0; line < got.lines.size(); ++line) got.prompts.push_back(line);
  return got;
}

}  // namespace kelda
