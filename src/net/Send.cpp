#include "net/Send.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "app/MDIForm1.h"
#include "app/Session.h"
#include "net/LineAssembler.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "platform/Winsock.h"
#include "terminal/Scrollback.h"
#include "terminal/Statform.h"

namespace kelda {

namespace {

// One call carries at most this much: the length is a 16-bit count.
constexpr std::size_t kLargestSend = 32767;
constexpr char kIAC = '\xff';

// Telnet reads a byte 255 as the start of a command; as text it is doubled.
std::string_view AsTelnetData(std::string_view text, std::string& escaped) {
  if (text.find(kIAC) == std::string_view::npos) return text;
  escaped.reserve(text.size() + 8);
  for (char c : text) {
    escaped += c;
    if (c == kIAC) escaped += kIAC;
  }
  return escaped;
}

// Stops everything that belongs to a live connection.
void StopConnection(Session& session) {
  SharedState& state = session.state;
  MDIForm1& window = *session.mdiForm1;
  session.winsock->closesocket(static_cast<std::int16_t>(state.mudSocket));
  state.connected = false;
  window.Reader->stop();
  window.ReadNow->stop();
  window.PromptWait->stop();
  int message = 0;
  while (window.TakeNotification(&message)) {
  }
  session.lineAssembler->Reset();
}

}  // namespace

int SendWhole(Session& session, std::string_view& rest) {
  Winsock& sockets = *session.winsock;
  auto socket16 = static_cast<std::int16_t>(session.state.mudSocket);
  int result = 0;
  // A socket may take less than it is given; what it leaves is sent as soon
  // as it can take more, so a command never reaches the game cut short and a
  // long paste never fails for a full buffer while the game is still reading.
  while (!rest.empty()) {
    std::size_t length = std::min(rest.size(), kLargestSend);
    result = sockets.send(socket16, rest.data(), static_cast<int>(length), wsa::kMSG_DONTROUTE);
    if (result > 0) {
      rest.remove_prefix(static_cast<std::size_t>(result));
      continue;
    }
    if (result == 0) break;
    if (sockets.WSAGetLastError() != wsa::kEWOULDBLOCK) return result;
    if (sockets.WaitWritable(socket16, sockets.SendLimitMs()) != 0) {
      // The game took nothing for the whole wait: the buffer is still full,
      // and that is the failure to report.
      if (sockets.WSAGetLastError() == wsa::kETIMEDOUT) sockets.WSASetLastError(wsa::kEWOULDBLOCK);
      return wsa::kSOCKET_ERROR;
    }
  }
  return result;
}

SendResult SendWithRetry(Session& session, std::string_view text, std::string_view shown) {
  SharedState& state = session.state;
  Winsock& sockets = *session.winsock;
  Statform& terminal = *session.statform;
  // A replayed file ends the line its last command leaves open.
  if (!text.empty()) state.sentLine = text.back() == LF ? SentLine::Ended : SentLine::Open;
  std::string escaped;
  std::string_view rest = AsTelnetData(text, escaped);
  int result = SendWhole(session, rest);
  if (result != wsa::kSOCKET_ERROR) return SendResult::Sent;
  if (wsa::MeansConnectionGone(sockets.WSAGetLastError())) {
    ConnectionClosedByGame(session);
    return SendResult::Closed;
  }
  terminal.SetCaption({"send ", shown, " returned ", DecimalWithSign(sockets.WSAGetLastError())});
  sockets.WSACancelBlockingCall();
  // The retry sends what the first attempt left, never a second copy.
  result = SendWhole(session, rest);
  terminal.SetCaption({"send ", shown, " retry returned", DecimalWithSign(result)});
  if (result != wsa::kSOCKET_ERROR || !state.connected) return SendResult::Sent;
  if (wsa::MeansConnectionGone(sockets.WSAGetLastError())) {
    ConnectionClosedByGame(session);
    return SendResult::Closed;
  }
  session.desktop.MessageBox(
      DecimalWithSign(sockets.WSAGetLastError()) + ": Unable to continue socket may be closed ",
      state.appTitle, MessageButtons::Ok, MessageIcon::None);
  sockets.closesocket(static_cast<std::int16_t>(state.mudSocket));
  return SendResult::Failed;
}

void SendToMud(Session& session, std::string text, bool secret) {
  SharedState& state = session.state;
  if (!state.connected) {
    if (!secret) SayNotSent(session, text);
    return;
  }
  Statform& terminal = *session.statform;
  terminal.SetCaption({"Sending ", secret ? std::string_view() : std::string_view(text)});
  if (!state.filePlaying) text += state.lineEnd;
  session.desktop.SetMousePointer(MousePointer::Hourglass);
  SendResult sent = SendWithRetry(session, text, secret ? std::string_view() : Left(text, 10));
  if (sent == SendResult::Failed) Disconnect(session);
  if (sent == SendResult::Closed) {
    if (!secret) SayNotSent(session, text);
    return;
  }
  if (state.echoSends && !secret) PrintToScreen(session, text, kSend);
  terminal.SetCaption("Send complete.");
}

void SayNotSent(Session& session, std::string_view text) {
  std::string_view command = text;
  while (!command.empty() && (command.back() == CR || command.back() == LF)) command.remove_suffix(1);
  PrintToScreen(session, "Not sent, there is no connection: " + std::string(command), kKelda);
}

namespace {

void EndConnection(Session& session, std::string_view notice) {
  SharedState& state = session.state;
  if (!state.connected) return;
  StopConnection(session);
  PrintToScreen(session, std::string(notice) + " File > Connect connects again.", kKelda);
  session.statform->SetCaption("Connection closed.");
  session.mdiForm1->SetCaption(state.mudAddress + ":" + state.mudPort + " - connection closed");
}

}  // namespace

void ConnectionClosedByGame(Session& session) { EndConnection(session, "The game closed the connection."); }

void ConnectionFailed(Session& session) { EndConnection(session, "The connection failed and is closed."); }

void CloseConnection(Session& session) {
  SharedState& state = session.state;
  if (!state.connected) return;
  StopConnection(session);
  PrintToScreen(session, "Connection to " + state.mudAddress + ":" + state.mudPort + " closed.", kKelda);
}

void Disconnect(Session& session) {
  Winsock& sockets = *session.winsock;
  auto socket16 = static_cast<std::int16_t>(session.state.mudSocket);
  // Twice, as the old sockets stacks needed; the second pass finds nothing left.
  for (int pass = 0; pass < 2; ++pass) {
    sockets.WSACancelBlockingCall();
    sockets.closesocket(socket16);
    sockets.WSACleanup();
  }
  if (session.state.linkDeadRequested) {
    session.desktop.MessageBox("Going LinkDead at Request of User", session.state.appTitle,
                               MessageButtons::Ok, MessageIcon::None);
  }
  session.desktop.EndProgram(0);
  std::abort();
}

}  // namespace kelda
