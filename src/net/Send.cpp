#include "net/Send.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>

#include "session/LoginLines.h"
#include "session/Session.h"
#include "session/View.h"
#include "files/GameLog.h"
#include "net/LineAssembler.h"
#include "net/OutputQueue.h"
#include "net/ReceiveTimers.h"
#include "net/Reconnect.h"
#include "net/TelnetSession.h"
#include "platform/Desktop.h"
#include "platform/ProfileFile.h"
#include "platform/TextRules.h"
#include "platform/Sockets.h"
#include "platform/Wipe.h"
#include "screen/Caption.h"
#include "screen/Scrollback.h"

namespace kelda {

namespace {

// One call carries at most this much: the length is a 16-bit count.
constexpr std::size_t kLargestSend = 32767;
constexpr char kIAC = '\xff';

// Telnet reads a byte 255 as the start of a command; as text it is doubled.
// `escaped` is made large enough at once, so that it never leaves a copy of
// the text behind as it grows.
std::string_view AsTelnetData(std::string_view text, std::string& escaped) {
  if (text.find(kIAC) == std::string_view::npos) return text;
  escaped.reserve(2 * text.size());
  for (char c : text) {
    escaped += c;
    if (c == kIAC) escaped += kIAC;
  }
  return escaped;
}

// Stops everything that belongs to a live connection.
void StopConnection(Session& session) {
  SharedState& state = session.state;
  session.sockets->closesocket(static_cast<std::int16_t>(state.connection.mudSocket));
  state.connection.connected = false;
  session.ConnectionChanged();
  session.receiveTimers->Stop();
  session.lineAssembler->Reset();
  session.output->Clear();
  EndSecretTyping(session);
}

enum class Outcome {
  // Everything went out, or what is left waits for the socket to take more.
  Done,
  // The output queue is full: the game has stopped reading.
  Full,
  // The game has closed or reset the connection.
  Gone,
  // The socket refused with some other error (the last error says which).
  Failed,
};

// Sends from the front of the output queue as much as the socket takes now.
// It never waits for the game: once the socket's buffer is full, the rest
// goes out on the socket's write notice.
Outcome SendQueued(Session& session) {
  OutputQueue& queue = *session.output;
  // A send further up (a blocking one lets events run) sends what was added;
  // a full socket says when it can take more.
  if (queue.sending || queue.waitingForRoom) return Outcome::Done;
  Sockets& sockets = *session.sockets;
  auto socket16 = static_cast<std::int16_t>(session.state.connection.mudSocket);
  queue.sending = true;
  Outcome outcome = Outcome::Done;
  while (!queue.Empty() && session.state.connection.connected) {
    // A copy: more may be queued while a blocking send lets events run. It
    // is wiped as the queue's own bytes are.
    std::string piece(queue.Front().substr(0, kLargestSend));
    WipedAtEnd wiped(piece);
    int sent = sockets.send(socket16, piece.data(), static_cast<int>(piece.size()), wsa::kMSG_DONTROUTE);
    if (sent > 0) {
      queue.Consume(static_cast<std::size_t>(sent));
      continue;
    }
    int error = sockets.WSAGetLastError();
    // A full buffer, or a blocking send that ran out of time: the rest waits.
    if (sent == 0 || error == wsa::kEWOULDBLOCK || error == wsa::kETIMEDOUT) {
      queue.waitingForRoom = true;
      break;
    }
    outcome = wsa::MeansConnectionGone(error) ? Outcome::Gone : Outcome::Failed;
    break;
  }
  queue.sending = false;
  return outcome;
}

void ConnectionOverflowed(Session& session);

// "quit" in any case, with its line end and blanks around it.
bool IsQuit(std::string_view text) {
  while (!text.empty() && (text.back() == CR || text.back() == LF)) text.remove_suffix(1);
  return EqualsNoCase(TrimView(text), "quit");
}

// Ends the connection when an outcome means it cannot go on.
void EndUnlessDone(Session& session, Outcome outcome) {
  switch (outcome) {
    case Outcome::Done: break;
    case Outcome::Full: ConnectionOverflowed(session); break;
    case Outcome::Gone: ConnectionClosedByGame(session); break;
    case Outcome::Failed: ConnectionFailed(session); break;
  }
}

}  // namespace

SendResult SendWithRetry(Session& session, std::string_view text, std::string_view shown) {
  SharedState& state = session.state;
  Sockets& sockets = *session.sockets;
  // A replayed file ends the line its last command leaves open.
  if (!text.empty()) state.replay.sentLine = text.back() == LF ? SentLine::Ended : SentLine::Open;
  // The player leaving the game: its closing the connection then is no drop.
  if (IsQuit(text)) state.connection.quitTyped = true;
  std::string escaped;
  WipedAtEnd wiped(escaped);
  OutputQueue& queue = *session.output;
  Outcome outcome = !queue.Append(AsTelnetData(text, escaped)) ? Outcome::Full
                    : queue.gathering > 0                      ? Outcome::Done
                                                               : SendQueued(session);
  // Kept open, the program tells a failure in words, never by its number.
  const bool inWords = StaysOpen(session);
  if (outcome == Outcome::Failed) {
    if (inWords) {
      SetCaption(session, {"send ", shown, " failed: ", sockets.LastFailure()});
    } else {
      SetCaption(session, {"send ", shown, " returned ", DecimalWithSign(sockets.WSAGetLastError())});
    }
    sockets.WSACancelBlockingCall();
    // The retry sends what the first attempt left, never a second copy.
    outcome = SendQueued(session);
    if (inWords) {
      SetCaption(session, {"send ", shown, outcome == Outcome::Failed ? " failed again" : " sent on retry"});
    } else {
      SetCaption(session, {"send ", shown, " retry returned", outcome == Outcome::Failed ? "-1" : " 0"});
    }
  }
  if (outcome == Outcome::Failed && state.connection.connected && !inWords) {
    session.desktop.MessageBox(
        DecimalWithSign(sockets.WSAGetLastError()) + ": Unable to continue socket may be closed ",
        state.appTitle, MessageButtons::Ok, MessageIcon::None);
  }
  EndUnlessDone(session, outcome);
  return state.connection.connected ? SendResult::Sent : SendResult::ConnectionEnded;
}

GatheredSends::GatheredSends(Session& session)
    : session_(session), gathering_(ReadTruth(ReadSetting(session.settings, key::kGatherSends), false)) {
  if (gathering_) ++session_.output->gathering;
}

GatheredSends::~GatheredSends() {
  if (!gathering_ || --session_.output->gathering > 0) return;
  // Nothing is sent while the stack unwinds (a test's end of the program).
  if (std::uncaught_exceptions() == 0) SendWaiting(session_);
}

void SendTelnetReplies(Session& session, std::string_view replies) {
  // Most receives have nothing to answer, and then nothing goes out.
  if (replies.empty() || !session.state.connection.connected) return;
  if (!session.output->AppendReplies(replies)) {
    ConnectionOverflowed(session);
    return;
  }
  SendWaiting(session);
}

void SendWaiting(Session& session) {
  if (!session.state.connection.connected) return;
  session.output->waitingForRoom = false;
  EndUnlessDone(session, SendQueued(session));
}

void SendToMud(Session& session, std::string text, LineEnd lineEnd, bool secret) {
  SharedState& state = session.state;
  // A password leaves no copy behind, sent or not: not in its text, nor in
  // the frames of the calls that sent it.
  struct StackWipedAtEnd {
    bool wanted;
    ~StackWipedAtEnd() {
      if (wanted) WipeStack();
    }
  } stackWiped{secret};
  WipedAtEnd wiped(text, secret);
  if (!state.connection.connected) {
    if (!secret) SayNotSent(session, text);
    return;
  }
  // A login command in the text is shown without its password.
  std::optional<std::string> masked = secret ? std::nullopt : MaskedLogin(session, text);
  auto shown = [&]() -> std::string_view {
    if (secret) return {};
    return masked ? std::string_view(*masked) : std::string_view(text);
  };
  SetCaption(session, {"Sending ", shown()});
  if (lineEnd == LineEnd::Add) AppendWiping(text, state.connection.lineEnd);
  if (masked && lineEnd == LineEnd::Add) *masked += state.connection.lineEnd;
  session.desktop.SetMousePointer(MousePointer::Hourglass);
  SendResult sent = SendWithRetry(session, text, Left(shown(), 10));
  if (sent != SendResult::Sent) {
    // No receive follows on a connection that has ended.
    session.desktop.SetMousePointer(MousePointer::Default);
    if (!secret) SayNotSent(session, text);
    return;
  }
  if (state.connection.echoSends && !secret) PrintToScreen(session, text, kSend);
  if (!secret) LogSentCommand(session, text);
  SetCaption(session, "Send complete.");
}

void SendLogin(Session& session, std::string text, const std::string& shown) {
  SharedState& state = session.state;
  if (!state.connection.connected) {
    Wipe(text);
    SayNotSent(session, shown);
    return;
  }
  SendToMud(session, std::move(text), LineEnd::Add, true);
  if (!state.connection.connected) return;
  if (state.connection.echoSends) PrintToScreen(session, shown + state.connection.lineEnd, kSend);
  LogSentCommand(session, shown);
}

void SayNotSent(Session& session, std::string_view text) {
  const std::optional<std::string> masked = MaskedLogin(session, text);
  std::string_view command = masked ? std::string_view(*masked) : text;
  while (!command.empty() && (command.back() == CR || command.back() == LF)) command.remove_suffix(1);
  PrintToScreen(session, "Not sent, there is no connection: " + std::string(command), kKeldaError);
}

std::string ConnectionChange(const Session& session) {
  return session.state.connection.connected ? "a new connection has been made" : "the connection has ended";
}

namespace {

// The connection has ended; `notice` says how, as a sentence without its
// full stop. One line tells it with what follows: a try to connect again,
// or the way to connect. `kind`: a failure is an error, the game's own close
// a notice.
void EndConnection(Session& session, std::string_view notice, std::string_view kind = kKeldaError) {
  SharedState& state = session.state;
  if (!state.connection.connected) return;
  StopConnection(session);
  const int wait = ReconnectAfterDrop(session);
  PrintToScreen(session,
                std::string(notice) + (wait > 0 ? "; connecting again in " + Decimal(wait) + " s (Escape stops it)."
                                                : ". File > Connect connects again."),
                kind);
  ShowServerCaption(session);
  session.view->ShowMainCaption(state.connection.mudAddress + ":" + state.connection.mudPort + " - connection closed");
}

}  // namespace

void ConnectionClosedByGame(Session& session) { EndConnection(session, "The game closed the connection", kKelda); }

void ConnectionFailed(Session& session) {
  if (StaysOpen(session) && !session.sockets->LastFailure().empty()) {
    const ConnectionState& connection = session.state.connection;
    return EndConnection(session, "The connection to " + connection.mudAddress + ":" + connection.mudPort +
                                      " failed (" + session.sockets->LastFailure() + ") and is closed");
  }
  EndConnection(session, "The connection failed and is closed");
}

void ConnectionStalled(Session& session) {
  EndConnection(session, "The game has read nothing of what was sent for " +
                             Decimal(session.output->StallLimitMs() / 1000) +
                             " seconds, so it is taken for gone and the connection is closed");
}

namespace {

void ConnectionOverflowed(Session& session) {
  EndConnection(session, "The game has stopped reading: more than " + Decimal(OutputQueue::kLimitBytes >> 20) +
                             " MB waits to go out, so the connection is closed");
}

}  // namespace

void CloseConnection(Session& session) {
  SharedState& state = session.state;
  if (!state.connection.connected) return;
  // What was sent before the close goes out before it.
  SendQueued(session);
  StopConnection(session);
  PrintToScreen(session, "Connection to " + state.connection.mudAddress + ":" + state.connection.mudPort + " closed.",
                kKelda);
}

void Disconnect(Session& session) {
  if (session.state.connection.connected) SendQueued(session);
  Sockets& sockets = *session.sockets;
  auto socket16 = static_cast<std::int16_t>(session.state.connection.mudSocket);
  // Twice, as the old sockets stacks needed; the second pass finds nothing left.
  for (int pass = 0; pass < 2; ++pass) {
    sockets.WSACancelBlockingCall();
    sockets.closesocket(socket16);
    sockets.WSACleanup();
  }
  // Written here rather than left to the exit handlers, so that every way
  // of ending writes them, a test's included.
  session.settings.files->Flush();
  if (session.state.connection.linkDeadRequested) {
    session.desktop.MessageBox("Going LinkDead at Request of User", session.state.appTitle,
                               MessageButtons::Ok, MessageIcon::None);
  }
  session.desktop.EndProgram(0);
  std::abort();
}

bool StaysOpen(Session& session) { return ReadTruth(ReadSetting(session.settings, key::kStayOpen), false); }

}  // namespace kelda
